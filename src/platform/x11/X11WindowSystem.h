#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/WindowSystem.h"

struct xcb_connection_t;

namespace tarvelo::platform {

// The window system on X11 with an EWMH window manager, over a given xcb
// connection (Qt's in the application, one of its own elsewhere); the
// connection must outlive this object. Properties of many windows are asked
// for in one batch and the replies collected afterwards, so a listing costs
// two round trips whatever the number of windows.
class X11WindowSystem final : public WindowSystem {
  public:
    // displayName names the same server for a helper connection of our own
    // (fresh timestamps); empty means $DISPLAY.
    X11WindowSystem(xcb_connection_t* connection, int screen, const std::string& displayName = {});
    ~X11WindowSystem() override;
    X11WindowSystem(const X11WindowSystem&) = delete;
    X11WindowSystem& operator=(const X11WindowSystem&) = delete;

    // The windows this backend withdraws are kept in file for the desktop
    // session: read now (those still there, still withdrawn and of the same
    // program are hidden windows again, WindowInfo::heldHidden), and, when
    // writable, written again whenever that changes. Without a call nothing
    // is kept.
    void keepHiddenWindowsIn(const std::filesystem::path& file, bool writable);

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
    // The EWMH window manager's name ("Openbox"); empty without one.
    std::string desktop() const override;

    // Gives the backend one event read from the connection (an
    // xcb_generic_event_t*): records a press of the grabbed reveal key and
    // follows keyboard-mapping changes. The application calls it from its
    // native event filter. Returns true when the event was the reveal key.
    bool handleEvent(const void* xcbGenericEvent);
    // For a connection this process owns alone: reads every event waiting and
    // hands each to handleEvent. Never call it on a toolkit's connection.
    void processPendingEvents();

    // The replies waited for, and the separate waits (round trips), of the
    // last listing; for the benchmark.
    int lastListingReplies() const;
    int lastListingRoundTrips() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace tarvelo::platform
