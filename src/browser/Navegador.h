#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/ShowStateFollowUp.h"
#include "platform/Shell.h"
#include "platform/WindowSystem.h"

// Finding the browser and its window class, and starting it on a page.
namespace tarvelo::browser {

// The browser found at start-up, for the whole run.
struct Navegador {
    std::string ruta;   // RutaNavegador: full path of the executable
    std::string clase;  // ClaseNavegador: class of its windows; may be empty
};

// Clock and pause of the detection poll, replaceable in tests.
struct Espera {
    std::function<std::chrono::steady_clock::time_point()> ahora;
    std::function<void(std::chrono::milliseconds)> pausa;
    // True when the wait is to end now, e.g. the program was asked to end.
    std::function<bool()> cancelada = {};
    static Espera real();
};

inline constexpr std::chrono::seconds kPlazoClase{30};
inline constexpr std::chrono::milliseconds kPausaSondeo{100};
// How long detection waits for a browser it started to end with its test window.
inline constexpr std::chrono::seconds kPlazoCierre{10};

// A show state outside 0..6 becomes SW_MINIMIZE (6).
int normalizarEstado(int estado);

// True when the title's first 16 characters are exactly "KRB - Tvl - Test".
bool esVentanaPrueba(std::string_view title);

// True for the browsers that open an address in a window of its own after
// "--new-window" (the Firefox and Chromium families and a few others), told
// by the executable's name.
bool aceptaNuevaVentana(std::string_view ruta);

// An address that begins with "-" would be read as an option of the browser.
bool direccionAceptable(std::string_view address);

// The browser's argument vector for one address: the executable,
// "--new-window" when it takes it, and the address as one argument; only the
// executable for an empty address.
std::vector<std::string> argumentosPagina(std::string_view ruta, std::string_view address);

// The desktop's default application for HTML, as a full path; empty when none.
std::string ObtenerNavegador(platform::Shell& shell);

// A started program and the follow-up that gives its first window its state.
struct Lanzamiento {
    std::uint32_t pid = 0;  // 0: not started
    std::optional<ShowStateFollowUp> seguimiento;
};

// Starts argv with the show state (normalised), never through a shell. The
// follow-up watches the process's windows and, when clase is given, the new
// windows of that class.
Lanzamiento LanzarProceso(
    platform::Shell& shell, platform::WindowSystem& windows, const std::vector<std::string>& argv,
    int estado, const std::string& clase = {},
    ShowStateFollowUp::Clock::time_point ahora = ShowStateFollowUp::Clock::now());

enum class EstadoPagina {
    Abierta,             // the browser was started
    DireccionRechazada,  // the address begins with "-": tell the user, start nothing
    NoIniciada,          // no browser, or it could not be started (silent)
};

struct ResultadoPagina {
    EstadoPagina estado = EstadoPagina::NoIniciada;
    Lanzamiento lanzamiento;
};

// Opens the address in the browser with the show state digit + 1, its first
// new window recognised by the browser's class.
ResultadoPagina LanzarPagina(platform::Shell& shell, platform::WindowSystem& windows,
                             const Navegador& navegador, std::string_view address, int digito);

// Starts the browser on the test page and waits (at most kPlazoClase) for a
// window showing it; its class is the answer, empty when none came. The test
// page is then deleted and the test window closed; when the browser was
// started for it, its end is awaited (at most kPlazoCierre), since an address
// handed to a browser that is ending is lost.
std::string ObtenerClaseNavegador(platform::Shell& shell, platform::WindowSystem& windows,
                                  const std::string& ruta,
                                  const std::filesystem::path& paginaPrueba,
                                  const Espera& espera = Espera::real());

// ObtenerClaseNavegador, and the test window it closed (0 when none came), for
// a caller that must not meet that window while it goes.
struct ClaseAprendida {
    std::string clase;
    platform::WindowId ventanaPrueba = 0;
};
ClaseAprendida AprenderClaseNavegador(platform::Shell& shell, platform::WindowSystem& windows,
                                      const std::string& ruta,
                                      const std::filesystem::path& paginaPrueba,
                                      const Espera& espera = Espera::real());

}  // namespace tarvelo::browser
