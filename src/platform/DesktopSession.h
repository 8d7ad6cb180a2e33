#pragma once

#include <string>
#include <string_view>
#include <vector>

// Which window system Tarvelo uses in this session: the one choice, made at
// start for the windowed program and tarvelo-cli alike.
namespace tarvelo::platform {

enum class DesktopKind {
    None,          // no display at all
    X11,           // an X11 session
    Wlroots,       // a Wayland compositor offering zwlr_foreign_toplevel_manager_v1
    Kde,           // KDE Plasma's Wayland session (KWin)
    Gnome,         // GNOME Shell's Wayland session
    OtherWayland,  // a Wayland session whose compositor offers Tarvelo nothing
};

// "none", "x11", "wlroots", "kde", "gnome", "wayland".
std::string_view desktopKindName(DesktopKind kind);

// What the choice is made from.
struct SessionFacts {
    std::string display;         // $DISPLAY
    std::string waylandDisplay;  // $WAYLAND_DISPLAY
    std::string sessionType;     // $XDG_SESSION_TYPE
    std::string currentDesktop;  // $XDG_CURRENT_DESKTOP: names separated by ":"
    std::string swaySocket;      // $SWAYSOCK
    // The interfaces the Wayland compositor offers (empty when none was reached).
    std::vector<std::string> waylandGlobals;

    // The environment's part; the globals are asked for by the Wayland side.
    static SessionFacts fromEnvironment();
    bool wayland() const;
};

// A Wayland session gets its compositor's backend: wlroots by the protocol it
// offers, KDE and GNOME by the desktop's name; a Wayland session with none of
// them, OtherWayland. Otherwise X11 when there is a display.
DesktopKind chooseDesktop(const SessionFacts& facts);

}  // namespace tarvelo::platform
