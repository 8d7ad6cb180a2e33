#include "window/DialogChrome.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "window/ImagenSvg.h"
#include "window/LayoutPpal.h"
#include "window/Twips.h"

namespace tarvelo {

namespace {

constexpr int kAltoTitulo = 270;    // twips
constexpr int kAltoEtiqueta = 195;  // twips
constexpr int kExcesoAncho = 120;   // the picture runs a little past the edge
const char* const kFiltroActivacion = "tarveloProcVentana";

QString nombreSF() {
    return QStringLiteral("imgTítuloSF");
}

// Shows or hides the inactive look of a window by its controls' names.
class ProcVentanaTitulo : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) {
            auto* w = static_cast<QWidget*>(watched);
            const bool inactivo = event->type() == QEvent::WindowDeactivate;
            for (const QString& name : {nombreSF(), QStringLiteral("imgTitAdicSF")}) {
                if (auto* sf = w->findChild<QWidget*>(name))
                    sf->setVisible(inactivo);
            }
        }
        return false;
    }
};

}  // namespace

void QuitarMarco(QWidget* window) {
    window->setWindowFlag(Qt::FramelessWindowHint, true);
}

void DeshabilitarMenuSistema(QWidget* window) {
    // No maximise (nor minimise or help) button hint: the window manager is told
    // that the window offers no such command. Qt::CustomizeWindowHint is left
    // out, since Qt gives a customised window its frame back.
    window->setWindowFlags(window->windowFlags() &
                           ~(Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint |
                             Qt::WindowContextHelpButtonHint));
}

void ArrastrarVentana(QWidget* window) {
    QWidget* top = window->window();
    if (QWindow* handle = top->windowHandle())
        handle->startSystemMove();
}

void InstalarProcVentana(QWidget* window) {
    if (window->property(kFiltroActivacion).isValid())
        return;
    auto* filter = new ProcVentanaTitulo(window);
    filter->setObjectName(QString::fromLatin1(kFiltroActivacion));
    window->installEventFilter(filter);
    window->setProperty(kFiltroActivacion, true);
}

void RestaurarProcVentana(QWidget* window) {
    auto* filter = window->findChild<QObject*>(QString::fromLatin1(kFiltroActivacion),
                                               Qt::FindDirectChildrenOnly);
    if (filter) {
        window->removeEventFilter(filter);
        delete filter;
    }
    window->setProperty(kFiltroActivacion, QVariant());
}

DialogChrome::DialogChrome(QWidget* dialog, const Opciones& opciones)
    : QObject(dialog), dialog_(dialog), opciones_(opciones) {}

DialogChrome* DialogChrome::crear(QWidget* dialog, const Opciones& opciones) {
    auto* c = new DialogChrome(dialog, opciones);
    c->setObjectName(QStringLiteral("dialogChrome"));

    c->imgTitulo_ = new ImagenSvg(QStringLiteral(":/app/titulo.svg"), dialog);
    c->imgTitulo_->setObjectName(QStringLiteral("imgTitulo"));
    c->imgTitulo_->setToolTip(QStringLiteral("0040"));
    c->imgTitulo_->installEventFilter(c);

    if (opciones.tituloInactivo) {
        c->imgTituloSF_ = new ImagenSvg(QStringLiteral(":/app/titulo_inactivo.svg"), dialog);
        c->imgTituloSF_->setObjectName(nombreSF());
        c->imgTituloSF_->setToolTip(QStringLiteral("0040"));
        c->imgTituloSF_->hide();
        c->imgTituloSF_->installEventFilter(c);
    }

    c->lblTitulo_ = new QLabel(dialog);
    c->lblTitulo_->setObjectName(QStringLiteral("lblTitulo"));
    c->lblTitulo_->setAttribute(Qt::WA_TranslucentBackground);
    QFont f = c->lblTitulo_->font();
    f.setBold(true);
    c->lblTitulo_->setFont(f);
    c->lblTitulo_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    c->lblTitulo_->installEventFilter(c);

    // Back to front: imgTitulo, imgTítuloSF, lblTitulo, above the other controls.
    c->imgTitulo_->raise();
    if (c->imgTituloSF_)
        c->imgTituloSF_->raise();
    c->lblTitulo_->raise();
    dialog->installEventFilter(c);
    c->ajustarAncho();
    return c;
}

QWidget* DialogChrome::imgTitulo() const {
    return imgTitulo_;
}
QWidget* DialogChrome::imgTituloSF() const {
    return imgTituloSF_;
}

