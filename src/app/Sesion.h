#pragma once

#include <QString>
#include <QtGlobal>

namespace tarvelo {

// A Wayland session: Tarvelo runs there as an X11 client and reaches only the
// X11 windows, so browser windows of the session cannot be listed.
inline bool esSesionWayland() {
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QStringLiteral("wayland") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace tarvelo
