#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "settings/Opciones.h"

// Process-wide state of the windowed program, set during start-up and living
// for the whole run. Standard C++ so that core logic may take pieces of it.
namespace tarvelo::platform {
class WindowSystem;
class Shell;
}  // namespace tarvelo::platform

namespace tarvelo {

// Top and left, in twips, of the five windows that remember their place.
struct PosVentana {
    int top = 0;
    int left = 0;
};
enum PosVentanaIndex : int {
    POS_PPAL = 0,
    POS_DETALLES = 1,
    POS_EXE = 2,
    POS_CONFIG = 3,
    POS_BUSCAR = 4
};

struct Aplicacion {
    std::filesystem::path dataDir;                   // the application directory
    std::string idiomaActual;                        // IdiomaActual
    std::array<PosVentana, 5> posVentanas{};         // PosVentanas
    std::string strWebBase;                          // base address of the maker's web site
    std::string rutaNavegador;                       // RutaNavegador
    std::string claseNavegador;                      // ClaseNavegador
    settings::Opciones dicOpciones;                  // the options of Cfg.mwl
    bool flgCambioIdioma = false;                    // set by the first language switch
    platform::WindowSystem* windowSystem = nullptr;  // owned by the program's entry
    platform::Shell* shell = nullptr;
};

// The one instance, created by the program's entry before any window.
Aplicacion& app();

}  // namespace tarvelo
