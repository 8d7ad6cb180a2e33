#pragma once

#include "settings/Ejecucion.h"

#include <QWidget>

class QLabel;

namespace tarvelo {

class ImagenSvg;

// The window shown while the program starts: logo, product, version and a
// warning, on white, with the hourglass pointer, no title and no task-bar entry.
class frmSplash : public QWidget {
    Q_OBJECT
  public:
    explicit frmSplash(const Ejecucion& run, QWidget* parent = nullptr);

  private:
    ImagenSvg* imgLogo;
    QLabel *lblCompany, *lblProductName, *lblVersion, *lblDescripcion, *lblWarning;
};

}  // namespace tarvelo
