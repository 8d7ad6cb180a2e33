#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/SafeFile.h"

// Tarvelo's own settings, for what Cfg.mwl and Tvl.ini have no room for:
// $XDG_CONFIG_HOME/tarvelo/Tarvelo.conf, an INI file ("[Section]" lines, then
// "Key=value" lines). Lines the program does not know (keys of a newer
// version, comments) are kept as they are when it writes the file.
//
// A setting is one constant below: its section, key, default and bounds.
namespace tarvelo::settings {

inline constexpr std::string_view kAjustesFile = "Tarvelo.conf";

// A whole number.
struct AjusteEntero {
    std::string_view seccion, clave;
    int porDefecto, minimo, maximo;
};

// A list of whole numbers, written "120,80,200"; empty by default.
struct AjusteEnteros {
    std::string_view seccion, clave;
    int minimo, maximo;
    std::size_t maximoValores;
};

// --- the settings ----------------------------------------------------------------
// How many dated backups of Tareas.mwl are kept; 0: none are made.
inline constexpr AjusteEntero kCopiasConservadas{"Backups", "Kept", 15, 0, 1000};

// $XDG_CONFIG_HOME/tarvelo/Tarvelo.conf, else ~/.config/tarvelo/Tarvelo.conf.
std::filesystem::path archivoAjustes();

class Ajustes {
  public:
    // The settings of the file; a missing file gives every default. A file
    // that cannot be read gives the defaults too, and is never written over.
    static Ajustes leer(const std::filesystem::path& archivo = archivoAjustes());
    // The settings of a file's bytes, to be written to archivo.
    static Ajustes analizar(std::string_view bytes, const std::filesystem::path& archivo);

    // The value in the file, or the default when it has none or one that is
    // no number in the bounds (told in problemas()).
    int valor(const AjusteEntero& ajuste) const;
    std::vector<int> valor(const AjusteEnteros& ajuste) const;
    // Sets a value for the next save (clamped to the bounds).
    void poner(const AjusteEntero& ajuste, int valor);
    void poner(const AjusteEnteros& ajuste, const std::vector<int>& valores);

    // Writes the file (and its folder when missing), as every data file is written.
    SaveResult guardar() const;
    // The text guardar writes.
    std::string texto() const;

    const std::filesystem::path& archivo() const { return archivo_; }
    // Why the file could not be read; empty when it was, or is missing.
    const std::string& error() const { return error_; }
    // Why the file's value of a setting is not used; empty when it is (or
    // the file has none).
    std::string problema(const AjusteEntero& ajuste) const;

  private:
    struct Linea {
        enum class Tipo { Otra, Seccion, Clave } tipo = Tipo::Otra;
        std::string texto;    // the line as written
        std::string seccion;  // the section it belongs to
        std::string clave;    // Clave: the key, without blanks
        std::string valor;    // Clave: the value, without blanks
    };
    const Linea* buscar(std::string_view seccion, std::string_view clave) const;
    void escribir(std::string_view seccion, std::string_view clave, std::string valor);

    std::filesystem::path archivo_;
    std::vector<Linea> lineas_;
    std::string error_;  // the file exists but could not be read
};

}  // namespace tarvelo::settings
