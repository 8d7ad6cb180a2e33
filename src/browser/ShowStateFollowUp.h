#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/WindowSystem.h"

namespace tarvelo::browser {

// Gives a started program's first new top-level window the show state it was
// started with. X11 has no show state at process start, so the window list is
// compared with the one taken before the start: the first new visible window of
// the process (or of its descendants), or of the given window class (prefix
// rule, for a browser whose running instance opens the window), within 15 s
// gets normal, minimised or maximised. The state is applied once the window
// has been listed for a moment (a window manager that is still taking the
// window in may undo it, e.g. by activating the new window), and a minimised
// state is checked and asked for again until it holds. The GUI polls it from
// a timer, the command-line tool in a loop. A state the desktop cannot give
// (sway has no minimised or maximised windows) is not asked for: the window is
// found, and the follow-up ends there.
class ShowStateFollowUp {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kPlazo{15};
    // How long a new window is listed before it gets its state.
    static constexpr std::chrono::milliseconds kAsiento{200};
    // How long a minimise may take to show before it is asked for again.
    static constexpr std::chrono::milliseconds kReintento{1000};

    enum class Resultado { Pendiente, Aplicado, Vencido };

    // before: the ids of every window listed before the program was started.
    ShowStateFollowUp(platform::WindowSystem& windows, int estado, std::uint32_t pid,
                      std::string clase, std::vector<platform::WindowId> before,
                      Clock::time_point start);

    // One look at the window list. Aplicado once the first new window has its
    // state; Vencido when none came within kPlazo of the start (or a minimise
    // never held by then).
    Resultado poll(Clock::time_point now);

    Resultado resultado() const { return resultado_; }
    int estado() const { return estado_; }
    // The new window found; 0 until then.
    platform::WindowId ventana() const { return ventana_; }
    // True when the window was found but the desktop cannot give it its state.
    bool omitido() const { return omitido_; }

  private:
    bool esNueva(platform::WindowId id) const;
    platform::WindowId buscarNueva();
    void aplicar();
    bool minimiza() const;
    bool puedeAplicar() const;

    platform::WindowSystem* windows_;
    int estado_;
    std::uint32_t pid_;
    std::string clase_;
    std::vector<platform::WindowId> before_;  // sorted
    Clock::time_point start_;
    Resultado resultado_ = Resultado::Pendiente;
    platform::WindowId ventana_ = 0;
    Clock::time_point visto_{};
    std::optional<Clock::time_point> aplicadoEn_;
    bool omitido_ = false;
};

}  // namespace tarvelo::browser
