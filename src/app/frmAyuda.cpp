/*
 * Shows the help document in one shared window. mostrar builds it on first use, parented to the
 * top-level window named frmPpal when there is one. irA then reloads the document if the language
 * has changed or nothing is loaded yet, and scrolls to the anchor named by the context number.
 * Links inside the document are followed by enlace; any other address goes to AperturaPaginas.
 */
#include "app/frmAyuda.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "browser/AperturaPaginas.h"
#include "common/SafeFile.h"
#include "common/Text.h"
#include "lang/LanguageFiles.h"
#include "window/Twips.h"

namespace tarvelo {

namespace {

// Null until the first mostrar, and null again once the window, deleted on close, is gone.
QPointer<frmAyuda> unica;

// A help document is a page of text; anything far larger is no help file.
constexpr std::size_t kMaxAyuda = std::size_t{4} << 20;

QWidget* ventanaPrincipal() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("frmPpal"))
            return w;
    return nullptr;
}

}  // namespace

frmAyuda::frmAyuda(const Ejecucion& run, AperturaPaginas& paginas, QWidget* parent)
    : QWidget(parent, Qt::Window), run_(run), paginas_(paginas) {
    setObjectName(QStringLiteral("frmAyuda"));
    setAttribute(Qt::WA_DeleteOnClose);
    navegador_ = new QTextBrowser(this);
    navegador_->setObjectName(QStringLiteral("txtAyuda"));
    // Links are followed here: a section of the document is scrolled to, an
    // address out of it goes to the browser.
    navegador_->setOpenLinks(false);
    connect(navegador_, &QTextBrowser::anchorClicked, this, &frmAyuda::enlace);
    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->addWidget(navegador_);
    resize(twips::aPixeles(QSize(8400, 9000)));
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect p = s->availableGeometry();
        // The size is clipped to the screen's available area before centring, so the default size
        // never runs past a smaller screen.
        resize(size().boundedTo(p.size()));
        move(p.center() - rect().center());
    }
}

frmAyuda* frmAyuda::abierta() {
    return unica;
}

frmAyuda* frmAyuda::mostrar(const Ejecucion& run, AperturaPaginas& paginas, int contexto) {
    if (!unica)
        unica = new frmAyuda(run, paginas, ventanaPrincipal());
    unica->irA(contexto);
    unica->show();
    if (unica->isMinimized())
        unica->showNormal();
    unica->raise();
    unica->activateWindow();
    return unica;
}

// The document of the current language, read as any file of "Tra" is.
void frmAyuda::cargar() {
    idioma_ = run_.idiomaActual;
    // A failed read puts the error text in the view. Since that document is not empty, irA does
    // not retry until the language changes.
    const FileRead leido = readRegularFile(lang::helpFilePath(run_.dataDir, idioma_), kMaxAyuda);
    navegador_->setHtml(leido ? QString::fromStdString(text::decodeFileText(*leido.bytes))
                              : QString::fromStdString(leido.error));
    setWindowTitle(navegador_->documentTitle());
}

void frmAyuda::irA(int contexto) {
    if (idioma_ != run_.idiomaActual || navegador_->document()->isEmpty())
        cargar();
    contexto_ = contexto;
    // Anchors are the decimal context ids: context 42 scrolls to the anchor named 42.
    navegador_->scrollToAnchor(QString::number(contexto));
}

void frmAyuda::enlace(const QUrl& url) {
    // A link with neither scheme nor path is an in-document link such as #42. A numeric fragment
    // goes through irA and so becomes the recorded context; any other fragment, such as #intro,
    // only scrolls. Relative file links have a path and go to AperturaPaginas.
    if (url.scheme().isEmpty() && url.path().isEmpty()) {
        bool ok = false;
        const int seccion = url.fragment().toInt(&ok);
        if (ok)
            irA(seccion);
        else
            navegador_->scrollToAnchor(url.fragment());
        return;
    }
    paginas_.abrir(this, url.toString(), 2);
}

void frmAyuda::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace tarvelo
