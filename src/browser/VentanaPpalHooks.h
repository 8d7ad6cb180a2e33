#pragma once

#include <cstdint>
#include <vector>

// What the browser-window tracker and its commands need from the main window
// frmPpal. The windowed program implements it over its widgets; the tests
// over a recorder.
namespace tarvelo::browser {

class VentanaPpalHooks {
  public:
    virtual ~VentanaPpalHooks() = default;

    virtual bool visible() = 0;
    virtual void traerAlFrente() = 0;
    // Shows or hides the dialogs and pop-ups owned by the main window.
    virtual void mostrarPopupsPropios(bool show) = 0;
    // Message 1 with the number of hidden browser windows acted on; returns
    // when the user has closed it.
    virtual void avisarOcultas(int cuenta) = 0;
    // Writes the task tree when it has unsaved changes, and clears the flag.
    virtual void guardarArbolSiSucio() = 0;
    // Hides every window of the application, the main window included.
    virtual void ocultarAplicacion() = 0;
    // Shows every window of the application but the hidden menu holder.
    virtual void mostrarAplicacion() = 0;
    // Process ids of the running start-up programs.
    virtual std::vector<std::uint32_t> procesosDeInicio() = 0;
};

}  // namespace tarvelo::browser
