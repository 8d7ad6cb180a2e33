/*
 * Follows one started program until its first new window appears, then applies the requested show
 * state. poll works as a state machine called again and again. It first looks for a window absent
 * from the sorted before list, then waits kAsiento from when that window was seen, then applies
 * the state. For a minimise, it keeps checking, asking again every kReintento until the window is
 * minimised or kPlazo from start has passed. Once the result leaves Pendiente, every later poll
 * returns it unchanged.
 */
#include "browser/ShowStateFollowUp.h"

#include <algorithm>

#include "browser/VentanasNavegador.h"
#include "platform/Shell.h"

namespace tarvelo::browser {

using platform::SystemCommand;
using platform::WindowId;

ShowStateFollowUp::ShowStateFollowUp(platform::WindowSystem& windows, int estado, std::uint32_t pid,
                                     std::string clase, std::vector<WindowId> before,
                                     Clock::time_point start)
    : windows_(&windows),
      estado_(estado),
      pid_(pid),
      clase_(std::move(clase)),
      before_(std::move(before)),
      start_(start) {
    // Sorting lets esNueva use binary_search.
    std::sort(before_.begin(), before_.end());
}

ShowStateFollowUp::Resultado ShowStateFollowUp::poll(Clock::time_point now) {
    if (resultado_ != Resultado::Pendiente)
        return resultado_;
    if (ventana_ == 0) {
        ventana_ = buscarNueva();
        // visto_ is set on every poll while searching, so the settle time counts from the poll
        // that found the window.
        visto_ = now;
        // E.g. started at 0 s with no new window by the poll at 15 s: Vencido.
        if (ventana_ == 0 && now - start_ >= kPlazo)
            resultado_ = Resultado::Vencido;
        return resultado_;
    }
    if (!aplicadoEn_) {
        if (!windows_->window(ventana_)) {
            // visto_ is left as it is; the next poll that finds a window sets it again.
            ventana_ = 0;  // gone before it settled: wait for another
        } else if (!puedeAplicar()) {
            omitido_ = true;
            resultado_ = Resultado::Aplicado;
        } else if (now - visto_ >= kAsiento) {
            aplicar();
            aplicadoEn_ = now;
            // States other than a minimise are applied once and finish on the spot.
            if (!minimiza())
                resultado_ = Resultado::Aplicado;
        }
        return resultado_;
    }
    // A minimise: done once it shows, or when the window has gone.
    if (!windows_->window(ventana_) || windows_->isMinimised(ventana_)) {
        resultado_ = Resultado::Aplicado;
    } else if (now - *aplicadoEn_ < kReintento) {
        // give it time to show
    } else if (now - start_ >= kPlazo) {
        resultado_ = Resultado::Vencido;
    } else {
        aplicar();
        aplicadoEn_ = now;
    }
    return resultado_;
}

bool ShowStateFollowUp::minimiza() const {
    return estado_ == platform::SW_SHOWMINIMIZED || estado_ == platform::SW_MINIMIZE;
}

bool ShowStateFollowUp::puedeAplicar() const {
    const platform::Capabilities c = windows_->capabilities();
    switch (estado_) {
        case platform::SW_SHOWMINIMIZED:
        case platform::SW_MINIMIZE:
            return c.can(platform::Capability::Minimise);
        case platform::SW_SHOWMAXIMIZED:
            return c.can(platform::Capability::Maximise);
        default:
            // Normal: only a minimised window is restored, which a desktop
            // without minimise never has.
            return true;
    }
}

bool ShowStateFollowUp::esNueva(WindowId id) const {
    return !std::binary_search(before_.begin(), before_.end(), id);
}

WindowId ShowStateFollowUp::buscarNueva() {
    // The class search runs first and needs a visible window; the process search accepts any new
    // window of the pid.
    if (!clase_.empty()) {
        for (const auto& w : windows_->topLevelWindows())
            if (w.visible && esNueva(w.id) && claseCoincide(w.className, clase_))
                return w.id;
    }
    if (pid_ != 0) {
        for (const auto& w : windows_->windowsOfProcess(pid_))
            if (esNueva(w.id))
                return w.id;
    }
    return 0;
}

void ShowStateFollowUp::aplicar() {
    const WindowId id = ventana_;
    switch (estado_) {
        case platform::SW_SHOWMINIMIZED:
        case platform::SW_MINIMIZE:
            windows_->sendSystemCommand(id, SystemCommand::Minimize);
            break;
        case platform::SW_SHOWMAXIMIZED:
            windows_->sendSystemCommand(id, SystemCommand::Maximize);
            break;
        // A normal state only restores a minimised window; any other window is left as it is.
        case platform::SW_SHOWNORMAL:
        case platform::SW_SHOWNOACTIVATE:
            if (windows_->isMinimised(id))
                windows_->sendSystemCommand(id, SystemCommand::Restore);
            break;
        default:  // SW_SHOW: as the window comes
            break;
    }
}

}  // namespace tarvelo::browser
