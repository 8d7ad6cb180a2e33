#pragma once

#include <filesystem>
#include <string>

#include "settings/Layout.h"
#include "settings/Opciones.h"

namespace tarvelo::platform {
class WindowSystem;
class Shell;
}  // namespace tarvelo::platform

namespace tarvelo {

// The state of one run of the windowed program: made by the program's entry
// during start-up and handed to every window and service that reads it.
struct Ejecucion {
    std::filesystem::path dataDir;                   // the application directory
    std::string idiomaActual;                        // IdiomaActual
    PosVentanas posVentanas{};                       // PosVentanas
    std::string strWebBase;                          // base address of the maker's web site
    std::string rutaNavegador;                       // RutaNavegador
    std::string claseNavegador;                      // ClaseNavegador
    settings::Opciones dicOpciones;                  // the options of Cfg.mwl
    bool flgCambioIdioma = false;                    // set by the first language switch
    platform::WindowSystem* windowSystem = nullptr;  // none without an X connection
    platform::Shell* shell = nullptr;
};

}  // namespace tarvelo
