#include "app/Arranque.h"

namespace tarvelo {

ResultadoArranque Main(PasosArranque& pasos) {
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
    if (!pasos.obtenerNavegador()) {
        pasos.sinNavegador();
        return {false, 1};
    }
    pasos.obtenerClaseNavegador();
    pasos.leerCfg();
    pasos.abrirExeIniciales();
    pasos.cargarPpal();
    return {true, 0};
}

}  // namespace tarvelo
