/*
 * Decides which window-system backend to use from environment variables and from the Wayland
 * globals the compositor offers. fromEnvironment fills everything except waylandGlobals, which the
 * caller must add before chooseDesktop if the wlroots check is to succeed. chooseDesktop then
 * tests the protocol first, then the desktop names, and falls back to the presence of an X
 * display.
 */
#include "platform/DesktopSession.h"

#include <algorithm>
#include <cstdlib>

#include "common/Text.h"

namespace tarvelo::platform {

namespace {

std::string variable(const char* name) {
    const char* v = std::getenv(name);
    // An unset variable and an empty one both give "".
    return v ? v : "";
}

bool offers(const SessionFacts& facts, std::string_view global) {
    return std::find(facts.waylandGlobals.begin(), facts.waylandGlobals.end(), global) !=
           facts.waylandGlobals.end();
}

// XDG_CURRENT_DESKTOP lists names such as "KDE" or "ubuntu:GNOME".
bool desktopNamed(const SessionFacts& facts, std::string_view name) {
    // Each ":"-separated name is compared with letter case ignored: for "ubuntu:GNOME", "ubuntu"
    // fails and "GNOME" matches.
    std::string_view rest = facts.currentDesktop;
    while (!rest.empty()) {
        const auto colon = rest.find(':');
        if (text::equalsNoCase(rest.substr(0, colon), name))
            return true;
        // Once no colon is left, the last name has been checked and the loop ends.
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    }
    return false;
}

}  // namespace

std::string_view desktopKindName(DesktopKind kind) {
    switch (kind) {
        case DesktopKind::None:
            return "none";
        case DesktopKind::X11:
            return "x11";
        case DesktopKind::Wlroots:
            return "wlroots";
        case DesktopKind::Kde:
            return "kde";
        case DesktopKind::Gnome:
            return "gnome";
        case DesktopKind::OtherWayland:
            return "wayland";
    }
    return "";
}

SessionFacts SessionFacts::fromEnvironment() {
    SessionFacts f;
    f.display = variable("DISPLAY");
    f.waylandDisplay = variable("WAYLAND_DISPLAY");
    f.sessionType = variable("XDG_SESSION_TYPE");
    f.currentDesktop = variable("XDG_CURRENT_DESKTOP");
    f.swaySocket = variable("SWAYSOCK");
    return f;
}

bool SessionFacts::wayland() const {
    // Either WAYLAND_DISPLAY being set or XDG_SESSION_TYPE being exactly "wayland" is enough.
    return !waylandDisplay.empty() || sessionType == "wayland";
}

DesktopKind chooseDesktop(const SessionFacts& facts) {
    if (facts.wayland()) {
        // The protocol is checked before the names, so a compositor offering it is treated as
        // wlroots even when XDG_CURRENT_DESKTOP says KDE.
        if (offers(facts, "zwlr_foreign_toplevel_manager_v1"))
            return DesktopKind::Wlroots;
        if (desktopNamed(facts, "KDE"))
            return DesktopKind::Kde;
        if (desktopNamed(facts, "GNOME"))
            return DesktopKind::Gnome;
        return DesktopKind::OtherWayland;
    }
    // Outside Wayland, only DISPLAY decides: empty means no display at all.
    return facts.display.empty() ? DesktopKind::None : DesktopKind::X11;
}

}  // namespace tarvelo::platform
