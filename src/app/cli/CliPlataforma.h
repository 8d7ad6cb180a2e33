#pragma once

#include <memory>
#include <string>

#include "platform/DesktopSession.h"
#include "platform/Shell.h"
#include "platform/WindowSystem.h"

namespace tarvelo::cli {

// The window system and shell for the commands that need a display.
class CliPlataforma {
  public:
    virtual ~CliPlataforma() = default;
    virtual platform::WindowSystem& windows() = 0;
    virtual platform::Shell& shell() = 0;
    // Reads the events waiting on our own connection, between polls.
    virtual void processEvents() = 0;
    // The kind of desktop the window system was chosen for.
    virtual platform::DesktopKind kind() const = 0;
    // The kind of desktop of the session; another than kind() when X11
    // (Xwayland) stands in for a compositor that could not be reached.
    virtual platform::DesktopKind sesion() const { return kind(); }
    // Why X11 stands in; empty when the window system is the session's own.
    virtual std::string sustituto() const { return {}; }
};

// The window system the session calls for, chosen as the windowed program
// chooses it. Nothing, and the reason in why, when there is no display or
// this build has no window-system support.
std::unique_ptr<CliPlataforma> abrirPlataforma(std::string& why);

}  // namespace tarvelo::cli

namespace tarvelo::cli {

// "ignored", "needs-ipc", "not-offered".
const char* nombreFalta(platform::Missing m);
// The abilities the window system has (can) or lacks, in their names
// separated by ", " ("list, front, close").
std::string listaCapacidades(const platform::Capabilities& c, bool can);
// The window system in use as tarvelo-cli names it: "wlroots (sway)".
std::string nombreSistema(CliPlataforma& plataforma);

}  // namespace tarvelo::cli
