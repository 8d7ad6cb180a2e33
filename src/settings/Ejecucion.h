#pragma once

#include <filesystem>
#include <string>

#include "lang/Idioma.h"
#include "settings/Layout.h"
#include "settings/Opciones.h"

namespace tarvelo::platform {
class WindowSystem;
class Shell;
}  // namespace tarvelo::platform

namespace tarvelo {

// The state of one run of the windowed program: made by the program's entry
// during start-up and handed to every window and service that reads it.
// Its language part (the data directory, IdiomaActual, the switch) is what the
// language files need.
struct Ejecucion : Idioma {
    PosVentanas posVentanas{};                       // PosVentanas
    std::string strWebBase;                          // base address of the maker's web site
    std::string rutaNavegador;                       // RutaNavegador
    std::string claseNavegador;                      // ClaseNavegador
    settings::Opciones dicOpciones;                  // the options of Cfg.mwl
    platform::WindowSystem* windowSystem = nullptr;  // none without an X connection
    platform::Shell* shell = nullptr;
};

}  // namespace tarvelo
