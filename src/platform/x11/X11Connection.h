#pragma once

#include <string>

struct xcb_connection_t;

namespace tarvelo::platform {

// Owns an xcb connection of its own (tools and tests; the application uses
// Qt's). Closed when the owner goes.
class X11Connection {
  public:
    // Connects to the display named, or to $DISPLAY when empty.
    explicit X11Connection(const std::string& display = {});
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    // False when the connection could not be made or has broken since.
    bool ok() const;
    xcb_connection_t* get() const { return connection_; }
    int screen() const { return screen_; }
    // The name it was opened with; empty for $DISPLAY.
    const std::string& displayName() const { return displayName_; }

  private:
    xcb_connection_t* connection_ = nullptr;
    int screen_ = 0;
    std::string displayName_;
};

}  // namespace tarvelo::platform
