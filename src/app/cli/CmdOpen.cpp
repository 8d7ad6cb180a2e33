// tarvelo-cli open: opens one address in the browser as a page of the tree
// opens, with its window state.

#include <ostream>

#include "app/cli/CliNavegador.h"

namespace tarvelo::cli {
namespace {

// Maps a show-state constant to its word. Every value other than the minimised and maximised
// constants prints as "normal".
const char* nombreEstado(int estado) {
    switch (estado) {
        case platform::SW_SHOWMINIMIZED:
            return "minimised";
        case platform::SW_SHOWMAXIMIZED:
            return "maximised";
        default:
            return "normal";
    }
}

}  // namespace

int cmdOpen(const CliContext& ctx, const std::vector<std::string>& args) {
    std::optional<std::string> address;
    std::optional<std::string> clase;
    int digito = 2;  // as the Go button, and a new page's default
    bool options = true;
    // Options are recognised only until "--". After it, every argument is an address, even one
    // starting with '-'. A lone "-" is always an address, because an option needs at least two
    // characters.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (options && a == "--") {
            options = false;
        } else if (options && a == "--state") {
            if (i + 1 >= args.size())
                throw UsageError{"--state needs 0, 1 or 2"};
            const std::string& v = args[++i];
            if (v != "0" && v != "1" && v != "2")
                throw UsageError{"--state takes 0, 1 or 2"};
            // v has already been checked to be "0", "1" or "2", so subtracting '0' yields the
            // matching integer.
            digito = v[0] - '0';
        } else if (options && a == "--class") {
            if (i + 1 >= args.size())
                throw UsageError{"--class needs a class name"};
            clase = args[++i];
        } else if (options && a.size() > 1 && a[0] == '-') {
            throw UsageError{"unknown option '" + a + "' (an address after -- is taken as it is)"};
        } else if (!address) {
            address = a;
        } else {
            throw UsageError{"takes one address"};
        }
    }
    if (!address)
        throw UsageError{"needs an address"};

    std::string why;
    auto plataforma = abrirPlataforma(why);
    if (!plataforma) {
        ctx.err << "tarvelo-cli open: " << why << ".\n";
        return kExitFailure;
    }
    // The class of the browser's windows is looked up only when no --class was given. A given
    // class then replaces whatever detection found.
    auto navegador = detectarNavegador(ctx, *plataforma, !clase);
    if (!navegador)
        return kExitFailure;
    if (clase)
        navegador->clase = *clase;

    auto r = browser::LanzarPagina(plataforma->shell(), plataforma->windows(), *navegador, *address,
                                   digito);
    // A rejected address or a failed start ends here with kExitFailure. Only Abierta goes on to
    // follow the window.
    switch (r.estado) {
        case browser::EstadoPagina::DireccionRechazada:
            ctx.err << "Not opened: the address '" << *address
                    << "' begins with '-', so the browser would take it as an option.\n";
            return kExitFailure;
        case browser::EstadoPagina::NoIniciada:
            ctx.err << "Could not start " << navegador->ruta << ".\n";
            return kExitFailure;
        case browser::EstadoPagina::Abierta:
            break;
    }
    // The pid is reported as soon as the process has started, before any window has been found.
    ctx.out << "started " << navegador->ruta << " (pid " << r.lanzamiento.pid << ")\n";
    auto& seguimiento = *r.lanzamiento.seguimiento;
    const auto espera = esperaCli(*plataforma);
    // Polls the follow-up with the current time, pausing kPausaSondeo between polls, for as long
    // as it reports Pendiente.
    while (seguimiento.poll(espera.ahora()) == browser::ShowStateFollowUp::Resultado::Pendiente)
        espera.pausa(browser::kPausaSondeo);
    if (seguimiento.resultado() == browser::ShowStateFollowUp::Resultado::Vencido) {
        ctx.err << "No new browser window appeared within "
                << browser::ShowStateFollowUp::kPlazo.count() << " s, so its state ("
                << nombreEstado(seguimiento.estado()) << ") was not applied.\n";
        return kExitFailure;
    }
    // A window was found, but the desktop cannot apply this state. The launch still counts as a
    // success: the window id goes to stdout and the reason to stderr.
    if (seguimiento.omitido()) {
        ctx.out << "window " << seguimiento.ventana() << " as the desktop placed it\n";
        ctx.err << nombreSistema(*plataforma) << " cannot make a window "
                << nombreEstado(seguimiento.estado()) << ", so its state was not applied.\n";
        return kExitOk;
    }
    ctx.out << "window " << seguimiento.ventana() << " " << nombreEstado(seguimiento.estado())
            << "\n";
    return kExitOk;
}

}  // namespace tarvelo::cli
