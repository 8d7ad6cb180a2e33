/*
 * Builds the splash window shown while the program starts: a white, frameless splash with the wait
 * pointer, a logo and five word-wrapped labels placed from twip coordinates. The constructor
 * creates the controls, lets TraducirForm set their captions, then appends the program version to
 * the version label and the title, shrinks the two bottom labels and places the window.
 */
#include "app/frmSplash.h"

#include <QLabel>

#include "app/Version.h"
#include "lang/TraducirForm.h"
#include "window/DialogChrome.h"
#include "window/ImagenSvg.h"
#include "window/Twips.h"

namespace tarvelo {

namespace {

// Makes a word-wrapped label whose text is the caption id until the translation runs; the
// rectangle is in twips (1440 per inch) and becomes pixels through twips::aPixeles.
QLabel* etiqueta(QWidget* parent, const char* name, const char* captionId, QRect twipsRect) {
    auto* l = new QLabel(QString::fromLatin1(captionId), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setGeometry(
        twips::aPixeles(twipsRect.x(), twipsRect.y(), twipsRect.width(), twipsRect.height()));
    l->setWordWrap(true);
    return l;
}

}  // namespace

frmSplash::frmSplash(const Ejecucion& run, QWidget* parent) : QWidget(parent, Qt::SplashScreen) {
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("0009"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, QColor(0x20, 0x20, 0x20));
    setPalette(pal);
    setCursor(Qt::WaitCursor);
    // 6300 by 3150 twips is 4.375 by 2.1875 inches.
    resize(twips::aPixeles(QSize(6300, 3150)));

    imgLogo = new ImagenSvg(QStringLiteral(":/app/logo.svg"), this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setGeometry(twips::aPixeles(300, 600, 1440, 1440));
    lblCompany = etiqueta(this, "lblCompany", "0001", QRect(2000, 240, 4000, 300));
    lblProductName = etiqueta(this, "lblProductName", "0006", QRect(2000, 600, 4000, 600));
    lblVersion = etiqueta(this, "lblVersion", "0007", QRect(2000, 1260, 4000, 300));
    lblDescripcion = etiqueta(this, "lblDescripcion", "0003", QRect(2000, 1620, 4000, 300));
    lblWarning = etiqueta(this, "lblWarning", "0008", QRect(300, 2400, 5700, 600));

    QFont big = lblProductName->font();
    big.setPointSize(20);
    big.setBold(true);
    lblProductName->setFont(big);

    // The load.
    TraducirForm(this, run);
    // The version is appended only after TraducirForm, so it follows the translated caption.
    lblVersion->setText(lblVersion->text() + QLatin1Char(' ') + versionPrograma());
    // Only the main window may carry the bare title by which a second start
    // looks for the first one.
    setWindowTitle(windowTitle() + QLatin1Char(' ') + versionPrograma());
    // The description and warning are set to 7 points after the translation.
    for (QLabel* small : {lblDescripcion, lblWarning}) {
        QFont f = small->font();
        f.setPointSize(7);
        small->setFont(f);
    }
    QuitarMarco(this);
    raise();
    // The top-left corner goes to 150 twips from each screen edge.
    move(twips::aPixeles(150, 150));
}

}  // namespace tarvelo
