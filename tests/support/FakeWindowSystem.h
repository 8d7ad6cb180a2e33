#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/WindowSystem.h"

// A window system in memory for the logic tests: a test sets up windows,
// changes them between calls, and reads back the commands received, in order.
// Commands change the windows the way a window manager would, so the next
// listing shows their effect.
namespace tarvelo::platform {

struct FakeWindow {
    FakeWindow() = default;
    FakeWindow(WindowId i, std::string cls, std::string t = {})
        : id(i), className(std::move(cls)), title(std::move(t)) {}
    // For setting up in one expression: FakeWindow(5, "B", "x").hidden().withPid(9).
    FakeWindow& hidden() {
        visible = false;
        return *this;
    }
    FakeWindow& iconic() {
        minimised = true;
        return *this;
    }
    FakeWindow& withPid(std::uint32_t p) {
        pid = p;
        return *this;
    }
    FakeWindow& ownedBy(WindowId o) {
        owner = o;
        return *this;
    }
    // Hidden by an earlier run of Tarvelo in the session.
    FakeWindow& heldHidden() {
        visible = false;
        held = true;
        return *this;
    }

    WindowId id = 0;
    std::string className;
    std::string title;
    bool visible = true;
    bool minimised = false;
    bool maximised = false;
    bool topmost = false;
    std::uint32_t pid = 0;
    WindowId owner = 0;  // the window this popup belongs to; 0 for none
    bool held = false;   // WindowInfo::heldHidden
};

struct FakeCommand {
    enum class Kind {
        Minimize,
        Maximize,
        Restore,
        Hide,
        Show,
        Close,
        BringToTop,
        Topmost,
        OwnedPopups,
        GrabRevealKey,
    };
    Kind kind;
    WindowId id = 0;
    bool on = false;  // Topmost, OwnedPopups (show), GrabRevealKey

    bool operator==(const FakeCommand&) const = default;
};

// Readable form of a command, for test expectations: "minimize 5", "hide 5",
// "show 5", "close 5", "top 5", "topmost 5 on", "popups 5 off", "grab on".
std::string toString(const FakeCommand& command);

class FakeWindowSystem : public WindowSystem {
  public:
    // --- setting up ----------------------------------------------------------
    // Adds a window at the top of the stacking order.
    void addWindow(FakeWindow window);
    // Adds windows so that the first given ends on top.
    void addWindows(const std::vector<FakeWindow>& windows);
    void removeWindow(WindowId id);
    // The window to change in place; nullptr when there is none.
    FakeWindow* find(WindowId id);
    // Moves the window to the top of the stacking order.
    void raise(WindowId id);
    // Puts the stacking order as given, top first; windows left out keep their
    // relative order below.
    void setStackingOrder(const std::vector<WindowId>& topFirst);
    void setParentProcess(std::uint32_t child, std::uint32_t parent);
    void setKeysDown(std::set<Key> keys) { keysDown_ = std::move(keys); }
    // The user presses Ctrl+Shift+X; seen by takeRevealKeyPress only while grabbed.
    void pressRevealKey();
    // A close request also removes the window (the program obeys at once).
    void setCloseRemoves(bool on) { closeRemoves_ = on; }
    // What the desktop can do; everything by default.
    void setCapabilities(Capabilities c) { capabilities_ = c; }

    // --- reading back --------------------------------------------------------
    const std::vector<FakeCommand>& commands() const { return commands_; }
    std::vector<std::string> commandLog() const;
    void clearCommands() { commands_.clear(); }
    bool revealKeyGrabbed() const { return grabbed_; }
    // How many listings were asked for.
    int listingCount() const { return listings_; }

    // --- WindowSystem ----------------------------------------------------------
    std::vector<WindowInfo> topLevelWindows() override;
    std::optional<WindowInfo> window(WindowId id) override;
    bool isVisible(WindowId id) override;
    bool isMinimised(WindowId id) override;
    void sendSystemCommand(WindowId id, SystemCommand command) override;
    void setHidden(WindowId id, bool hide) override;
    void close(WindowId id) override;
    void bringToTop(WindowId id) override;
    void setTopmost(WindowId id, bool on) override;
    void showOwnedPopups(WindowId id, bool show) override;
    WindowId findWindow(std::string_view className, std::optional<std::string_view> title) override;
    std::vector<WindowInfo> windowsOfProcess(std::uint32_t pid) override;
    bool keysDown(std::span<const Key> keys) override;
    void grabRevealKey(bool on) override;
    bool takeRevealKeyPress() override;
    Capabilities capabilities() const override { return capabilities_; }

  private:
    static WindowInfo info(const FakeWindow& w);
    bool descendsFrom(std::uint32_t pid, std::uint32_t ancestor) const;
    void record(FakeCommand::Kind kind, WindowId id, bool on = false);

    std::vector<FakeWindow> windows_;  // stacking order, top first
    std::vector<FakeCommand> commands_;
    std::map<std::uint32_t, std::uint32_t> parentPid_;
    std::set<Key> keysDown_;
    bool closeRemoves_ = false;
    bool grabbed_ = false;
    bool revealPressed_ = false;
    int listings_ = 0;
    Capabilities capabilities_;
};

}  // namespace tarvelo::platform
