#pragma once

#include <QDialog>

#include "settings/Ejecucion.h"

class QLabel;
class QPushButton;

namespace tarvelo {

class ImagenSvg;

// About Tarvelo: a fixed dialog with an ordinary frame, centred on the
// screen, white, with the version; OK closes it.
class frmAbout : public QDialog {
    Q_OBJECT
  public:
    frmAbout(const Ejecucion& run, QWidget* parent = nullptr);

    // Shows the one About window, made when needed.
    static frmAbout* mostrar(QWidget* parent, const Ejecucion& run);

  private:
    ImagenSvg* imgIcono;
    QLabel *lblTitle, *lblVersion, *lblDescription, *lblDisclaimer, *lblInfo;
    QPushButton* cmdOK;
};

}  // namespace tarvelo
