/*
 * Finds the default browser, starts it on an address with a window show state, and learns the
 * class of its windows from a test page. LanzarProceso records the existing top-level windows
 * before starting the process, so its ShowStateFollowUp can tell the new windows from the old.
 * LanzarPagina checks the address and builds the argument vector for it, and
 * AprenderClaseNavegador launches the test page, polls the window list through the injected Espera
 * until the test window appears, then reads its class and closes it.
 */
#include "browser/Navegador.h"

#include <algorithm>
#include <array>
#include <thread>

#include "browser/PaginaPrueba.h"
#include "browser/VentanasNavegador.h"
#include "common/Text.h"

namespace tarvelo::browser {

using platform::WindowId;

namespace {

constexpr std::string_view kPrefijoPrueba = "KRB - Tvl - Test";

std::vector<WindowId> idsOf(platform::WindowSystem& windows) {
    std::vector<WindowId> ids;
    for (const auto& w : windows.topLevelWindows())
        ids.push_back(w.id);
    return ids;
}

}  // namespace

Espera Espera::real() {
    return {[] { return std::chrono::steady_clock::now(); },
            [](std::chrono::milliseconds ms) { std::this_thread::sleep_for(ms); }};
}

int normalizarEstado(int estado) {
    // -1 and 7 both become SW_MINIMIZE; 0 to 6 pass unchanged.
    return estado < 0 || estado > platform::SW_MINIMIZE ? int{platform::SW_MINIMIZE} : estado;
}

bool esVentanaPrueba(std::string_view title) {
    // Counts characters, not bytes, so a title with multi-byte characters is measured the same way
    // as the prefix.
    if (text::charCount(title) < kPrefijoPrueba.size())
        return false;
    return text::leftChars(title, kPrefijoPrueba.size()) == kPrefijoPrueba;
}

bool aceptaNuevaVentana(std::string_view ruta) {
    const auto slash = ruta.rfind('/');
    // Only the last path component counts: "/usr/bin/firefox-esr" gives "firefox-esr", which
    // starts with "firefox".
    const std::string_view name = slash == std::string_view::npos ? ruta : ruta.substr(slash + 1);
    // Families by the start of the name: "firefox-esr", "google-chrome-stable"...
    static constexpr std::array<std::string_view, 14> kFamilies = {
        "firefox",        "chromium",  "chrome",   "google-chrome", "brave",  "vivaldi",  "opera",
        "microsoft-edge", "librewolf", "waterfox", "iceweasel",     "icecat", "epiphany", "falkon"};
    return std::any_of(kFamilies.begin(), kFamilies.end(),
                       [&](std::string_view f) { return name.starts_with(f); });
}

bool direccionAceptable(std::string_view address) {
    // An empty address passes this check.
    return !address.starts_with('-');
}

std::vector<std::string> argumentosPagina(std::string_view ruta, std::string_view address) {
    std::vector<std::string> argv{std::string(ruta)};
    if (address.empty())
        return argv;
    if (aceptaNuevaVentana(ruta))
        argv.emplace_back("--new-window");
    argv.emplace_back(address);
    return argv;
}

std::string ObtenerNavegador(platform::Shell& shell) {
    return shell.defaultHtmlApplication();
}

Lanzamiento LanzarProceso(platform::Shell& shell, platform::WindowSystem& windows,
                          const std::vector<std::string>& argv, int estado,
                          const std::string& clase, ShowStateFollowUp::Clock::time_point ahora) {
    Lanzamiento out;
    if (argv.empty() || argv[0].empty())
        return out;
    // Taken before the start, so a window that opens quickly is not mistaken for an old one.
    auto before = idsOf(windows);
    out.pid = shell.startProcess(argv);
    // Without a process there is nothing to follow, and seguimiento stays empty.
    if (out.pid != 0)
        out.seguimiento.emplace(windows, normalizarEstado(estado), out.pid, clase,
                                std::move(before), ahora);
    return out;
}

ResultadoPagina LanzarPagina(platform::Shell& shell, platform::WindowSystem& windows,
                             const Navegador& navegador, std::string_view address, int digito) {
    ResultadoPagina out;
    if (!direccionAceptable(address)) {
        out.estado = EstadoPagina::DireccionRechazada;
        return out;
    }
    out.lanzamiento = LanzarProceso(shell, windows, argumentosPagina(navegador.ruta, address),
                                    digito + 1, navegador.clase);
    out.estado = out.lanzamiento.pid != 0 ? EstadoPagina::Abierta : EstadoPagina::NoIniciada;
    return out;
}

std::string ObtenerClaseNavegador(platform::Shell& shell, platform::WindowSystem& windows,
                                  const std::string& ruta,
                                  const std::filesystem::path& paginaPrueba, const Espera& espera) {
    return AprenderClaseNavegador(shell, windows, ruta, paginaPrueba, espera).clase;
}

ClaseAprendida AprenderClaseNavegador(platform::Shell& shell, platform::WindowSystem& windows,
                                      const std::string& ruta,
                                      const std::filesystem::path& paginaPrueba,
                                      const Espera& espera) {
    // A new window of its own, so that a running browser does not show the
    // page in a tab of a window the user has open (that window would be closed).
    auto lanzamiento = LanzarProceso(shell, windows, argumentosPagina(ruta, paginaPrueba.string()),
                                     platform::SW_MINIMIZE, {}, espera.ahora());
    std::optional<platform::WindowInfo> prueba;
    if (lanzamiento.pid != 0) {
        const auto end = espera.ahora() + kPlazoClase;
        for (;;) {
            // Minimise the test window as soon as it appears, whatever its title.
            if (lanzamiento.seguimiento)
                lanzamiento.seguimiento->poll(espera.ahora());
            const auto all = windows.topLevelWindows();
            const auto found = std::find_if(all.begin(), all.end(),
                                            [](const auto& w) { return esVentanaPrueba(w.title); });
            if (found != all.end()) {
                prueba = *found;
                break;
            }
            // Gives up at kPlazoClase after the start, or as soon as the wait is cancelled.
            if (espera.ahora() >= end || (espera.cancelada && espera.cancelada()))
                break;
            espera.pausa(kPausaSondeo);
        }
    }
    // Deleted whether or not a window came.
    BorrarPaginaPrueba(paginaPrueba);
    if (!prueba)
        return {};
    const std::string clase = NombreDeClase(prueba->className);
    windows.close(prueba->id);
    // Waiting for the end applies only when the test window belongs to the process started here; a
    // pid of 0 is unknown and matches nothing.
    if (prueba->pid != 0 && prueba->pid == lanzamiento.pid) {
        const auto end = espera.ahora() + kPlazoCierre;
        while (shell.isRunning(lanzamiento.pid) && espera.ahora() < end &&
               !(espera.cancelada && espera.cancelada()))
            espera.pausa(kPausaSondeo);
    }
    // The window id is returned even though it was just closed.
    return {clase, prueba->id};
}

}  // namespace tarvelo::browser
