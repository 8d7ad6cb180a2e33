#pragma once

#include <memory>
#include <string>

#include "platform/WindowSystem.h"

namespace tarvelo::platform {

// The window system of a wlroots compositor (sway, labwc, wayfire, Hyprland,
// river) through zwlr_foreign_toplevel_manager_v1, on a Wayland connection of
// its own: every toplevel with its app id (as the class) and title, and the
// requests to activate, minimise, maximise, restore and close. The
// compositor may ignore some of them; what it ignores is declared in
// capabilities(). Under sway, its IPC adds what the protocol lacks: window
// ids stable for the session (the con_id), process ids, the focus order, a
// real hide (the scratchpad) and the reveal key, bound at run time while
// Tarvelo asks for it and heard through the IPC's binding events.
class WlrootsWindowSystem final : public WindowSystem {
  public:
    // Connects to $WAYLAND_DISPLAY, and to sway's IPC when swaySocket is
    // given. Nothing, with the reason in why, when the compositor cannot be
    // reached or does not offer the protocol.
    static std::unique_ptr<WlrootsWindowSystem> open(const std::string& swaySocket,
                                                     std::string& why);
    ~WlrootsWindowSystem() override;
    WlrootsWindowSystem(const WlrootsWindowSystem&) = delete;
    WlrootsWindowSystem& operator=(const WlrootsWindowSystem&) = delete;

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

    bool connectionLost() const override;
    bool keepOwnWindowAbove(std::uint32_t pid, std::string_view title) override;
    std::string backend() const override { return "wlroots"; }
    std::string desktop() const override;
    Capabilities capabilities() const override;
    std::vector<int> eventDescriptors() override;
    void dispatchEvents() override;

  private:
    struct Impl;
    explicit WlrootsWindowSystem(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d_;
};

}  // namespace tarvelo::platform
