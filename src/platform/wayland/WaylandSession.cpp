/*
 * Finds out what kind of Wayland session this is and opens the matching window system.
 * gatherSessionFacts adds, to the facts taken from the environment, the interface name of every
 * global the compositor announces; these come from a short-lived connection that is closed again
 * at once. openCompositorWindowSystem turns a desktop kind either into a WlrootsWindowSystem or
 * into nothing, with the reason in why.
 */
#include "platform/wayland/WaylandSession.h"

#include <wayland-client.h>

#include "platform/wayland/WlrootsWindowSystem.h"

namespace tarvelo::platform {

namespace {

void onGlobal(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
    // Only the interface name is kept; nothing is bound, and the global's name and version are
    // ignored. Each announcement adds one entry.
    static_cast<std::vector<std::string>*>(data)->emplace_back(interface);
}
void onGlobalRemove(void*, wl_registry*, std::uint32_t) {}
constexpr wl_registry_listener kListener = {onGlobal, onGlobalRemove};

std::vector<std::string> compositorGlobals() {
    std::vector<std::string> globals;
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kListener, &globals);
    // A single round trip is enough: the compositor sends the existing globals in answer to
    // get_registry before the sync completes.
    wl_display_roundtrip(display);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return globals;
}

}  // namespace

SessionFacts gatherSessionFacts() {
    SessionFacts facts = SessionFacts::fromEnvironment();
    // Asked only when a Wayland display is named; otherwise waylandGlobals keeps what
    // fromEnvironment gave it.
    if (!facts.waylandDisplay.empty())
        facts.waylandGlobals = compositorGlobals();
    return facts;
}

std::unique_ptr<WindowSystem> openCompositorWindowSystem(DesktopKind kind,
                                                         const SessionFacts& facts,
                                                         std::string& why) {
    switch (kind) {
        case DesktopKind::Wlroots:
            // wlroots compositors are the only kind given a window system; when it fails, open
            // fills in why itself.
            return WlrootsWindowSystem::open(facts.swaySocket, why);
        case DesktopKind::Kde:
            why = "KDE Plasma's window management is not supported by this Tarvelo";
            return nullptr;
        case DesktopKind::Gnome:
            why = "GNOME Shell's windows are not reachable by this Tarvelo";
            return nullptr;
        case DesktopKind::OtherWayland:
            why =
                "this Wayland compositor offers no way to list or command other programs' "
                "windows";
            return nullptr;
        case DesktopKind::X11:
        case DesktopKind::None:
            break;
    }
    // X11 and None end up here.
    why = "this is no Wayland session";
    return nullptr;
}

}  // namespace tarvelo::platform
