#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string_view>

#include "browser/ComandosVentanas.h"
#include "browser/ListaVentanasObserver.h"
#include "browser/SeguimientoVentanas.h"
#include "browser/TemporizadorTeclado.h"
#include "browser/VentanaPpalHooks.h"
#include "settings/Ejecucion.h"
#include "window/Dialogos.h"

class QAction;
class QMenu;
class QToolBar;
class QTreeWidget;

namespace tarvelo {

// The browser-window list of the main window on screen: lsvResultados shows
// the tracker's rows, the toolbar tlbWndSel, the keys, the pop-up menu and a
// double-click command the selected windows, and the keyboard timer's ticks
// drive the reveal key and the rebuilds. Without a window system the list
// stays empty but the rebuilds (and the periodic save of the tree) still run.
class VentanasPpal : public QObject,
                     public browser::VentanaPpalHooks,
                     public browser::ListaVentanasObserver {
    Q_OBJECT
  public:
    // What the list asks of the main window beyond its widget.
    struct Ppal {
        QWidget& ventana;
        std::function<void()> VigilarPuntero;
        // Writes the task tree when it has unsaved changes.
        std::function<void()> guardarArbolSiSucio;
        // The pids of the start-up programs running under Tarvelo's control.
        std::function<std::vector<std::uint32_t>()> procesosDeInicio = {};
    };

    VentanasPpal(Ppal ppal, const Ejecucion& run, Dialogos& dialogos, QTreeWidget* lista,
                 QToolBar* barra);
    ~VentanasPpal() override;

    // One tick of tmrTeclado at t seconds since midnight.
    void tick(float t);
    // One rebuild of the list now, with the browser's class and optHPag.
    void ActualizarResultados();

    // The list's pop-up menu and its entries (owned by the menu window).
    void setMenu(QMenu* menu, QAction* alFrente, QAction* cerrar, QAction* selTodo);
    QMenu* menu() const { return menu_; }

    // The commands the window system cannot do disabled, their tips telling
    // why; after every (re)translation of the captions.
    void aplicarDisponibilidad();

    void ToTopPorMenu();
    void CerrarPorMenu();
    void JyC();
    void MostrarTodo();

    // The browser windows at exit: each listed window alone selected in turn,
    // a hidden one closed ("0") or shown ("2") by optFinHPag, a visible one
    // closed when optFinPag is "1". The requests reach the server before
    // this returns.
    void CerrarAlSalir(std::string_view optFinPag, std::string_view optFinHPag);

    browser::SeguimientoVentanas& seguimiento() { return seguimiento_; }
    browser::ComandosVentanas& comandos() { return comandos_; }

    // VentanaPpalHooks
    bool visible() override;
    void traerAlFrente() override;
    void mostrarPopupsPropios(bool show) override;
    void avisarOcultas(int cuenta) override;
    void guardarArbolSiSucio() override;
    void ocultarAplicacion() override;
    void mostrarAplicacion() override;
    std::vector<std::uint32_t> procesosDeInicio() override;

    // ListaVentanasObserver
    void filasAntesDeReemplazar() override;
    void filasReemplazadas() override;
    void mostrarFila(int fila) override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void seleccionCambiada();
    void llenar();

    Ppal ppal_;
    const Ejecucion& run_;
    Dialogos& dialogos_;
    QTreeWidget* lista_;
    std::unique_ptr<platform::WindowSystem> sinVentanas_;
    platform::WindowSystem& windows_;
    browser::SeguimientoVentanas seguimiento_;
    browser::ComandosVentanas comandos_;
    browser::TemporizadorTeclado temporizador_;
    QMenu* menu_ = nullptr;
    QAction* alFrente_ = nullptr;
    QAction* cerrar_ = nullptr;
    std::vector<std::pair<std::string, QAction*>> botones_;
    QMetaObject::Connection conexiones_[3];
    bool llenando_ = false;
    bool avisando_ = false;  // the box of hidden windows is open
    // The application's windows that hide-all hid, to be shown again.
    QList<QPointer<QWidget>> ocultadas_;
};

}  // namespace tarvelo
