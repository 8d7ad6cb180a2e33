/*
 * Gives the single Aplicacion, built on the first call to app().
 */
#include "app/Aplicacion.h"

namespace tarvelo {

Aplicacion& app() {
    static Aplicacion instance;
    return instance;
}

}  // namespace tarvelo
