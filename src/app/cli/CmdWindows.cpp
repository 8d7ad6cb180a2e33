// tarvelo-cli windows: the browser windows as the main window lists them, or
// with --all every top-level window.

#include <ostream>

#include "app/cli/CliNavegador.h"
#include "app/cli/CliTree.h"
#include "browser/VentanasNavegador.h"

namespace tarvelo::cli {
namespace {

// One output row, filled the same way from a window's info on both the --all path and the browser
// path.
struct Fila {
    std::string titulo;
    bool visible = false;
    platform::WindowId ventana = 0;
    std::uint32_t pid = 0;
    std::string clase;
};

}  // namespace

int cmdWindows(const CliContext& ctx, const std::vector<std::string>& args) {
    bool json = false;
    bool todas = false;
    std::optional<std::string> clase;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--json") {
            json = true;
        } else if (args[i] == "--all") {
            todas = true;
        } else if (args[i] == "--class") {
            if (i + 1 >= args.size())
                throw UsageError{"--class needs a class name"};
            clase = args[++i];
        } else {
            throw UsageError{"unknown argument '" + args[i] + "'"};
        }
    }
    // --all lists every window, which leaves nothing for a class filter to do, so the two cannot
    // be combined.
    if (todas && clase)
        throw UsageError{"--all and --class exclude each other"};
    std::string why;
    auto plataforma = abrirPlataforma(why);
    if (!plataforma) {
        ctx.err << "tarvelo-cli windows: " << why << ".\n";
        return kExitFailure;
    }
    // When sustituto() is not empty, a warning about it goes to stderr, and the listing still
    // continues.
    if (!plataforma->sustituto().empty())
        ctx.err << "tarvelo-cli windows: " << plataforma->sustituto()
                << "; only X11 programs' windows are seen.\n";
    std::vector<Fila> filas;
    if (todas) {
        for (const auto& w : plataforma->windows().topLevelWindows())
            filas.push_back({w.title, w.visible, w.id, w.pid, w.className});
    } else {
        // Without --class, the browser's window class is detected. If it cannot be learned, the
        // command fails rather than listing every window.
        if (!clase) {
            const auto navegador = detectarNavegador(ctx, *plataforma, true);
            if (!navegador)
                return kExitFailure;
            if (navegador->clase.empty()) {
                ctx.err << "The class of the browser's windows could not be learned; give it "
                           "with --class NAME.\n";
                return kExitFailure;
            }
            clase = navegador->clase;
        }
        // Classes are compared through claseCoincide. The window command, by contrast, compares
        // classes with exact equality.
        for (const auto& w : plataforma->windows().topLevelWindows())
            if (browser::claseCoincide(w.className, *clase))
                filas.push_back({w.title, w.visible, w.id, w.pid, w.className});
    }
    if (json) {
        ctx.out << "[";
        for (std::size_t i = 0; i < filas.size(); ++i) {
            const auto& r = filas[i];
            // Visibility is written as the letter V or I, not as a JSON boolean, so both output
            // forms carry the same value.
            ctx.out << (i ? ",\n " : "\n ") << "{\"title\": " << jsonString(r.titulo)
                    << ", \"visibility\": \"" << (r.visible ? "V" : "I")
                    << "\", \"window\": " << r.ventana << ", \"pid\": " << r.pid
                    << ", \"class\": " << jsonString(r.clase) << "}";
        }
        ctx.out << (filas.empty() ? "]\n" : "\n]\n");
    } else {
        // Title first, as the list shows it; the fixed fields follow, tab-separated,
        // and with --all the class (the browser's is known).
        for (const auto& r : filas) {
            ctx.out << r.titulo << "\t" << (r.visible ? "V" : "I") << "\t" << r.ventana << "\t"
                    << r.pid;
            // The class column appears only with --all. Without it, every row belongs to the one
            // browser class.
            if (todas)
                ctx.out << "\t" << r.clase;
            ctx.out << "\n";
        }
    }
    return kExitOk;
}

}  // namespace tarvelo::cli
