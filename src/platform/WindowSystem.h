#pragma once

#include <array>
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
    bool maximised = false;
};

enum class SystemCommand { Minimize, Maximize, Restore };

enum class Key { Control, Shift, X };

// What a window system can do with other programs' windows. A desktop may
// lack some; what it lacks is never offered as if it worked.
enum class Capability {
    List,   // list the top-level windows
    Front,  // bring one to the front
    Minimise,
    Maximise,
    Restore,  // back from minimised or maximised
    Hide,     // take a window off the screen (see HideMethod)
    Show,     // bring a hidden window back
    Close,
    KeepOnTop,   // keep a window above the others
    RevealKey,   // hear Ctrl+Shift+X anywhere, so hide-all can be undone
    Stacking,    // list the windows in stacking order
    ProcessIds,  // tell the process of a window
};
inline constexpr int kCapabilityCount = 12;
inline constexpr std::array<Capability, kCapabilityCount> kCapabilities = {
    Capability::List,      Capability::Front,     Capability::Minimise, Capability::Maximise,
    Capability::Restore,   Capability::Hide,      Capability::Show,     Capability::Close,
    Capability::KeepOnTop, Capability::RevealKey, Capability::Stacking, Capability::ProcessIds};
// "list", "front", "minimise", ...: the names tarvelo-cli shows.
std::string_view capabilityName(Capability c);

// Why a desktop lacks an ability.
enum class Missing {
    None,        // it has it
    Ignored,     // the compositor ignores the request
    NeedsIpc,    // only through the compositor's own IPC, which is not at hand
    NotOffered,  // the desktop offers no way at all
};

// How a window is taken off the screen.
enum class HideMethod {
    None,
    Withdraw,    // X11: unmapped, kept by Tarvelo
    Scratchpad,  // sway: moved to the scratchpad
    Minimise,    // the closest the desktop has; shown back by unminimising
};
// "withdraw", "scratchpad", "minimise", "none".
std::string_view hideMethodName(HideMethod m);

struct Capabilities {
    std::array<Missing, kCapabilityCount> missing{};  // every ability by default
    HideMethod hide = HideMethod::Withdraw;
    // Window ids stay the same from one connection to the next (a command
    // line run after another can name a window by its id).
    bool stableIds = true;

    bool can(Capability c) const { return why(c) == Missing::None; }
    Missing why(Capability c) const { return missing[static_cast<std::size_t>(c)]; }
    void lack(Capability c, Missing reason) { missing[static_cast<std::size_t>(c)] = reason; }
};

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

    // The kind of backend: "x11", "wlroots", ...
    virtual std::string backend() const { return "x11"; }
    // The window manager or compositor as it names itself ("sway"); empty
    // when it cannot be told.
    virtual std::string desktop() const { return {}; }
    virtual Capabilities capabilities() const { return {}; }

    // Keeps Tarvelo's own top-level window (of process pid, with that title)
    // above the other windows where the desktop needs more than the window's
    // own request (sway tiles an X11 window: it is made floating and sticky).
    // True once it is done or needs nothing; false while the window is not
    // there yet.
    virtual bool keepOwnWindowAbove(std::uint32_t /*pid*/, std::string_view /*title*/) {
        return true;
    }

    // A backend on a connection of its own: the descriptors to watch for its
    // events, and the reading of what came (the program's event loop calls
    // it when one is readable). None for a backend that the toolkit feeds.
    virtual std::vector<int> eventDescriptors() { return {}; }
    virtual void dispatchEvents() {}
};

}  // namespace tarvelo::platform
