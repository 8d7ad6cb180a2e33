#include <cstdlib>

#include "app/cli/CliPlataforma.h"
#include "common/DataDir.h"
#include "platform/x11/DesktopShell.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11WindowSystem.h"

namespace tarvelo::cli {
namespace {

class X11Plataforma final : public CliPlataforma {
  public:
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

  private:
    platform::X11Connection connection_;
    std::unique_ptr<platform::X11WindowSystem> windows_;
    platform::DesktopShell shell_;
};

}  // namespace

std::unique_ptr<CliPlataforma> abrirPlataforma(std::string& why) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        why = "this command needs an X11 display, and $DISPLAY is not set";
        return nullptr;
    }
    auto p = std::make_unique<X11Plataforma>();
    if (!p->connect()) {
        why = std::string("cannot connect to the X11 display ") + display;
        return nullptr;
    }
    return p;
}

}  // namespace tarvelo::cli
