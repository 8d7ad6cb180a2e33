/*
 * A local event loop, quit by a timer after ms milliseconds, leaves user input queued meanwhile.
 */
#include "window/Espera.h"

#include <QEventLoop>
#include <QTimer>

namespace tarvelo {

void EsperarSinEntrada(int ms) {
    QEventLoop espera;
    QTimer::singleShot(ms, &espera, &QEventLoop::quit);
    espera.exec(QEventLoop::ExcludeUserInputEvents);
}

}  // namespace tarvelo
