#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// sway's own view of its windows, read with swaymsg (never through Tarvelo's
// code), for the tests that check what Tarvelo lists and commands.
namespace tarvelo::test {

struct SwayWindow {
    std::uint32_t id = 0;  // con_id
    std::string appId;     // app_id, or the X11 class under Xwayland
    std::string title;
    std::uint32_t pid = 0;
    std::string workspace;  // "__i3_scratch" in the scratchpad
    bool floating = false;
    bool sticky = false;
    bool focused = false;

    bool hidden() const { return workspace == "__i3_scratch"; }
};

// Every client window of sway's tree; nothing when swaymsg fails.
std::vector<SwayWindow> swayWindows();
std::optional<SwayWindow> swayWindow(std::uint32_t id);

}  // namespace tarvelo::test
