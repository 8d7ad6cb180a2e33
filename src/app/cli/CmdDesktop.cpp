// tarvelo-cli desktop: the window system in use and what it can do.

#include <ostream>

#include "app/cli/CliCommand.h"
#include "app/cli/CliPlataforma.h"
#include "app/cli/CliTree.h"

namespace tarvelo::cli {

// None leaves the switch and gives the empty text, as does any value the switch does not name.
const char* nombreFalta(platform::Missing m) {
    switch (m) {
        case platform::Missing::Ignored:
            return "ignored";
        case platform::Missing::NeedsIpc:
            return "needs-ipc";
        case platform::Missing::NotOffered:
            return "not-offered";
        case platform::Missing::None:
            break;
    }
    return "";
}

// Walks kCapabilities in its order and keeps the capabilities whose answer equals can. Returns an
// empty text when none match.
std::string listaCapacidades(const platform::Capabilities& c, bool can) {
    std::string out;
    for (platform::Capability k : platform::kCapabilities) {
        if (c.can(k) != can)
            continue;
        out += (out.empty() ? "" : ", ") + std::string(platform::capabilityName(k));
    }
    return out;
}

std::string nombreSistema(CliPlataforma& plataforma) {
    // The part in parentheses is left out when desktop is empty, so only the backend name is
    // shown.
    const std::string desktop = plataforma.windows().desktop();
    return plataforma.windows().backend() + (desktop.empty() ? "" : " (" + desktop + ")");
}

int cmdDesktop(const CliContext& ctx, const std::vector<std::string>& args) {
    bool json = false;
    for (const auto& a : args) {
        if (a != "--json")
            throw UsageError{"unknown argument '" + a + "'"};
        json = true;
    }
    std::string why;
    auto plataforma = abrirPlataforma(why);
    if (!plataforma) {
        ctx.err << "tarvelo-cli desktop: " << why << ".\n";
        return kExitFailure;
    }
    auto& ws = plataforma->windows();
    const platform::Capabilities c = ws.capabilities();
    // This uses sesion(), not kind(). When X11 stands in under Xwayland, it names the compositor's
    // session while backend() still names X11.
    const std::string kind(platform::desktopKindName(plataforma->sesion()));
    if (json) {
        ctx.out << "{\"backend\": " << jsonString(ws.backend())
                << ", \"desktop\": " << jsonString(ws.desktop())
                << ", \"session\": " << jsonString(kind) << ",\n \"can\": [";
        // "can" is an array of names. "cannot" is an object that maps each missing capability to
        // its reason from nombreFalta. The same first flag keeps commas between entries only.
        bool first = true;
        for (platform::Capability k : platform::kCapabilities) {
            if (!c.can(k))
                continue;
            ctx.out << (first ? "" : ", ") << jsonString(platform::capabilityName(k));
            first = false;
        }
        ctx.out << "],\n \"cannot\": {";
        first = true;
        for (platform::Capability k : platform::kCapabilities) {
            if (c.can(k))
                continue;
            ctx.out << (first ? "" : ", ") << jsonString(platform::capabilityName(k)) << ": "
                    << jsonString(nombreFalta(c.why(k)));
            first = false;
        }
        ctx.out << "},\n \"hide\": " << jsonString(platform::hideMethodName(c.hide))
                << ", \"stableIds\": " << (c.stableIds ? "true" : "false");
        // The note appears only when X11 stands in. It carries the reason why the compositor's own
        // window system could not be opened.
        if (!plataforma->sustituto().empty())
            ctx.out << ",\n \"note\": " << jsonString(plataforma->sustituto());
        ctx.out << "}\n";
        return kExitOk;
    }
    ctx.out << "window system: " << nombreSistema(*plataforma) << "\n";
    if (!plataforma->sustituto().empty())
        ctx.out << "note: " << plataforma->sustituto() << "; only X11 programs' windows are seen\n";
    ctx.out << "can: " << listaCapacidades(c, true) << "\n";
    // Built here rather than by listaCapacidades so that each reason is added in parentheses. "-"
    // is shown when nothing is missing.
    std::string cannot;
    for (platform::Capability k : platform::kCapabilities)
        if (!c.can(k))
            cannot += (cannot.empty() ? "" : ", ") + std::string(platform::capabilityName(k)) +
                      " (" + nombreFalta(c.why(k)) + ")";
    ctx.out << "cannot: " << (cannot.empty() ? "-" : cannot) << "\n";
    ctx.out << "hide: " << platform::hideMethodName(c.hide) << "\n";
    ctx.out << "window ids: " << (c.stableIds ? "stable for the session" : "this run's own")
            << "\n";
    return kExitOk;
}

}  // namespace tarvelo::cli
