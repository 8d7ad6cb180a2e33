/*
 * Keeps a browser's window class in a small cache file of three "key=value" lines, tied to the
 * executable's path and last-write time. rutaClaseGuardada names the file per kind of desktop,
 * guardarClase writes the three lines, and leerClaseGuardada gives the class back only while path
 * and time still match the executable on disk, so an updated browser yields nothing and must be
 * learnt again.
 */
#include "browser/ClaseGuardada.h"

#include <cstdlib>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace tarvelo::browser {
namespace {

constexpr std::string_view kEjecutable = "executable=";
constexpr std::string_view kModificado = "modified=";
constexpr std::string_view kClase = "class=";
// A file larger than this is no file of ours.
constexpr std::size_t kTamanoMaximo = 16 * 1024;

// The executable's modification time, in the file clock's ticks.
std::optional<long long> modificado(const std::string& ruta) {
    std::error_code ec;
    // The error_code overload turns a missing or unreadable executable into nothing instead of an
    // exception.
    const auto t = fs::last_write_time(ruta, ec);
    if (ec)
        return std::nullopt;
    // The raw tick count is only ever compared, as its decimal string, with a later reading, so
    // the clock's epoch does not matter.
    return static_cast<long long>(t.time_since_epoch().count());
}

bool cabeEnUnaLinea(std::string_view s) {
    if (s.empty())
        return false;
    // Rejects empty text and each control byte below 0x20 or equal to 0x7f, so no value can break
    // the file's one-line-per-key layout; bytes from 0x80 up pass, which keeps UTF-8 names.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

}  // namespace

fs::path rutaClaseGuardada(std::string_view tipoEscritorio) {
    // "x11" gives "browser-class"; "wlroots" gives "browser-class-wlroots".
    const std::string nombre =
        tipoEscritorio == "x11" ? "browser-class" : "browser-class-" + std::string(tipoEscritorio);
    const char* xdg = std::getenv("XDG_CACHE_HOME");
    // A relative XDG_CACHE_HOME is passed over in favour of HOME.
    if (xdg && *xdg == '/')
        return fs::path(xdg) / "tarvelo" / nombre;
    const char* home = std::getenv("HOME");
    if (home && *home == '/')
        return fs::path(home) / ".cache" / "tarvelo" / nombre;
    return {};
}

std::optional<std::string> leerClaseGuardada(const fs::path& file, const std::string& ruta) {
    if (file.empty())
        return std::nullopt;
    const auto bytes = readRegularFile(file, kTamanoMaximo).bytes;
    const auto ahora = modificado(ruta);
    if (!bytes || !ahora)
        return std::nullopt;
    std::optional<std::string> ejecutable, marca, clase;
    std::string_view rest = *bytes;
    // Keys may come in any order and a repeated key keeps its last value; a final line without
    // '\n' or any line with another key makes the whole file count as damaged.
    while (!rest.empty()) {
        const auto end = rest.find('\n');
        if (end == std::string_view::npos)
            return std::nullopt;  // cut short
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        auto take = [&](std::string_view key, std::optional<std::string>& into) {
            if (line.substr(0, key.size()) != key)
                return false;
            into = std::string(line.substr(key.size()));
            return true;
        };
        if (!take(kEjecutable, ejecutable) && !take(kModificado, marca) && !take(kClase, clase))
            return std::nullopt;
    }
    // The class is checked again on reading, since the file could have been edited by hand.
    if (!ejecutable || !marca || !clase || *ejecutable != ruta ||
        *marca != std::to_string(*ahora) || !cabeEnUnaLinea(*clase))
        return std::nullopt;
    return clase;
}

SaveResult guardarClase(const fs::path& file, const std::string& ruta, const std::string& clase) {
    if (file.empty())
        return {false, "There is no cache directory (neither XDG_CACHE_HOME nor HOME is set)."};
    // The same checks the reader makes, so a file written here always parses back.
    if (!cabeEnUnaLinea(ruta) || !cabeEnUnaLinea(clase))
        return {false, "The browser's path or class holds a line break."};
    const auto marca = modificado(ruta);
    if (!marca)
        return {false, "Cannot examine " + ruta + "."};
    std::error_code ec;
    // Already existing directories raise no error here.
    fs::create_directories(file.parent_path(), ec);
    if (ec)
        return {false, "Cannot create " + file.parent_path().string() + ": " + ec.message()};
    return saveFileAtomically(file, std::string(kEjecutable) + ruta + "\n" +
                                        std::string(kModificado) + std::to_string(*marca) + "\n" +
                                        std::string(kClase) + clase + "\n");
}

}  // namespace tarvelo::browser
