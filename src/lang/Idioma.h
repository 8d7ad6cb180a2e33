#pragma once

#include <filesystem>
#include <string>

namespace tarvelo {

// The language a run speaks: where its language files are, which one is
// current, and whether the user has switched it during the run.
struct Idioma {
    std::filesystem::path dataDir;  // the application directory
    std::string idiomaActual;       // IdiomaActual
    bool flgCambioIdioma = false;   // set by the first language switch
};

}  // namespace tarvelo
