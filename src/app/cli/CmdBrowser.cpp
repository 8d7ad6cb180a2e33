// tarvelo-cli browser: the default browser and the class of its windows, found
// as the program finds them at start-up.

#include <ostream>

#include "app/cli/CliNavegador.h"

namespace tarvelo::cli {

int cmdBrowser(const CliContext& ctx, const std::vector<std::string>& args) {
    if (!args.empty())
        throw UsageError{"takes no arguments"};
    std::string why;
    auto plataforma = abrirPlataforma(why);
    if (!plataforma) {
        ctx.err << "tarvelo-cli browser: " << why << ".\n";
        return kExitFailure;
    }
    const auto navegador = detectarNavegador(ctx, *plataforma, true);
    if (!navegador)
        return kExitFailure;
    ctx.out << "executable: " << navegador->ruta << "\n";
    if (navegador->clase.empty()) {
        ctx.err << "No window of the browser showed the test page within "
                << browser::kPlazoClase.count()
                << " s, so its windows cannot be recognised; pages still open.\n"
                << kComoElegirNavegador;
        return kExitFailure;
    }
    ctx.out << "class: " << navegador->clase << "\n";
    return kExitOk;
}

}  // namespace tarvelo::cli
