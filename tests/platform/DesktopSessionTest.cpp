/*
 * Checks that chooseDesktop picks the desktop kind from session facts alone, one table row per
 * session shape.
 */
#include "platform/DesktopSession.h"

#include <gtest/gtest.h>

namespace tarvelo::platform {
namespace {

// A Wlroots result comes from the foreign-toplevel protocol in the list, even when no session type
// is given (labwc). KDE and GNOME are picked by the desktop name, and GNOME is also found as one
// entry of a colon-separated list, but never as a substring of a longer name. Any other Wayland
// session, with or without a socket, is OtherWayland.
TEST(DesktopSessionTest, ChoosesTheSessionsOwnWindowSystem) {
    const std::vector<std::string> wlr = {"wl_seat", "zwlr_foreign_toplevel_manager_v1"};
    const std::vector<std::string> plain = {"wl_seat", "xdg_wm_base"};
    const struct {
        const char* what;
        SessionFacts facts;
        DesktopKind kind;
    } cases[] = {
        {"nothing", {}, DesktopKind::None},
        {"X11", {":0", "", "x11", "", "", {}}, DesktopKind::X11},
        // Xwayland's display does not make a Wayland session an X11 one.
        {"sway",
         {":0", "wayland-1", "wayland", "sway", "/run/sway.sock", wlr},
         DesktopKind::Wlroots},
        {"labwc", {"", "wayland-0", "", "wlroots", "", wlr}, DesktopKind::Wlroots},
        {"KDE", {":1", "wayland-0", "wayland", "KDE", "", plain}, DesktopKind::Kde},
        {"GNOME in a list",
         {":0", "wayland-0", "wayland", "ubuntu:GNOME", "", plain},
         DesktopKind::Gnome},
        {"no protocol",
         {":0", "wayland-0", "wayland", "weston", "", plain},
         DesktopKind::OtherWayland},
        {"Wayland session, no socket",
         {":0", "", "wayland", "", "", {}},
         DesktopKind::OtherWayland},
        {"name is no substring",
         {":0", "wayland-0", "", "NOTGNOMEISH", "", plain},
         DesktopKind::OtherWayland},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseDesktop(c.facts), c.kind) << c.what;
}

}  // namespace
}  // namespace tarvelo::platform
