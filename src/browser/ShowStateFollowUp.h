#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/WindowSystem.h"

namespace tarvelo::browser {

// Gives a started program's first new top-level window the show state it was
// started with. X11 has no show state at process start, so the window list is
// compared with the one taken before the start: the first new visible window of
// the process (or of its descendants), or of the given window class (prefix
// rule, for a browser whose running instance opens the window), within 15 s
// gets normal, minimised or maximised. The GUI polls it from a timer, the
// command-line tool in a loop.
class ShowStateFollowUp {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kPlazo{15};

    enum class Resultado { Pendiente, Aplicado, Vencido };

    // before: the ids of every window listed before the program was started.
    ShowStateFollowUp(platform::WindowSystem& windows, int estado, std::uint32_t pid,
                      std::string clase, std::vector<platform::WindowId> before,
                      Clock::time_point start);

    // One look at the window list. Applies the state to the first new window
    // found, once; Vencido when none came within kPlazo of the start.
    Resultado poll(Clock::time_point now);

    Resultado resultado() const { return resultado_; }
    int estado() const { return estado_; }
    // The window that got the state; 0 until then.
    platform::WindowId ventana() const { return ventana_; }

  private:
    bool esNueva(platform::WindowId id) const;
    platform::WindowId buscarNueva();
    void aplicar(platform::WindowId id);

    platform::WindowSystem* windows_;
    int estado_;
    std::uint32_t pid_;
    std::string clase_;
    std::vector<platform::WindowId> before_;  // sorted
    Clock::time_point start_;
    Resultado resultado_ = Resultado::Pendiente;
    platform::WindowId ventana_ = 0;
};

}  // namespace tarvelo::browser
