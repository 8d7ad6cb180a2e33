#include "app/Arranque.h"

namespace tarvelo {

// A request to end is honoured between steps; a step that waits (the
// browser's detection, the pauses of the main window's load) ends its wait early.
ResultadoArranque Main(PasosArranque& pasos) {
    auto abandonar = [&pasos] {
        pasos.abandonar();
        return ResultadoArranque{false, 0};
    };
    // The lock that marks the running instance lives in the data directory.
    if (!pasos.prepararDirectorio())
        return {false, 1};
    if (!pasos.esPrimeraInstancia()) {
        pasos.atenderOtraInstancia();
        return {false, 0};
    }
    pasos.borrarPaginaPrueba();
    pasos.fijarWebBase();
    pasos.leerIni();
    pasos.cargarMenu();
    pasos.mostrarSplash();
    pasos.crearPaginaPrueba();
    if (pasos.finPedido())
        return abandonar();
    if (!pasos.obtenerNavegador()) {
        pasos.sinNavegador();
        return {false, 1};
    }
    if (pasos.finPedido())
        return abandonar();
    pasos.obtenerClaseNavegador();
    if (pasos.finPedido())
        return abandonar();
    pasos.leerCfg();
    pasos.abrirExeIniciales();
    if (pasos.finPedido())
        return abandonar();
    pasos.cargarPpal();
    if (pasos.finPedido())
        return abandonar();
    return {true, 0};
}

}  // namespace tarvelo
