/*
 * Builds the About dialog: a fixed-size white window whose icon, labels and OK button are placed
 * in twips and created with caption ids as their text, then captioned by TraducirForm. After that
 * pass the title gets a suffix and the version label gets the program version. frmAbout::mostrar
 * keeps at most one dialog alive through a QPointer, which the dialog's delete-on-close resets, so
 * the next call builds a new one.
 */
#include "app/frmAbout.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include "app/Version.h"
#include "lang/TraducirForm.h"
#include "window/ImagenSvg.h"
#include "window/Twips.h"

namespace tarvelo {

namespace {

// Every label here wraps and sits at the top-left of its box; the rectangle is given in twips and
// converted to pixels once, at creation.
QLabel* etiqueta(QWidget* parent, const char* name, const char* captionId, QRect t) {
    auto* l = new QLabel(QString::fromLatin1(captionId), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(twips::aPixeles(t.x(), t.y(), t.width(), t.height()));
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return l;
}

}  // namespace

frmAbout::frmAbout(const Ejecucion& run, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("0600"));
    // Closing the dialog (by OK or by the title bar button) deletes it, which nulls the QPointer
    // held in mostrar.
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFixedSize(twips::aPixeles(QSize(6000, 3700)));

    imgIcono = new ImagenSvg(QStringLiteral(":/app/logo.svg"), this);
    imgIcono->setObjectName(QStringLiteral("imgIcono"));
    imgIcono->setGeometry(twips::aPixeles(240, 240, 720, 720));
    lblInfo = etiqueta(this, "lblInfo", "0607", QRect(1140, 240, 4600, 300));
    lblTitle = etiqueta(this, "lblTitle", "0601", QRect(1140, 560, 4600, 420));
    lblVersion = etiqueta(this, "lblVersion", "0602", QRect(1140, 1000, 4600, 285));
    lblDescription = etiqueta(this, "lblDescription", "0603", QRect(240, 1400, 5520, 700));
    lblDisclaimer = etiqueta(this, "lblDisclaimer", "0605", QRect(240, 2180, 5520, 700));
    cmdOK = new QPushButton(QStringLiteral("0606"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(twips::aPixeles(4500, 3050, 1260, 420));
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::close);

    QFont big = lblTitle->font();
    big.setPointSize(14);
    big.setBold(true);
    lblTitle->setFont(big);
    QFont small = lblDisclaimer->font();
    // One point smaller but never under 6: 9 gives 8, and 6 stays 6. A font sized in pixels
    // reports -1 and also ends at 6.
    small.setPointSize(std::max(6, small.pointSize() - 1));
    lblDisclaimer->setFont(small);

    // The load.
    TraducirForm(this, run);
    // Both suffixes are added after TraducirForm, so they follow whatever text that pass leaves in
    // place.
    setWindowTitle(windowTitle() + QStringLiteral("TVL"));
    lblVersion->setText(lblVersion->text() + versionPrograma());
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

// run and parent are used only when no dialog exists; later calls only show, raise and activate
// the existing one.
frmAbout* frmAbout::mostrar(QWidget* parent, const Ejecucion& run) {
    static QPointer<frmAbout> uno;
    if (!uno)
        uno = new frmAbout(run, parent);
    uno->show();
    uno->raise();
    uno->activateWindow();
    return uno;
}

}  // namespace tarvelo
