#pragma once

#include <QWidget>

#include <array>

#include "settings/Ejecucion.h"
#include "settings/Opciones.h"
#include "window/Dialogos.h"

class QButtonGroup;
class QPushButton;
class QTabBar;

// The Preferences window: the options of dicOpciones as seven groups of
// option buttons on two tab pages; OK writes Cfg.mwl and the dictionary,
// Cancel leaves both as they were. Modeless; one at a time.
namespace tarvelo {

class DialogChrome;

class frmConfig : public QWidget {
    Q_OBJECT
  public:
    frmConfig(Ejecucion& run, Dialogos& dialogos, QWidget* parent);
    ~frmConfig() override;

    // Shows the one Preferences window, made and loaded when none is open,
    // and brings it to the front.
    static frmConfig* mostrar(Ejecucion& run, Dialogos& dialogos, QWidget* parent);

    // The load: captions, each group from dicOpciones (an absent or odd value
    // selects button 0), the pages panel in front, the chrome at PosVentanas 3.
    void cargar();
    // cmdAceptar: the options rebuilt from the groups, in the dialog's order,
    // then the window unloads. A file that cannot be written is told.
    void Aceptar();
    // cmdRes(panel): the defaults of one panel, saved by nothing but OK.
    void Restaurar(int panel);
    // The index of each group's selected button, in the dialog's order.
    std::array<int, settings::kOptionGroups.size()> seleccion() const;
    void seleccionar(const std::array<int, settings::kOptionGroups.size()>& indices);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void crearControles();
    void mostrarPanel(int indice);

    Ejecucion& run_;
    Dialogos& dialogos_;
    DialogChrome* chrome_ = nullptr;
    QTabBar* tbsConfig_ = nullptr;
    std::array<QWidget*, 2> picConfig_{};
    std::array<QButtonGroup*, settings::kOptionGroups.size()> grupos_{};
    QPushButton* cmdAceptar_ = nullptr;
    QPushButton* cmdCancelar_ = nullptr;
};

}  // namespace tarvelo
