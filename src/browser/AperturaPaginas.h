#pragma once

#include <QString>

#include <functional>
#include <string>
#include <utility>

#include "browser/ShowStateFollowUp.h"
#include "settings/Ejecucion.h"
#include "window/Dialogos.h"

class QObject;
class QWidget;

// Opening one address in the browser from the windows: the launch with the
// window-state digit, a moment for pending window messages, and the
// follow-up that gives the browser's new window its state.
namespace tarvelo {

// The new window of a launch, once the follow-up found it and gave it its state.
using AlEncontrarVentana = std::function<void(platform::WindowId)>;

// Polls the follow-up in the event loop until the new window got its state or
// the time is up; at the latest it goes with its owner.
void seguirEstadoVentana(browser::ShowStateFollowUp seguimiento, QObject* owner,
                         AlEncontrarVentana alEncontrar = {});

class AperturaPaginas {
  public:
    AperturaPaginas(const Ejecucion& run, Dialogos& dialogos) : run_(run), dialogos_(dialogos) {}
    virtual ~AperturaPaginas() = default;

    // LanzarPagina: opens the address with the digit (0 normal, 1 minimised,
    // 2 maximised). An address that would reach the browser as an option is
    // refused with a message.
    // alEncontrar learns the page's new window when it comes.
    void abrir(QWidget* parent, const QString& address, int digito,
               AlEncontrarVentana alEncontrar = {});

    // The pause after each of several pages opened in a row, in milliseconds.
    int pausaMs() const { return pausaMs_; }
    void setPausaMs(int ms) { pausaMs_ = ms; }

  protected:
    // Starts the browser on an accepted address, through the run's shell and
    // window system.
    virtual void lanzar(const std::string& direccion, int digito);

    // What the launch under way tells of its window (see abrir).
    AlEncontrarVentana tomarAlEncontrar() { return std::exchange(alEncontrar_, {}); }

  private:
    const Ejecucion& run_;
    Dialogos& dialogos_;
    int pausaMs_ = 2000;
    AlEncontrarVentana alEncontrar_;
};

}  // namespace tarvelo
