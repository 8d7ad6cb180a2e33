#include "platform/x11/X11Connection.h"

#include <xcb/xcb.h>

namespace tarvelo::platform {

X11Connection::X11Connection(const std::string& display)
    : connection_(xcb_connect(display.empty() ? nullptr : display.c_str(), &screen_)),
      displayName_(display) {}

X11Connection::~X11Connection() {
    // xcb_connect returns an error object even on failure; it must be freed too.
    if (connection_) {
        xcb_disconnect(connection_);
    }
}

bool X11Connection::ok() const {
    return connection_ && xcb_connection_has_error(connection_) == 0;
}

}  // namespace tarvelo::platform
