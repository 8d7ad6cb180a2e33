#pragma once

#include <functional>

#include "platform/WindowSystem.h"

// What the main window's 200 ms timer tmrTeclado does on each tick, in order:
// the reveal hot key, the pointer check (more than 0.4 s apart) and the
// rebuild of the browser-window list (more than 5 s apart). The time is given
// by the caller, so the tick can be driven by hand.
namespace tarvelo::browser {

class TemporizadorTeclado {
  public:
    static constexpr int INTERVALO_MS = 200;
    static constexpr float PAUSA_VIGILANCIA = 0.4f;
    static constexpr float PAUSA_ACTUALIZACION = 5.0f;

    struct Acciones {
        std::function<void()> mostrarTodo;
        std::function<void()> vigilarPuntero;
        std::function<void()> actualizarResultados;
    };

    TemporizadorTeclado(platform::WindowSystem& windows, Acciones acciones);

    // One tick at t seconds since local midnight.
    void tick(float t);

    float sngUltimaVigilancia() const { return sngUltimaVigilancia_; }
    float sngUltimaActualizacion() const { return sngUltimaActualizacion_; }

    // Seconds since local midnight now, to the millisecond.
    static float segundosDesdeMedianoche();

  private:
    platform::WindowSystem& windows_;
    Acciones acciones_;
    float sngUltimaVigilancia_ = 0;
    float sngUltimaActualizacion_ = 0;
    bool primerTick_ = true;
};

}  // namespace tarvelo::browser
