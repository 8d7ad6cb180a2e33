#pragma once

#include <QString>

#include <functional>

class QWidget;

// Opening one address in the browser from the windows: the launch with the
// window-state digit, a moment for pending window messages, and the
// follow-up that gives the browser's new window its state.
namespace tarvelo {

class AperturaPaginas {
  public:
    // LanzarPagina: opens the address with the digit (0 normal, 1 minimised,
    // 2 maximised). An address that would reach the browser as an option is
    // refused with a message.
    static void abrir(QWidget* parent, const QString& address, int digito);

    // Test hook: every launch goes to this function instead of the browser.
    using Lanzador = std::function<void(const QString& address, int digito)>;
    static void setLanzador(Lanzador lanzador);
};

}  // namespace tarvelo
