// tarvelo-cli windows: the browser windows as the main window lists them.

#include <ostream>

#include "app/cli/CliNavegador.h"
#include "app/cli/CliTree.h"
#include "browser/VentanasNavegador.h"

namespace tarvelo::cli {
int cmdWindows(const CliContext& ctx, const std::vector<std::string>& args) {
    bool json = false;
    std::optional<std::string> clase;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--json") {
            json = true;
        } else if (args[i] == "--class") {
            if (i + 1 >= args.size())
                throw UsageError{"--class needs a class name"};
            clase = args[++i];
        } else {
            throw UsageError{"unknown argument '" + args[i] + "'"};
        }
    }
    std::string why;
    auto plataforma = abrirPlataforma(why);
    if (!plataforma) {
        ctx.err << "tarvelo-cli windows: " << why << ".\n";
        return kExitFailure;
    }
    if (!clase) {
        const auto navegador = detectarNavegador(ctx, *plataforma, true);
        if (!navegador)
            return kExitFailure;
        if (navegador->clase.empty()) {
            ctx.err << "The class of the browser's windows could not be learned; give it with "
                       "--class NAME.\n";
            return kExitFailure;
        }
        clase = navegador->clase;
    }
    const auto records = browser::ListarVentanasNavegador(plataforma->windows(), *clase);
    if (json) {
        ctx.out << "[";
        for (std::size_t i = 0; i < records.size(); ++i) {
            const auto& r = records[i];
            ctx.out << (i ? ",\n " : "\n ") << "{\"title\": " << jsonString(r.titulo)
                    << ", \"visibility\": \"" << r.visibilidad << "\", \"window\": " << r.ventana
                    << ", \"pid\": " << r.pid << "}";
        }
        ctx.out << (records.empty() ? "]\n" : "\n]\n");
    } else {
        // Title first, as the list shows it; the fixed fields follow, tab-separated.
        for (const auto& r : records)
            ctx.out << r.titulo << "\t" << r.visibilidad << "\t" << r.ventana << "\t" << r.pid
                    << "\n";
    }
    return kExitOk;
}

}  // namespace tarvelo::cli
