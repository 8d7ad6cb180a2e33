#include "app/cli/CliPlataforma.h"

#include <cstdlib>

#include "common/DataDir.h"
#include "platform/wayland/WaylandSession.h"
#include "platform/x11/DesktopShell.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11WindowSystem.h"

namespace tarvelo::cli {
namespace {

class X11Plataforma final : public CliPlataforma {
  public:
    X11Plataforma(platform::DesktopKind sesion, std::string sustituto)
        : sesion_(sesion), sustituto_(std::move(sustituto)) {}
    // The X server may drop the last requests of a client that disconnects
    // right after sending them (a maximise was lost now and then); a listing
    // waits for replies, so every earlier request has been read by then.
    ~X11Plataforma() override {
        if (windows_ && connection_.ok())
            windows_->topLevelWindows();
    }

    bool connect() {
        if (!connection_.ok())
            return false;
        windows_ =
            std::make_unique<platform::X11WindowSystem>(connection_.get(), connection_.screen());
        // The windows Tarvelo keeps hidden are browser windows too; only the
        // program itself writes that list.
        const char* display = std::getenv("DISPLAY");
        windows_->keepHiddenWindowsIn(sessionFile("hidden-windows", display ? display : ""), false);
        return true;
    }

    platform::WindowSystem& windows() override { return *windows_; }
    platform::Shell& shell() override { return shell_; }
    void processEvents() override { windows_->processPendingEvents(); }
    platform::DesktopKind kind() const override { return platform::DesktopKind::X11; }
    platform::DesktopKind sesion() const override { return sesion_; }
    std::string sustituto() const override { return sustituto_; }

  private:
    platform::DesktopKind sesion_;
    std::string sustituto_;
    platform::X11Connection connection_;
    std::unique_ptr<platform::X11WindowSystem> windows_;
    platform::DesktopShell shell_;
};

// A Wayland compositor's window system, on a connection of its own.
class CompositorPlataforma final : public CliPlataforma {
  public:
    CompositorPlataforma(platform::DesktopKind kind, std::unique_ptr<platform::WindowSystem> ws)
        : kind_(kind), windows_(std::move(ws)) {}
    // A listing is a round trip: every request sent has reached the compositor.
    ~CompositorPlataforma() override { windows_->topLevelWindows(); }

    platform::WindowSystem& windows() override { return *windows_; }
    platform::Shell& shell() override { return shell_; }
    void processEvents() override { windows_->dispatchEvents(); }
    platform::DesktopKind kind() const override { return kind_; }

  private:
    platform::DesktopKind kind_;
    std::unique_ptr<platform::WindowSystem> windows_;
    platform::DesktopShell shell_;
};

std::unique_ptr<CliPlataforma> abrirX11(const std::string& display, platform::DesktopKind sesion,
                                        std::string sustituto, std::string& why) {
    auto p = std::make_unique<X11Plataforma>(sesion, std::move(sustituto));
    if (!p->connect()) {
        why = "cannot connect to the X11 display " + display;
        return nullptr;
    }
    return p;
}

}  // namespace

std::unique_ptr<CliPlataforma> abrirPlataforma(std::string& why) {
    const platform::SessionFacts facts = platform::gatherSessionFacts();
    const platform::DesktopKind kind = platform::chooseDesktop(facts);
    if (kind == platform::DesktopKind::None) {
        why =
            "this command needs a desktop session, and neither $WAYLAND_DISPLAY nor $DISPLAY "
            "is set";
        return nullptr;
    }
    if (kind == platform::DesktopKind::X11)
        return abrirX11(facts.display, kind, {}, why);
    std::string fallo;
    if (auto ws = platform::openCompositorWindowSystem(kind, facts, fallo))
        return std::make_unique<CompositorPlataforma>(kind, std::move(ws));
    // As the windowed program does: X11 programs under Xwayland are still in reach.
    if (!facts.display.empty())
        return abrirX11(facts.display, kind, fallo, why);
    why = fallo;
    return nullptr;
}

}  // namespace tarvelo::cli
