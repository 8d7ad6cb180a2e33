#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/SafeFile.h"

// The class of a browser's windows, remembered once learnt so that the command
// line does not show the browser its test page at every call. It stands for
// one executable as it was: its path and its modification time; a browser
// changed or updated since is learnt again.
namespace tarvelo::browser {

// $XDG_CACHE_HOME/tarvelo/browser-class (an absolute $XDG_CACHE_HOME), else
// ~/.cache/tarvelo/browser-class; empty when neither can be told. A browser's
// windows are named by the desktop (an X11 class, a Wayland app id), so each
// kind of desktop but X11 has a file of its own: browser-class-wlroots, ...
std::filesystem::path rutaClaseGuardada(std::string_view tipoEscritorio = "x11");

// The class remembered in file for the executable ruta as it is now; nothing
// when the file is missing, damaged, or stands for another executable or
// another modification time.
std::optional<std::string> leerClaseGuardada(const std::filesystem::path& file,
                                             const std::string& ruta);

// Remembers clase for the executable ruta as it is now, through a fresh
// temporary file. Not ok when the executable cannot be examined, a name cannot be kept
// on one line, or the file cannot be written.
SaveResult guardarClase(const std::filesystem::path& file, const std::string& ruta,
                        const std::string& clase);

}  // namespace tarvelo::browser
