#include "app/cli/CliNavegador.h"

#include <ostream>
#include <thread>

#include "browser/PaginaPrueba.h"
#include "common/DataDir.h"

namespace tarvelo::cli {

const char* const kComoElegirNavegador =
    "Make a browser the default one with\n"
    "  xdg-settings set default-web-browser NAME.desktop\n"
    "(for example firefox-esr.desktop), or in your desktop's settings.\n";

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
    if (!learnClass)
        return navegador;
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
    navegador.clase = browser::ObtenerClaseNavegador(plataforma.shell(), plataforma.windows(),
                                                     navegador.ruta, page, esperaCli(plataforma));
    return navegador;
}

}  // namespace tarvelo::cli
