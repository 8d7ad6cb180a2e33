/*
 * Finds the default browser for tarvelo-cli and, when asked, the window class of its windows. A
 * class saved for this desktop kind and browser path is used when there is one. Otherwise the data
 * directory and a test page in it are made, the browser is opened on the page to learn the class,
 * and a learned class is saved. Pauses are real sleeps, after each of which the platform handles
 * the events that arrived meanwhile.
 */
#include "app/cli/CliNavegador.h"

#include <ostream>
#include <thread>

#include "browser/ClaseGuardada.h"
#include "browser/PaginaPrueba.h"
#include "common/DataDir.h"

namespace tarvelo::cli {

const char* const kComoElegirNavegador =
    "Make a browser the default one with\n"
    "  xdg-settings set default-web-browser NAME.desktop\n"
    "(for example firefox-esr.desktop), or in your desktop's settings.\n";

// Each pause sleeps its full length first and only then processes the platform's pending events.
browser::Espera esperaCli(CliPlataforma& plataforma) {
    return {[] { return std::chrono::steady_clock::now(); },
            [&plataforma](std::chrono::milliseconds ms) {
                std::this_thread::sleep_for(ms);
                plataforma.processEvents();
            }};
}

std::optional<browser::Navegador> detectarNavegador(const CliContext& ctx,
                                                    CliPlataforma& plataforma, bool learnClass) {
    browser::Navegador navegador;
    navegador.ruta = browser::ObtenerNavegador(plataforma.shell());
    if (navegador.ruta.empty()) {
        ctx.err << "No default web browser: no application is registered for text/html or "
                   "x-scheme-handler/http.\n"
                << kComoElegirNavegador;
        return std::nullopt;
    }
    // Only the path is wanted here, so clase stays empty.
    if (!learnClass)
        return navegador;
    const auto guardada = browser::rutaClaseGuardada(platform::desktopKindName(plataforma.kind()));
    if (auto clase = browser::leerClaseGuardada(guardada, navegador.ruta)) {
        navegador.clase = std::move(*clase);
        return navegador;
    }
    // The test page is written inside the data directory, so it must exist first.
    if (auto problem = ensureDataDirectory(ctx.home); !problem.empty()) {
        ctx.err << problem << "\n";
        return std::nullopt;
    }
    const auto page = browser::rutaPaginaPrueba(ctx.home);
    if (!browser::CrearPaginaPruebaConReintentos(page)) {
        ctx.err << "Cannot write the browser test page " << page.string() << " from the store "
                << browser::rutaTera().string() << ".\n";
        return std::nullopt;
    }
    const auto espera = esperaCli(plataforma);
    const auto aprendida = browser::AprenderClaseNavegador(plataforma.shell(), plataforma.windows(),
                                                           navegador.ruta, page, espera);
    navegador.clase = aprendida.clase;
    // A class that could not be learned is returned empty and is not saved.
    if (navegador.clase.empty())
        return navegador;
    if (const auto saved = browser::guardarClase(guardada, navegador.ruta, navegador.clase);
        !saved.ok)
        ctx.err << "The class of the browser's windows is not remembered: " << saved.error << "\n";
    // The closed test window is still listed for a moment; whoever lists the
    // browser's windows next must not meet it.
    const auto listed = [&] {
        for (const auto& w : plataforma.windows().topLevelWindows())
            if (w.id == aprendida.ventanaPrueba)
                return true;
        return false;
    };
    // Polls until the test window leaves the listing or kPlazoCierre passes; on timeout the
    // browser is returned all the same.
    const auto end = espera.ahora() + browser::kPlazoCierre;
    while (espera.ahora() < end && listed())
        espera.pausa(browser::kPausaSondeo);
    return navegador;
}

}  // namespace tarvelo::cli
