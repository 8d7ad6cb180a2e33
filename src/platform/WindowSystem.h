#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The window system as Tarvelo needs it: list the top-level windows and command
// them. One backend per platform (x11/), and a recording fake (fake/) for the
// logic tests. Nothing outside platform/ includes a window-system header.
namespace tarvelo::platform {

// A client window's id (on X11 the XID of the client, never of its frame).
using WindowId = std::uint32_t;

struct WindowInfo {
    WindowId id = 0;
    std::string className;  // the class part of WM_CLASS
    std::string title;
    bool visible = false;  // managed (normal or minimised); false when withdrawn
    bool minimised = false;
    std::uint32_t pid = 0;  // 0 when unknown
    // Hidden by an earlier run of Tarvelo in this desktop session, and hidden still.
    bool heldHidden = false;
};

enum class SystemCommand { Minimize, Maximize, Restore };

enum class Key { Control, Shift, X };

class WindowSystem {
  public:
    virtual ~WindowSystem() = default;

    // Every top-level window, from the top of the stacking order down, then
    // the hidden ones (withdrawn by Tarvelo, or by their own program).
    virtual std::vector<WindowInfo> topLevelWindows() = 0;
    // Fresh state of one window; nothing when it has gone.
    virtual std::optional<WindowInfo> window(WindowId id) = 0;
    virtual bool isVisible(WindowId id) = 0;
    virtual bool isMinimised(WindowId id) = 0;

    // Every command below is a request that returns at once and tolerates a
    // window that has vanished meanwhile.
    virtual void sendSystemCommand(WindowId id, SystemCommand command) = 0;
    // Hide withdraws the window, remembering its maximised state and desktop;
    // show writes them back and maps it again.
    virtual void setHidden(WindowId id, bool hide) = 0;
    // A polite close request; never destroys the window.
    virtual void close(WindowId id) = 0;
    virtual void bringToTop(WindowId id) = 0;
    virtual void setTopmost(WindowId id, bool on) = 0;
    // Hides or shows the transient windows owned by the window.
    virtual void showOwnedPopups(WindowId id, bool show) = 0;

    // The first window of the listing with that class and, when given, that
    // exact title; 0 when there is none.
    virtual WindowId findWindow(std::string_view className,
                                std::optional<std::string_view> title) = 0;
    // The visible top-level windows of a process and of its descendants, in
    // stacking order.
    virtual std::vector<WindowInfo> windowsOfProcess(std::uint32_t pid) = 0;

    // True when every key given is held down now.
    virtual bool keysDown(std::span<const Key> keys) = 0;
    // Grabs Ctrl+Shift+X on the whole screen (with the Lock and NumLock
    // variants) while everything is hidden, so a short press is not missed.
    virtual void grabRevealKey(bool on) = 0;
    // True once after the grabbed combination was pressed.
    virtual bool takeRevealKeyPress() = 0;

    // True once the window system has gone (the X server ended); every call
    // then returns nothing, so the program can end cleanly.
    virtual bool connectionLost() const { return false; }
};

}  // namespace tarvelo::platform
