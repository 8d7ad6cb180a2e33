#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "settings/Ajustes.h"

// Dated backups of Tareas.mwl in the folder "backups" of the data directory:
// one a day ("Tareas-2025-03-14.mwl"), made at the first save of the day and
// before an import or a repair, and one before each restore
// ("Tareas-2025-03-14-093012-before-restore.mwl"). Each is written as every
// data file is (a fresh temporary file renamed into place) and its size is
// checked; only the newest are kept.
namespace tarvelo {

inline constexpr std::string_view kCarpetaCopias = "backups";
inline constexpr int kCopiasPorDefecto = settings::kCopiasConservadas.porDefecto;

// What an attempt to keep a backup gave.
struct InformeCopia {
    enum class Resultado {
        Hecha,         // the backup was written whole
        YaHabia,       // today's backup was there already and is kept
        SinArchivo,    // there is no task file, or an empty one: nothing to keep
        Desactivadas,  // the user keeps no backups
        Fallida,       // it could not be written whole; nothing of it is left
    };
    Resultado resultado = Resultado::SinArchivo;
    std::filesystem::path copia;  // the backup (made, already there, or the one that failed)
    std::string error;            // Fallida: why, naming the file
    std::vector<std::filesystem::path> retiradas;  // older backups removed to keep the newest
    bool fallida() const { return resultado == Resultado::Fallida; }
};

// One backup as the restore lists it.
struct CopiaListada {
    std::filesystem::path archivo;
    std::string fecha;  // "2025-03-14", from the name
    std::string hora;   // "09:30:12" for a backup made before a restore, else empty
    bool antesDeRestaurar = false;
    std::time_t modificada = 0;  // when it was written
    std::int64_t marca = 0;      // the same in nanoseconds, for the order
    std::uintmax_t bytes = 0;
    std::size_t carpetas = 0;  // folders below the root
    std::size_t paginas = 0;
    bool danada = false;                 // the reader could not take it over whole
    bool ilegible = false;               // it could not be read at all
    std::vector<std::string> problemas;  // what the reader found, one line each
};

class CopiasTareas {
  public:
    using Reloj = std::function<std::time_t()>;

    // The backups of archivoTareas go into "backups" beside it, by the name
    // it is known by (a link's target folder is not used). Without a clock,
    // the system's.
    explicit CopiasTareas(std::filesystem::path archivoTareas, Reloj reloj = {});

    const std::filesystem::path& carpeta() const { return carpeta_; }

    // How many backups are kept; 0: no daily backups (and none are removed).
    void setConservar(int n) { conservar_ = n < 0 ? 0 : n; }
    int conservar() const { return conservar_; }

    // Today's backup, when there is none yet: the task file as it is on disk
    // now, copied whole; then only the newest are kept.
    InformeCopia copiaDelDia();

    // A backup of a tree about to be replaced by a restore (its file's
    // bytes), made whatever the number kept.
    InformeCopia copiaAntesDeRestaurar(std::string_view bytes);

    // Every backup, the newest first, each read with the task file's reader.
    std::vector<CopiaListada> listar() const;

    // The name of today's backup ("Tareas-2025-03-14.mwl").
    std::string nombreDelDia() const;

  private:
    struct Nombre {
        std::string fecha, hora;
        bool antesDeRestaurar = false;
    };
    std::optional<Nombre> leerNombre(std::string_view archivo) const;
    // The backups in the folder, the newest first, without reading them.
    std::vector<CopiaListada> enCarpeta() const;
    InformeCopia escribir(const std::filesystem::path& destino, std::string_view bytes) const;
    std::vector<std::filesystem::path> rotar(const std::filesystem::path& nueva) const;
    std::tm ahora() const;

    std::filesystem::path archivo_;
    std::filesystem::path carpeta_;
    std::string raiz_;       // "Tareas"
    std::string extension_;  // ".mwl"
    Reloj reloj_;
    int conservar_ = kCopiasPorDefecto;
};

}  // namespace tarvelo
