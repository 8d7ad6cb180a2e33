#pragma once

#include "settings/Ejecucion.h"

#include <QWidget>

class QLabel;

namespace tarvelo {

class ImagenSvg;

// The small notice shown while the program saves and closes: a drawn title,
// the closing message and the errors met while closing the start-up programs.
class frmMsgCierre : public QWidget {
    Q_OBJECT
  public:
    explicit frmMsgCierre(const Ejecucion& run, QWidget* parent = nullptr);
    QLabel* errores() const { return lblError; }

  private:
    ImagenSvg* imgTitulo;
    QLabel *lblTitulol, *lblMsgCierre, *lblError;
};

}  // namespace tarvelo
