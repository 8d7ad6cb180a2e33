/*
 * Carries out the list's window commands for the rows and cycle position held in the
 * SeguimientoVentanas it is given, sending each action to that object's window system. JyC and
 * MostrarTodo form a pair: JyC records which listed windows were already hidden and which start-up
 * program windows it hid, and MostrarTodo reads both records, shows the rest and clears them, so
 * the next JyC starts afresh.
 */
#include "browser/ComandosVentanas.h"

#include <algorithm>

#include "browser/SeguimientoVentanas.h"
#include "browser/VentanaPpalHooks.h"

namespace tarvelo::browser {

using platform::SystemCommand;
using platform::WindowId;

ComandosVentanas::ComandosVentanas(SeguimientoVentanas& seguimiento) : seg_(seguimiento) {}

void ComandosVentanas::ComandoVentanas(std::string_view clave) {
    auto& ws = seg_.windowSystem();
    const auto& filas = seg_.filas();
    // Walks indices from last to first: with three rows it visits 2, 1, 0, and with none the
    // condition fails at once without an unsigned wrap.
    for (auto i = filas.size(); i-- > 0;) {
        if (!filas[i].seleccionada)
            continue;
        const WindowId v = filas[i].ventana;
        if (clave == "Minimizar") {
            ws.sendSystemCommand(v, SystemCommand::Minimize);
        } else if (clave == "Maximizar") {
            ws.sendSystemCommand(v, SystemCommand::Maximize);
        } else if (clave == "Restaurar") {
            ws.sendSystemCommand(v, SystemCommand::Restore);
        } else if (clave == "Cerrar") {
            ws.close(v);
            // Closing steps the cycle position back; ciclar copes when this takes it below 1.
            seg_.retrocederVentanaActual();
        } else if (clave == "Ocultar") {
            ws.setHidden(v, true);
            seg_.marcarTvlSiNoHay(v);
        } else if (clave == "Mostrar") {
            ws.setHidden(v, false);
            seg_.quitarEstado(v);
        } else {
            // An unknown key leaves at the first selected row, before any window is touched.
            return;
        }
    }
}

void ComandosVentanas::TraerAlFrente() {
    const auto sel = seg_.filasSeleccionadas();
    if (sel.empty())
        return;
    int fila = sel.front();
    const int foco = seg_.filaFoco();
    // With rows 1, 3 and 4 selected and focus on 3, row 3 is used; with focus on 2, row 1. A
    // single selected row is always used.
    if (sel.size() > 1 && std::find(sel.begin(), sel.end(), foco) != sel.end())
        fila = foco;
    const WindowId v = seg_.filas()[static_cast<std::size_t>(fila)].ventana;
    auto& ws = seg_.windowSystem();
    // Raising alone would leave a minimised window minimised.
    if (ws.isMinimised(v))
        ws.sendSystemCommand(v, SystemCommand::Restore);
    ws.bringToTop(v);
}

void ComandosVentanas::TraerSiguiente(WindowId ventana) {
    const int fila = seg_.filaDe(ventana);
    // A window with no row in the list brings nothing forward.
    if (fila < 0)
        return;
    const auto& filas = seg_.filas();
    // The modulo wraps from the last row to the first: with three rows, row 2 leads to row 0.
    const auto siguiente = (static_cast<std::size_t>(fila) + 1) % filas.size();
    seg_.windowSystem().bringToTop(filas[siguiente].ventana);
}

void ComandosVentanas::ClicMiniTB(int indice, std::string_view claseNavegador,
                                  std::string_view optExeJyC) {
    switch (indice) {
        case 2:
            JyC(optExeJyC);
            return;
        case 3:
            VentanaAnterior();
            return;
        case 4:
            VentanaSiguiente();
            return;
        default:
            break;
    }
    // Anything but 5 to 9 stops here, before the window system is asked for a window.
    if (indice < 5 || indice > 9)
        return;
    auto& ws = seg_.windowSystem();
    // The frontmost browser window, visible or not; without one there is
    // nothing to command.
    const WindowId frente =
        claseNavegador.empty() ? 0 : ws.findWindow(claseNavegador, std::nullopt);
    if (frente == 0)
        return;
    switch (indice) {
        case 5:
            ws.sendSystemCommand(frente, SystemCommand::Minimize);
            // Another listed window takes the place of the one just minimised or hidden.
            TraerSiguiente(frente);
            break;
        case 6:
            ws.sendSystemCommand(frente, SystemCommand::Maximize);
            break;
        case 7:
            ws.sendSystemCommand(frente, SystemCommand::Restore);
            break;
        case 8:
            ws.setHidden(frente, true);
            seg_.marcarTvl(frente);
            TraerSiguiente(frente);
            break;
        case 9:
            ws.close(frente);
            seg_.retrocederVentanaActual();
            break;
    }
}

WindowId ComandosVentanas::ventanaEn(int posicion) const {
    const auto& dic = seg_.dicVentanas();
    // Positions are 1-based: with three windows, 3 gives the third and 4 or 0 give window 0.
    if (posicion < 1 || static_cast<std::size_t>(posicion) > dic.size())
        return 0;
    return dic[static_cast<std::size_t>(posicion) - 1];
}

void ComandosVentanas::VentanaAnterior() {
    ciclar(-1);
}

void ComandosVentanas::VentanaSiguiente() {
    ciclar(+1);
}

void ComandosVentanas::ciclar(int paso) {
    const int n = static_cast<int>(seg_.dicVentanas().size());
    if (n == 0)
        return;
    auto& ws = seg_.windowSystem();
    auto avanzar = [&] {
        int v = seg_.intVentanaActual() + paso;
        // Out of range either way (windows closed since the position was
        // taken, or "Cerrar" moved it below 1): start again from the end the
        // walk is heading to.
        if (v < 1 || v > n)
            v = paso < 0 ? n : 1;
        seg_.setIntVentanaActual(v);
    };
    // The first step is always taken, so the current window itself is never chosen again unless
    // the walk wraps round to it.
    avanzar();
    // Bounded at n + 1 further steps, so the walk ends even when no listed window is visible.
    for (int i = 0; i <= n && !ws.isVisible(ventanaEn(seg_.intVentanaActual())); ++i)
        avanzar();
    const WindowId v = ventanaEn(seg_.intVentanaActual());
    if (ws.isMinimised(v))
        ws.sendSystemCommand(v, SystemCommand::Restore);
    ws.bringToTop(v);
}

void ComandosVentanas::JyC(std::string_view optExeJyC) {
    auto& ws = seg_.windowSystem();
    // Without the reveal key nothing would bring Tarvelo back.
    const platform::Capabilities puede = ws.capabilities();
    // Nothing is hidden unless both abilities are present.
    if (!puede.can(platform::Capability::Hide) || !puede.can(platform::Capability::RevealKey))
        return;
    const auto& filas = seg_.filas();
    for (auto i = filas.size(); i-- > 0;) {
        const WindowId v = filas[i].ventana;
        // A window that was already hidden is only recorded, so MostrarTodo leaves it hidden.
        if (ws.isVisible(v)) {
            seg_.marcarTvl(v);
            ws.setHidden(v, true);
        } else {
            dicOcultosPrevios_.insert(v);
        }
        ws.showOwnedPopups(v, false);
    }
    seg_.ppal().ocultarAplicacion();
    // Only the hot key brings the application back now; grabbing it makes a
    // short press count too.
    ws.grabRevealKey(true);
    if (optExeJyC != "1")
        return;
    // Process ids of 0 are skipped; every window of the remaining processes is hidden and recorded
    // for MostrarTodo.
    for (std::uint32_t pid : seg_.ppal().procesosDeInicio()) {
        if (pid == 0)
            continue;
        for (const auto& w : ws.windowsOfProcess(pid)) {
            ws.setHidden(w.id, true);
            ws.showOwnedPopups(w.id, false);
            dicExeOcultos_.push_back(w.id);
        }
    }
}

void ComandosVentanas::MostrarTodo() {
    // A visible main window means JyC is not in effect, so the records are left as they are.
    if (seg_.ppal().visible())
        return;
    auto& ws = seg_.windowSystem();
    // Releasing the key first ends the grab taken by JyC.
    ws.grabRevealKey(false);
    const auto& filas = seg_.filas();
    for (auto i = filas.size(); i-- > 0;) {
        const WindowId v = filas[i].ventana;
        if (dicOcultosPrevios_.count(v))
            continue;
        seg_.quitarEstado(v);
        ws.setHidden(v, false);
        ws.showOwnedPopups(v, true);
    }
    seg_.ppal().mostrarAplicacion();
    for (WindowId v : dicExeOcultos_) {
        if (v == 0)
            continue;
        ws.setHidden(v, false);
        ws.showOwnedPopups(v, true);
    }
    // Cleared only after everything is shown, so one JyC is undone at most once.
    dicOcultosPrevios_.clear();
    dicExeOcultos_.clear();
}

}  // namespace tarvelo::browser