void DialogChrome::ajustarAncho() {
    const int width = dialog_->width() + twips::aPixelesX(kExcesoAncho);
    const QRect title(0, 0, width, twips::aPixelesY(kAltoTitulo));
    imgTitulo_->setGeometry(title);
    if (imgTituloSF_)
        imgTituloSF_->setGeometry(title);
    const QPoint at = twips::aPixeles(opciones_.posEtiqueta.x(), opciones_.posEtiqueta.y());
    lblTitulo_->setGeometry(at.x(), at.y(), std::max(0, dialog_->width() - 2 * at.x()),
                            twips::aPixelesY(kAltoEtiqueta));
}

void DialogChrome::cargar() {
    QuitarMarco(dialog_);
    DeshabilitarMenuSistema(dialog_);
    // Out of the task bar, like every dialog of the program.
    dialog_->setWindowFlag(Qt::Tool, true);
    lblTitulo_->setText(dialog_->windowTitle());
    if (opciones_.posiciones && opciones_.posVentana >= 0 &&
        opciones_.posVentana < int(opciones_.posiciones->size())) {
        const PosVentana& p = (*opciones_.posiciones)[std::size_t(opciones_.posVentana)];
        objetivo_ = twips::aPixeles(p.left, p.top);
        // A place the screen no longer has (it is smaller, or scaled, since
        // the place was saved) is brought in, so the whole window shows.
        const QScreen* s = QGuiApplication::screenAt(*objetivo_);
        if (!s)
            s = QGuiApplication::primaryScreen();
        if (s) {
            const QRect g = s->geometry();
            const window::Lugar l = window::dentroDePantalla(
                {objetivo_->x(), objetivo_->y(), dialog_->width(), dialog_->height()},
                {g.x(), g.y(), g.width(), g.height()});
            objetivo_ = QPoint(l.left, l.top);
        }
        dialog_->move(*objetivo_);
    }
    dialog_->raise();
    InstalarProcVentana(dialog_);
}

void DialogChrome::guardarPosicion() {
    if (!opciones_.posiciones || opciones_.posVentana < 0 ||
        opciones_.posVentana >= int(opciones_.posiciones->size()))
        return;
    PosVentana& p = (*opciones_.posiciones)[std::size_t(opciones_.posVentana)];
    const QPoint at = dialog_->pos();
    p.left = twips::deX(at.x());
    p.top = twips::deY(at.y());
}

bool DialogChrome::eventFilter(QObject* watched, QEvent* event) {
    if (watched == dialog_) {
        switch (event->type()) {
            case QEvent::Resize:
                ajustarAncho();
                break;
            case QEvent::WindowTitleChange:
                lblTitulo_->setText(dialog_->windowTitle());
                break;
            case QEvent::Show:
                mostrado_ = true;
                break;
            case QEvent::Move:
                // A window manager may first place a new window by its own
                // rule, or report the place of its frame before moving it:
                // the saved place is asked for again, a few times at most,
                // until the user moves the window himself.
                if (objetivo_ && dialog_->pos() != *objetivo_ && reintentos_ > 0) {
                    --reintentos_;
                    QTimer::singleShot(0, dialog_, [this] {
                        if (objetivo_)
                            dialog_->move(*objetivo_);
                    });
                }
                break;
            case QEvent::Hide:
            case QEvent::Close:
                // Hides before the first show (a change of window flags) say nothing.
                if (mostrado_ && !dialog_->isMinimized())
                    guardarPosicion();
                break;
            default:
                break;
        }
        return false;
    }
    if (!opciones_.arrastrable)
        return false;
    auto* me = static_cast<QMouseEvent*>(event);
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (me->button() != Qt::LeftButton)
                return false;
            objetivo_.reset();
            arrastre_ = Arrastre{me->globalPosition().toPoint(), dialog_->pos()};
            ArrastrarVentana(dialog_);
            return true;
        case QEvent::MouseMove:
            // The window manager took the move over, unless the pointer still
            // reaches us with the button held: then the window follows it here.
            if (arrastre_ && (me->buttons() & Qt::LeftButton))
                dialog_->move(arrastre_->ventana + me->globalPosition().toPoint() -
                              arrastre_->puntero);
            return arrastre_.has_value();
        case QEvent::MouseButtonRelease:
            if (me->button() != Qt::LeftButton || !arrastre_)
                return false;
            arrastre_.reset();
            return true;
        default:
            return false;
    }
    return false;
}

}  // namespace tarvelo
