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
    PosVentanas posVentanas{};       // PosVentanas
    std::string strWebBase;          // base address of the maker's web site
    std::string rutaNavegador;       // RutaNavegador
    std::string claseNavegador;      // ClaseNavegador
    settings::Opciones dicOpciones;  // the options of Cfg.mwl
    // The other programs' windows: the session's own window system (X11, or
    // the Wayland compositor's); none without one.
    platform::WindowSystem* windowSystem = nullptr;
    // Tarvelo's own windows, an X11 client also under Xwayland (kept on top,
    // found by a second start); none when Qt does not run on X11.
    platform::WindowSystem* ventanasPropias = nullptr;
    platform::Shell* shell = nullptr;
};

}  // namespace tarvelo
