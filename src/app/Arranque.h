#pragma once

// The start-up sequence. Main runs its steps in a fixed order; the program's
// entry gives the real steps, a test records them.
namespace tarvelo {

class PasosArranque {
  public:
    virtual ~PasosArranque() = default;

    // The data directory exists afterwards; false (the user told why) when
    // it cannot be made, e.g. a file stands at its path.
    virtual bool prepararDirectorio() = 0;
    // True when no other instance of the program runs.
    virtual bool esPrimeraInstancia() = 0;
    // A second start: restores the first instance's minimised main window,
    // leaves a visible one alone, or says that it runs invisible.
    virtual void atenderOtraInstancia() = 0;
    virtual void borrarPaginaPrueba() = 0;
    virtual void fijarWebBase() = 0;
    virtual void leerIni() = 0;
    // frmMenuPpal with the language list in mnu_Idioma, then TildarMenuInicial.
    virtual void cargarMenu() = 0;
    // frmSplash shown on top and painted.
    virtual void mostrarSplash() = 0;
    virtual void crearPaginaPrueba() = 0;
    // RutaNavegador; false when there is no browser.
    virtual bool obtenerNavegador() = 0;
    // No browser: menu and splash unloaded, message 114, test page removed.
    virtual void sinNavegador() = 0;
    // ClaseNavegador; a failure leaves it empty and start-up goes on.
    virtual void obtenerClaseNavegador() = 0;
    virtual void leerCfg() = 0;
    // The start-up programs' table read; with optIniExe "1" the ticked
    // programs started, then a pause of 2000 ms for each before the main
    // window shows.
    virtual void abrirExeIniciales() = 0;
    // frmPpal loaded, the splash unloaded, frmPpal shown on top.
    virtual void cargarPpal() = 0;
    // True once the program was asked to end (SIGTERM, SIGINT, SIGHUP).
    virtual bool finPedido() = 0;
    // Start-up stops for such a request: a loaded main window unloads as at
    // exit (saving what there is to save), otherwise what start-up made so
    // far goes (menu, splash, test page).
    virtual void abandonar() = 0;
};

// Exit status of a start-up that ends the process at once; the program
// otherwise goes on to wait for events.
struct ResultadoArranque {
    bool continuar = false;
    int codigoSalida = 0;
};

ResultadoArranque Main(PasosArranque& pasos);

}  // namespace tarvelo
