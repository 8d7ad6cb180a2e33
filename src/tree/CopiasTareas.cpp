/*
 * Keeps dated backups of the tasks file in a folder beside it: one a day, and one before each
 * restore. Names are built from the file's stem, a local date from the clock given or the system
 * clock, and the file's extension. leerNombre parses these names back, so enCarpeta lists only
 * regular files of that shape, newest first. copiaDelDia and copiaAntesDeRestaurar write through
 * escribir, which makes the folder, saves atomically and checks the size. rotar then deletes all
 * backups beyond conservar_ and keeps the new one. listar loads each backup to count its pages and
 * folders and to gather its load problems.
 */
#include "tree/CopiasTareas.h"

#include <sys/stat.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "common/SafeFile.h"
#include "tree/TaskStore.h"

namespace fs = std::filesystem;

namespace tarvelo {

namespace {

constexpr std::string_view kAntesDeRestaurar = "-before-restore";

// An empty string gives false, so an empty field in a name is never taken for a number.
bool digitos(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "YYYY-MM-DD" with digits where they belong.
bool esFecha(std::string_view s) {
    // Only the shape is checked: a month or day out of range still passes.
    return s.size() == 10 && digitos(s.substr(0, 4)) && s[4] == '-' && digitos(s.substr(5, 2)) &&
           s[7] == '-' && digitos(s.substr(8, 2));
}

std::string formato(const std::tm& t, const char* f) {
    char buf[32];
    // strftime returns 0 when the result does not fit, which gives an empty string. The formats
    // used here give at most 17 characters.
    const std::size_t n = std::strftime(buf, sizeof buf, f, &t);
    return std::string(buf, n);
}

}  // namespace

// "Tareas.mwl" gives the stem "Tareas" and the extension ".mwl". A file without an extension gives
// an empty one, and names then end with the date.
CopiasTareas::CopiasTareas(fs::path archivoTareas, Reloj reloj)
    : archivo_(std::move(archivoTareas)),
      carpeta_(archivo_.parent_path() / kCarpetaCopias),
      raiz_(archivo_.stem().string()),
      extension_(archivo_.extension().string()),
      reloj_(std::move(reloj)) {}

std::tm CopiasTareas::ahora() const {
    // An empty clock falls back to the system time. localtime_r turns it into local time without
    // shared static state.
    const std::time_t t = reloj_ ? reloj_() : std::time(nullptr);
    std::tm local{};
    ::localtime_r(&t, &local);
    return local;
}

std::string CopiasTareas::nombreDelDia() const {
    return raiz_ + "-" + formato(ahora(), "%Y-%m-%d") + extension_;
}

// "Tareas-2025-03-14.mwl", or "Tareas-2025-03-14-093012-before-restore.mwl"
// with "-2", "-3"... before the extension when a second one was made within
// the same second.
std::optional<CopiasTareas::Nombre> CopiasTareas::leerNombre(std::string_view archivo) const {
    // Example trace: for "Tareas-YYYY-MM-DD-093012-before-restore-2.mwl", the head and the
    // extension are stripped and the date is read. "-093012" becomes "09:30:12", the suffix
    // follows, and "-2" is accepted but not kept. The time digits are not range-checked.
    const std::string cabeza = raiz_ + "-";
    if (!archivo.starts_with(cabeza) || !archivo.ends_with(extension_))
        return std::nullopt;
    std::string_view resto = archivo.substr(cabeza.size());
    resto.remove_suffix(extension_.size());
    if (!esFecha(resto.substr(0, 10)))
        return std::nullopt;
    Nombre n;
    n.fecha = std::string(resto.substr(0, 10));
    resto.remove_prefix(10);
    if (resto.empty())
        return n;
    if (resto.size() < 7 || resto[0] != '-' || !digitos(resto.substr(1, 6)))
        return std::nullopt;
    const std::string_view hora = resto.substr(1, 6);
    resto.remove_prefix(7);
    if (!resto.starts_with(kAntesDeRestaurar))
        return std::nullopt;
    resto.remove_prefix(kAntesDeRestaurar.size());
    // A trailing "-" alone is refused, because digitos rejects the empty counter.
    if (!resto.empty() && (resto[0] != '-' || !digitos(resto.substr(1))))
        return std::nullopt;
    n.hora = std::string(hora.substr(0, 2)) + ":" + std::string(hora.substr(2, 2)) + ":" +
             std::string(hora.substr(4, 2));
    n.antesDeRestaurar = true;
    return n;
}

std::vector<CopiaListada> CopiasTareas::enCarpeta() const {
    std::vector<CopiaListada> copias;
    std::error_code ec;
    // A missing folder, or an error while reading it, ends the listing quietly with what was found
    // so far.
    for (auto it = fs::directory_iterator(carpeta_, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const auto nombre = leerNombre(it->path().filename().string());
        if (!nombre)
            continue;
        // Only regular files are backups: a link or a folder of such a name
        // is someone else's.
        struct stat st {};
        // lstat does not follow links, so a link named like a backup is skipped.
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        CopiaListada c;
        c.archivo = it->path();
        c.fecha = nombre->fecha;
        c.hora = nombre->hora;
        c.antesDeRestaurar = nombre->antesDeRestaurar;
        c.modificada = st.st_mtim.tv_sec;
        // Nanoseconds of the write time, which order backups of the same day more finely than the
        // seconds in modificada.
        c.marca = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        c.bytes = static_cast<std::uintmax_t>(st.st_size);
        copias.push_back(std::move(c));
    }
    // The date in the name first (a copied folder keeps it), then the time
    // of writing.
    std::sort(copias.begin(), copias.end(), [](const CopiaListada& a, const CopiaListada& b) {
        // Fixed-width dates compare as text in date order, so the newest day comes first. The file
        // name settles exact ties, so the order is total.
        if (a.fecha != b.fecha)
            return a.fecha > b.fecha;
        if (a.marca != b.marca)
            return a.marca > b.marca;
        return a.archivo.filename() > b.archivo.filename();
    });
    return copias;
}

std::vector<CopiaListada> CopiasTareas::listar() const {
    std::vector<CopiaListada> copias = enCarpeta();
    for (CopiaListada& c : copias) {
        TaskTree tree;
        TaskStore lector(c.archivo);
        // Each backup is loaded into a fresh tree. Problems are copied as messages, and any
        // unreadable one marks the backup ilegible.
        const TareasLoad carga = lector.cargarTareas(tree, std::string(kClaveRaiz));
        for (const TareasProblem& p : carga.problems) {
            c.problemas.push_back(p.message);
            c.ilegible = c.ilegible || p.kind == TareasProblem::Kind::Unreadable;
        }
        c.danada = carga.damaged();
        tree.forEachInCollectionOrder([&](NodeId id) {
            const TaskNode& n = tree.node(id);
            if (n.isPage())
                ++c.paginas;
            else if (n.isFolder() && id != tree.root())
                ++c.carpetas;
        });
    }
    return copias;
}

InformeCopia CopiasTareas::escribir(const fs::path& destino, std::string_view bytes) const {
    InformeCopia r;
    r.copia = destino;
    // Failure is the preset result, so each early return reports it.
    r.resultado = InformeCopia::Resultado::Fallida;
    // The folder is the user's alone, whatever the umask: it holds the tree.
    if (::mkdir(carpeta_.c_str(), 0700) != 0 && errno != EEXIST) {
        r.error = "Cannot make the folder " + carpeta_.string() + ": " + std::strerror(errno);
        return r;
    }
    std::error_code ec;
    if (!fs::is_directory(carpeta_, ec)) {
        r.error = "Cannot keep backups in " + carpeta_.string() + ": it is no folder";
        return r;
    }
    const SaveResult guardado = saveFileAtomically(destino, bytes);
    if (!guardado.ok) {
        r.error = guardado.error;
        return r;
    }
    // A file system that took the bytes but kept fewer is no place for a backup.
    struct stat st {};
    // The size on disk must equal the bytes given; otherwise the file is removed and the backup
    // reported as failed.
    if (::lstat(destino.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uintmax_t>(st.st_size) != bytes.size()) {
        fs::remove(destino, ec);
        r.error = "The backup " + destino.string() + " was not written whole; it was removed";
        return r;
    }
    r.resultado = InformeCopia::Resultado::Hecha;
    return r;
}

std::vector<fs::path> CopiasTareas::rotar(const fs::path& nueva) const {
    std::vector<fs::path> retiradas;
    // A count of zero or less keeps every backup.
    if (conservar_ <= 0)
        return retiradas;
    std::vector<CopiaListada> copias = enCarpeta();
    // The one just made stays, even beside backups dated later by a clock
    // that was wrong.
    const auto it = std::find_if(copias.begin(), copias.end(),
                                 [&](const CopiaListada& c) { return c.archivo == nueva; });
    if (it != copias.end())
        std::rotate(copias.begin(), it, it + 1);
    std::error_code ec;
    for (std::size_t i = static_cast<std::size_t>(conservar_); i < copias.size(); ++i)
        if (fs::remove(copias[i].archivo, ec))
            retiradas.push_back(copias[i].archivo);
    return retiradas;
}

InformeCopia CopiasTareas::copiaDelDia() {
    InformeCopia r;
    if (conservar_ <= 0) {
        r.resultado = InformeCopia::Resultado::Desactivadas;
        return r;
    }
    const fs::path destino = carpeta_ / nombreDelDia();
    r.copia = destino;
    std::error_code ec;
    // symlink_status makes even a dangling link of today's name count as existing, so the day's
    // backup is written at most once.
    if (fs::exists(fs::symlink_status(destino, ec))) {
        r.resultado = InformeCopia::Resultado::YaHabia;
        return r;
    }
    const FileRead leido = readRegularFile(archivo_, kMaxTareasSize);
    // A missing or empty tasks file has nothing to back up and is no failure.
    if (leido.missing || (leido.bytes && leido.bytes->empty())) {
        r.resultado = InformeCopia::Resultado::SinArchivo;
        return r;
    }
    // Any other read failure, size limit included, is reported with its error.
    if (!leido) {
        r.resultado = InformeCopia::Resultado::Fallida;
        r.error = leido.error;
        return r;
    }
    r = escribir(destino, *leido.bytes);
    // Rotation runs only after a successful write, so a failure never deletes older backups.
    if (!r.fallida())
        r.retiradas = rotar(destino);
    return r;
}

InformeCopia CopiasTareas::copiaAntesDeRestaurar(std::string_view bytes) {
    const std::string base =
        raiz_ + "-" + formato(ahora(), "%Y-%m-%d-%H%M%S") + std::string(kAntesDeRestaurar);
    fs::path destino = carpeta_ / (base + extension_);
    std::error_code ec;
    // Counts up from 2 until a free name is found, so a second backup within the same second gets
    // "-2" before the extension.
    for (int n = 2; fs::exists(fs::symlink_status(destino, ec)); ++n)
        destino = carpeta_ / (base + "-" + std::to_string(n) + extension_);
    InformeCopia r = escribir(destino, bytes);
    if (!r.fallida())
        r.retiradas = rotar(destino);
    return r;
}

}  // namespace tarvelo
