#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/SafeFile.h"

// ExeIni.mwl: the list of programs started together with Tarvelo, a plain
// sequence of binary records (key, path, ticked, window state) with no header.
// The reader keeps every record it can read whole; the writer goes through
// a temporary file.
namespace tarvelo::programs {

inline constexpr std::string_view kExeIniFile = "ExeIni.mwl";

// The list is walked with 8-bit counters.
inline constexpr std::size_t kMaxProgramas = 255;

// One row of ListaExe.
struct ProgramaExe {
    std::string key;   // "E" and a number in upper-case hexadecimal, unique in the list
    std::string path;  // the program's full path
    bool ticked = false;
    // The process started for it; never stored in the file.
    std::optional<long> processId;
    std::string windowState;  // "0" normal, "1" minimised, "2" maximised; empty counts as "0"

    bool operator==(const ProgramaExe&) const = default;
};

using ListaExe = std::vector<ProgramaExe>;

struct ExeIniLoad {
    bool missing = false;     // no file: an empty list
    std::size_t records = 0;  // records read whole
    ListaExe lista;
    // One line each for the user: what the file holds that the list lacks
    // or holds otherwise.
    std::vector<std::string> problems;
    // The file could not be taken over as it is: keep a copy before it is
    // overwritten.
    bool damaged() const { return !problems.empty(); }
};

// The list from the file's bytes. Reading stops at a record that the file
// ends inside; records beyond the 255th are left out; a key that is empty or
// taken already is replaced by a free one. Each is told in problems.
ExeIniLoad decodeExeIni(std::string_view bytes);

// The file's bytes for a list, texts as UTF-8. Nothing, with the reason in
// error, for more than 255 programs or a text longer than a 16-bit count can say.
std::optional<std::string> encodeExeIni(const ListaExe& lista, std::string* error = nullptr);

// The first free key "E1", "E2", ... after counter, as new entries get them.
std::string claveLibre(const ListaExe& lista, unsigned counter = 0);

// LeerLista and GuardarExeIni on one file. After a damaged read the first
// write keeps the old file as "<file>.bak" and refuses to write when that
// copy cannot be made.
class ExeIniStore {
  public:
    explicit ExeIniStore(std::filesystem::path file);

    const std::filesystem::path& file() const { return file_; }

    // A missing file gives an empty list; nothing is created on disk.
    ExeIniLoad leerLista();
    // Writes the whole list through a temporary file.
    SaveResult guardarExeIni(const ListaExe& lista);

    const std::optional<std::filesystem::path>& backup() const { return backup_.copy(); }
    bool needsBackup() const { return backup_.due(); }

  private:
    std::filesystem::path file_;
    DamagedFileBackup backup_;
};

}  // namespace tarvelo::programs
