#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

#include "app/Arranque.h"
#include "settings/Ejecucion.h"
#include "window/Dialogos.h"

class QWidget;

namespace tarvelo {

namespace platform {
class InstanceLock;
class WindowSystem;
class X11WindowSystem;
class DesktopShell;
}  // namespace platform

class AperturaPaginas;
class ExeIniciales;
class VentanasX11DeQt;
class frmMenuPpal;
class frmSplash;
class frmPpal;

// The window class of Tarvelo's windows (the class part of WM_CLASS), by
// which a second start finds the first one's main window.
inline constexpr const char* kClaseVentanas = "Tarvelo";
// The main window's title, caption 0029 in every language.
inline constexpr const char* kTituloPpal = "Tarvelo";

// The windowed program: the real start-up steps, the wiring of the menus to
// the main window, and the shutdown sequence that the main window's unload
// runs. Lives from the program's entry to its end.
class Programa : public QObject, public PasosArranque {
    Q_OBJECT
  public:
    // Makes the launcher of pages for the run; the real one when not given.
    using FabricaPaginas =
        std::function<std::unique_ptr<AperturaPaginas>(const Ejecucion&, Dialogos&)>;

    // Every box and file dialog of the program goes through dialogos.
    explicit Programa(Dialogos& dialogos, FabricaPaginas fabrica = {});
    ~Programa() override;

    // The state of this run.
    Ejecucion& run() { return run_; }

    bool prepararDirectorio() override;
    bool esPrimeraInstancia() override;
    void atenderOtraInstancia() override;
    void borrarPaginaPrueba() override;
    void fijarWebBase() override;
    void leerIni() override;
    void cargarMenu() override;
    void mostrarSplash() override;
    void crearPaginaPrueba() override;
    bool obtenerNavegador() override;
    void sinNavegador() override;
    void obtenerClaseNavegador() override;
    void leerCfg() override;
    void abrirExeIniciales() override;
    void cargarPpal() override;
    bool finPedido() override;
    void abandonar() override;

    // A request to end the program (a signal): start-up stops at its next
    // step or wait, a running program closes its main window as the window
    // manager would. senal tells whether a signal arrived meanwhile.
    void pedirFin();
    void setSenalDeFin(std::function<bool()> senal) { senal_ = std::move(senal); }

    // The unload of the main window: main window hidden, closing notice,
    // PosVentanas[0], GuardarIni, GuardarTareas, every other window unloaded,
    // test page removed. A save that fails is told to the user.
    void descargar(frmPpal& ppal);

    // A command of a menu item, for the main window's dispatcher Submenues.
    void submenu(const QString& key);

    // The start-up programs of the run, made on first use.
    ExeIniciales& exeIniciales();

    frmMenuPpal* menu() const;
    frmPpal* ppal() const;

  private:
    void mostrarExeIniciales();
    void avisarProblemas(const QString& titulo, const std::vector<std::string>& problemas);
    void elegirSistemaVentanas();
    void avisarEscritorio();
    void mantenerPpalEncima();

    Ejecucion run_;
    Dialogos& dialogos_;
    bool finPedido_ = false;
    std::function<bool()> senal_;
    std::unique_ptr<AperturaPaginas> paginas_;
    std::unique_ptr<platform::InstanceLock> lock_;
    std::unique_ptr<VentanasX11DeQt> x11_;
    // The Wayland compositor's window system, when the session has one Tarvelo knows.
    std::unique_ptr<platform::WindowSystem> compositor_;
    // A Wayland session whose compositor gives Tarvelo no window system.
    bool waylandSinVentanas_ = false;
    // Asks the compositor to keep the main window above, each time it shows.
    std::unique_ptr<QObject> alMostrarPpal_;
    platform::WindowSystem* windows_ = nullptr;
    std::unique_ptr<platform::DesktopShell> shell_;
    std::unique_ptr<QObject> filtroAyuda_;
    std::unique_ptr<ExeIniciales> exe_;
    QPointer<frmMenuPpal> menu_;
    QPointer<frmSplash> splash_;
    QPointer<frmPpal> ppal_;
};

}  // namespace tarvelo
