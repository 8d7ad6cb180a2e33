#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>

#include "platform/x11/X11WindowSystem.h"

namespace tarvelo {

// Hands the X events of Qt's connection to the backend (the grabbed reveal
// key); Qt still handles every event itself.
class FiltroX11 : public QAbstractNativeEventFilter {
  public:
    explicit FiltroX11(platform::X11WindowSystem& ws) : ws_(ws) {}
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type == "xcb_generic_event_t")
            ws_.handleEvent(message);
        return false;
    }

  private:
    platform::X11WindowSystem& ws_;
};

}  // namespace tarvelo
