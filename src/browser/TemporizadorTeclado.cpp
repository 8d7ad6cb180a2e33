#include "browser/TemporizadorTeclado.h"

#include <chrono>
#include <ctime>
#include <utility>

namespace tarvelo::browser {

TemporizadorTeclado::TemporizadorTeclado(platform::WindowSystem& windows, Acciones acciones)
    : windows_(windows), acciones_(std::move(acciones)) {}

void TemporizadorTeclado::tick(float t) {
    using platform::Key;
    static constexpr Key kRevelar[] = {Key::Control, Key::Shift, Key::X};
    // Either the keys are held at this tick, or a press came through the grab
    // since the last one; the grabbed press is taken in any case.
    const bool tecla = windows_.takeRevealKeyPress();
    if (windows_.keysDown(kRevelar) || tecla) {
        if (acciones_.mostrarTodo)
            acciones_.mostrarTodo();
    }

    // After midnight the stored times lie ahead of t.
    if (sngUltimaVigilancia_ > t)
        sngUltimaVigilancia_ = 0;
    if (t - sngUltimaVigilancia_ > PAUSA_VIGILANCIA) {
        if (acciones_.vigilarPuntero)
            acciones_.vigilarPuntero();
        sngUltimaVigilancia_ = t;
    }

    if (t < sngUltimaActualizacion_)
        sngUltimaActualizacion_ = 0;
    // The first tick rebuilds at once, also in the first seconds of the day.
    if (primerTick_ || t - sngUltimaActualizacion_ > PAUSA_ACTUALIZACION) {
        primerTick_ = false;
        if (acciones_.actualizarResultados)
            acciones_.actualizarResultados();
        sngUltimaActualizacion_ = t;
    }
}

float TemporizadorTeclado::segundosDesdeMedianoche() {
    using namespace std::chrono;
    const auto ahora = system_clock::now();
    const std::time_t tt = system_clock::to_time_t(ahora);
    std::tm local{};
    localtime_r(&tt, &local);
    const auto ms = duration_cast<milliseconds>(ahora.time_since_epoch()).count() % 1000;
    return static_cast<float>(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec) +
           static_cast<float>(ms) / 1000.0f;
}

}  // namespace tarvelo::browser
