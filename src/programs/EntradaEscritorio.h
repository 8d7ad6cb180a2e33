#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Desktop entries (".desktop" files) as start-up programs: the name and icon
// the list shows and the command line that starts them, split by the quoting
// rules of freedesktop.org desktop entries, never through a shell.
namespace tarvelo::programs {

struct EntradaEscritorio {
    std::string nombre;             // Name
    std::string icono;              // Icon: a theme icon name or an absolute path; may be empty
    std::string exec;               // Exec as written in the file, escapes undone
    std::vector<std::string> argv;  // Exec split, field codes removed
};

// True when the path names a desktop entry (by its ".desktop" ending).
bool esEntradaEscritorio(const std::filesystem::path& ruta);

// Splits an Exec value (after the string escapes of the file are undone)
// into arguments: separated by blanks; an argument in double quotes keeps
// its blanks, and in it a backslash takes the next of `"`, `` ` ``, `$` and
// `\` literally. Field codes (%f, %U, %i, ...) are removed, an argument that
// is nothing but a field code with it, and "%%" gives "%". Nothing, with the
// reason in error, for an unclosed quote or an empty command.
std::optional<std::vector<std::string>> dividirExec(std::string_view exec,
                                                    std::string* error = nullptr);

// The [Desktop Entry] group of the file. Nothing, with the reason in error,
// when the file cannot be read, is no regular file, is larger than a desktop
// entry can reasonably be, or is no application with a usable Exec line.
std::optional<EntradaEscritorio> leerEntradaEscritorio(const std::filesystem::path& ruta,
                                                       std::string* error = nullptr);

}  // namespace tarvelo::programs
