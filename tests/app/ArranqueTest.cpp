// The start-up sequence: the order of its steps and where it ends early.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Arranque.h"

namespace tarvelo {
namespace {

// A PasosArranque that records each step Main calls, by name, in hechos. The three steps that ask
// something answer from the flags directorio, primera and navegador. finPedido reports a request
// to end once the step named in finDurante has run.
struct PasosGrabados : PasosArranque {
    std::vector<std::string> hechos;
    // All three default to true, which gives the full start-up; each EndsEarly case turns one of
    // them false.
    bool directorio = true, primera = true, navegador = true;
    // The step during which the request to end arrives; none when empty.
    std::string finDurante;
    bool fin = false;

    // The comma operator records the step first and then returns the flag, so a failing step still
    // shows in hechos.
    bool prepararDirectorio() override { return paso("directorio"), directorio; }
    bool esPrimeraInstancia() override { return paso("instancia"), primera; }
    void atenderOtraInstancia() override { paso("otraInstancia"); }
    void borrarPaginaPrueba() override { paso("borrarPrueba"); }
    void fijarWebBase() override { paso("webBase"); }
    void leerIni() override { paso("leerIni"); }
    void cargarMenu() override { paso("menu"); }
    void mostrarSplash() override { paso("splash"); }
    void crearPaginaPrueba() override { paso("crearPrueba"); }
    bool obtenerNavegador() override { return paso("navegador"), navegador; }
    void sinNavegador() override { paso("sinNavegador"); }
    void obtenerClaseNavegador() override { paso("clase"); }
    void leerCfg() override { paso("leerCfg"); }
    void abrirExeIniciales() override { paso("exeIniciales"); }
    void cargarPpal() override { paso("ppal"); }
    // Not recorded: hechos lists the steps only, never how often Main asks whether to end.
    bool finPedido() override { return fin; }
    void abandonar() override { paso("abandonar"); }

    // Records the step, then raises fin if this is the step named in finDurante. fin stays true
    // afterwards, so every later finPedido sees it. An empty finDurante matches no step.
    void paso(const char* nombre) {
        hechos.emplace_back(nombre);
        if (finDurante == nombre)
            fin = true;
    }
};

using Pasos = std::vector<std::string>;

// With every flag true and no request to end, none of otraInstancia, sinNavegador or abandonar
// runs, and continuar is true. codigoSalida is not checked here.
TEST(Arranque, RunsEveryStepInOrderAndGoesOnToTheEventLoop) {
    PasosGrabados p;
    const ResultadoArranque r = Main(p);
    EXPECT_TRUE(r.continuar);
    EXPECT_EQ(p.hechos, (Pasos{"directorio", "instancia", "borrarPrueba", "webBase", "leerIni",
                               "menu", "splash", "crearPrueba", "navegador", "clase", "leerCfg",
                               "exeIniciales", "ppal"}));
}

TEST(Arranque, EndsEarly) {
    struct Caso {
        const char* nombre;
        bool directorio, primera, navegador;
        Pasos hechos;
        int codigo;
    };
    // Each case makes one asking step fail, and start-up stops right after that step's handler.
    // For example, primera false gives directorio, instancia, otraInstancia and exit code 0. An
    // unusable folder and a missing browser both give 1.
    const Caso casos[] = {
        {"data folder unusable", false, true, true, {"directorio"}, 1},
        {"second instance", true, false, true, {"directorio", "instancia", "otraInstancia"}, 0},
        {"no browser",
         true,
         true,
         false,
         {"directorio", "instancia", "borrarPrueba", "webBase", "leerIni", "menu", "splash",
          "crearPrueba", "navegador", "sinNavegador"},
         1},
    };
    for (const Caso& c : casos) {
        // A fresh recorder for each case, so hechos and the flags never carry over from one case
        // to the next.
        PasosGrabados p;
        p.directorio = c.directorio;
        p.primera = c.primera;
        p.navegador = c.navegador;
        const ResultadoArranque r = Main(p);
        EXPECT_FALSE(r.continuar) << c.nombre;
        EXPECT_EQ(r.codigoSalida, c.codigo) << c.nombre;
        EXPECT_EQ(p.hechos, c.hechos) << c.nombre;
    }
}

// A request to end (SIGTERM) during a step stops start-up after that step:
// the program ends instead of coming up.
TEST(Arranque, EndsWhenAskedToDuringAStep) {
    // Each expected list shows where Main checks for the request. A request during splash still
    // lets crearPrueba run before abandonar. A request during clase, exeIniciales or ppal goes
    // straight to abandonar.
    const std::pair<const char*, Pasos> casos[] = {
        {"splash",
         {"directorio", "instancia", "borrarPrueba", "webBase", "leerIni", "menu", "splash",
          "crearPrueba", "abandonar"}},
        {"clase",
         {"directorio", "instancia", "borrarPrueba", "webBase", "leerIni", "menu", "splash",
          "crearPrueba", "navegador", "clase", "abandonar"}},
        {"exeIniciales",
         {"directorio", "instancia", "borrarPrueba", "webBase", "leerIni", "menu", "splash",
          "crearPrueba", "navegador", "clase", "leerCfg", "exeIniciales", "abandonar"}},
        {"ppal",
         {"directorio", "instancia", "borrarPrueba", "webBase", "leerIni", "menu", "splash",
          "crearPrueba", "navegador", "clase", "leerCfg", "exeIniciales", "ppal", "abandonar"}},
    };
    for (const auto& [durante, hechos] : casos) {
        PasosGrabados p;
        p.finDurante = durante;
        const ResultadoArranque r = Main(p);
        EXPECT_FALSE(r.continuar) << durante;
        // Ending on request is not a failure: the exit code is 0 in every case.
        EXPECT_EQ(r.codigoSalida, 0) << durante;
        EXPECT_EQ(p.hechos, hechos) << durante;
    }
}

}  // namespace
}  // namespace tarvelo
