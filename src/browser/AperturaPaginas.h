#pragma once

#include <QString>

#include <string>

#include "browser/ShowStateFollowUp.h"
#include "settings/Ejecucion.h"
#include "window/Dialogos.h"

class QObject;
class QWidget;

// Opening one address in the browser from the windows: the launch with the
// window-state digit, a moment for pending window messages, and the
// follow-up that gives the browser's new window its state.
namespace tarvelo {

// Polls the follow-up in the event loop until the new window got its state or
// the time is up; at the latest it goes with its owner.
void seguirEstadoVentana(browser::ShowStateFollowUp seguimiento, QObject* owner);

class AperturaPaginas {
  public:
    AperturaPaginas(const Ejecucion& run, Dialogos& dialogos) : run_(run), dialogos_(dialogos) {}
    virtual ~AperturaPaginas() = default;

    // LanzarPagina: opens the address with the digit (0 normal, 1 minimised,
    // 2 maximised). An address that would reach the browser as an option is
    // refused with a message.
    void abrir(QWidget* parent, const QString& address, int digito);

    // The pause after each of several pages opened in a row, in milliseconds.
    int pausaMs() const { return pausaMs_; }
    void setPausaMs(int ms) { pausaMs_ = ms; }

  protected:
    // Starts the browser on an accepted address, through the run's shell and
    // window system.
    virtual void lanzar(const std::string& direccion, int digito);

  private:
    const Ejecucion& run_;
    Dialogos& dialogos_;
    int pausaMs_ = 2000;
};

}  // namespace tarvelo
