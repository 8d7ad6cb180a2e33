// tarvelo-cli window ACTION: one command on one window, chosen by its id or by
// its class and title, on any desktop that can do it.

#include <charconv>
#include <ostream>

#include "app/cli/CliCommand.h"
#include "app/cli/CliPlataforma.h"

namespace tarvelo::cli {
namespace {

// An action the desktop cannot do.
constexpr int kExitCannot = 3;

// Ties an action name on the command line to the capability that the desktop must offer. The same
// capability later picks the operation in the switch.
struct Accion {
    const char* nombre;
    platform::Capability capacidad;
};
constexpr Accion kAcciones[] = {
    {"front", platform::Capability::Front},       {"minimise", platform::Capability::Minimise},
    {"maximise", platform::Capability::Maximise}, {"restore", platform::Capability::Restore},
    {"hide", platform::Capability::Hide},         {"show", platform::Capability::Show},
    {"close", platform::Capability::Close},
};

// The reason shown when a capability is missing. Missing::None yields an empty string.
const char* porQue(platform::Missing m) {
    switch (m) {
        case platform::Missing::Ignored:
            return "it ignores that request from other programs";
        case platform::Missing::NeedsIpc:
            return "only through its own IPC, which is not at hand";
        case platform::Missing::NotOffered:
            return "it offers no way to do that";
        case platform::Missing::None:
            break;
    }
    return "";
}

}  // namespace

// Parses one action and a window selector, then checks that the desktop can do the action before
// it looks for the window. Only then does it send exactly one operation.
int cmdWindow(const CliContext& ctx, const std::vector<std::string>& args) {
    const Accion* accion = nullptr;
    std::optional<platform::WindowId> id;
    std::optional<std::string> clase, titulo;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Consumes the argument after the current option by advancing i. When none is left, it
        // throws a usage error that names the option.
        auto valor = [&](const char* what) -> const std::string& {
            if (i + 1 >= args.size())
                throw UsageError{a + " needs " + what};
            return args[++i];
        };
        if (a == "--id") {
            const std::string& v = valor("a window id");
            platform::WindowId n = 0;
            // The whole string must parse as a number, and zero is refused. "12x" and "0" are both
            // usage errors.
            const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
            if (r.ec != std::errc{} || r.ptr != v.data() + v.size() || n == 0)
                throw UsageError{"--id takes a window id as windows --json prints it"};
            id = n;
        } else if (a == "--class") {
            clase = valor("a class name");
        } else if (a == "--title") {
            titulo = valor("a title");
        } else if (!accion && !a.starts_with("-")) {
            for (const Accion& k : kAcciones)
                if (a == k.nombre)
                    accion = &k;
            if (!accion)
                throw UsageError{"unknown action '" + a + "'"};
        } else {
            throw UsageError{"unknown argument '" + a + "'"};
        }
    }
    if (!accion)
        throw UsageError{
            "needs an action: front, minimise, maximise, restore, hide, show or close"};
    // A window is chosen either by --id alone or by class and/or title, never by both kinds.
    if (!id && !clase && !titulo)
        throw UsageError{"choose the window with --id ID, or --class NAME and/or --title TEXT"};
    if (id && (clase || titulo))
        throw UsageError{"--id excludes --class and --title"};

    std::string why;
    auto plataforma = abrirPlataforma(why);
    if (!plataforma) {
        ctx.err << "tarvelo-cli window: " << why << ".\n";
        return kExitFailure;
    }
    auto& ws = plataforma->windows();
    const platform::Capabilities c = ws.capabilities();
    // Capabilities are checked before any window is looked up. An action the desktop cannot do
    // exits with kExitCannot (3), which keeps it apart from the other failures.
    if (!c.can(accion->capacidad)) {
        ctx.err << "tarvelo-cli window: " << nombreSistema(*plataforma) << " cannot "
                << accion->nombre << " windows (" << porQue(c.why(accion->capacidad))
                << "). It can: " << listaCapacidades(c, true) << ".\n";
        return kExitCannot;
    }
    // Where window ids do not stay stable across runs, --id is refused, and the user is pointed to
    // --class and --title.
    if (id && !c.stableIds) {
        ctx.err << "tarvelo-cli window: on " << nombreSistema(*plataforma)
                << " a window's id lasts only for one run of tarvelo-cli; choose the window "
                   "with --class and --title.\n";
        return kExitFailure;
    }

    std::optional<platform::WindowInfo> ventana;
    if (id) {
        ventana = ws.window(*id);
    } else {
        // The first top-level window whose class and title both match exactly wins; an absent
        // criterion matches every window. Later windows with the same class and title are ignored.
        for (const auto& w : ws.topLevelWindows()) {
            if ((!clase || w.className == *clase) && (!titulo || w.title == *titulo)) {
                ventana = w;
                break;
            }
        }
    }
    if (!ventana) {
        ctx.err << "tarvelo-cli window: no such window.\n";
        return kExitFailure;
    }
    const platform::WindowId v = ventana->id;
    switch (accion->capacidad) {
        case platform::Capability::Front:
            // As a double-click in the list: back from the icon first.
            if (ventana->minimised && c.can(platform::Capability::Restore))
                ws.sendSystemCommand(v, platform::SystemCommand::Restore);
            ws.bringToTop(v);
            break;
        case platform::Capability::Minimise:
            ws.sendSystemCommand(v, platform::SystemCommand::Minimize);
            break;
        case platform::Capability::Maximise:
            ws.sendSystemCommand(v, platform::SystemCommand::Maximize);
            break;
        case platform::Capability::Restore:
            ws.sendSystemCommand(v, platform::SystemCommand::Restore);
            break;
        case platform::Capability::Hide:
            ws.setHidden(v, true);
            break;
        case platform::Capability::Show:
            ws.setHidden(v, false);
            break;
        case platform::Capability::Close:
            ws.close(v);
            break;
        default:
            break;
    }
    // On success, prints the action name and the window id, for example "close 4242".
    ctx.out << accion->nombre << " " << v << "\n";
    return kExitOk;
}

}  // namespace tarvelo::cli
