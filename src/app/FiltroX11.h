#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>
#include <QGuiApplication>

#include <memory>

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

// The X11 backend on Qt's own connection, fed by the filter above while it
// lives; none when Qt does not run on X11.
class VentanasX11DeQt {
  public:
    explicit VentanasX11DeQt(int screen) {
        if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) {
            ws_ = std::make_unique<platform::X11WindowSystem>(x11->connection(), screen);
            filtro_ = std::make_unique<FiltroX11>(*ws_);
            qApp->installNativeEventFilter(filtro_.get());
        }
    }
    ~VentanasX11DeQt() {
        if (filtro_)
            qApp->removeNativeEventFilter(filtro_.get());
    }
    VentanasX11DeQt(const VentanasX11DeQt&) = delete;
    VentanasX11DeQt& operator=(const VentanasX11DeQt&) = delete;

    platform::X11WindowSystem* get() const { return ws_.get(); }

  private:
    std::unique_ptr<platform::X11WindowSystem> ws_;
    std::unique_ptr<FiltroX11> filtro_;
};

}  // namespace tarvelo
