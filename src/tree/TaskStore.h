#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/SafeFile.h"
#include "tree/TaskTree.h"

// Tareas.mwl: the task tree between runs, a plain sequence of node records.
// The loader keeps everything it can read and says what it could not place
// where the file put it; the saver writes through a temporary file.
namespace tarvelo {

inline constexpr std::string_view kTareasFile = "Tareas.mwl";

// The largest task file taken for one: far beyond any collection (a million
// pages take some 200 MB), short of what would exhaust the memory.
inline constexpr std::size_t kMaxTareasSize = std::size_t{1} << 30;

// One thing wrong with the file, and what the loader did about it.
struct TareasProblem {
    enum class Kind {
        Unreadable,     // the file exists but could not be read
        Truncated,      // the file ends inside a record; that record is lost
        Corrupt,        // bytes that are no record; everything from there on is lost
        NoRoot,         // the first record has a parent; a root was made for it
        SecondRoot,     // another record without a parent; kept under the root
        UnknownParent,  // its parent is in no record; kept under the root
        ParentLater,    // its parent comes later in the file; kept under it
        RepeatedKey,    // its key was taken already, or it has none; kept with a new key
        PageParent,     // its parent is a page; kept in that page's folder
        BadImage,       // an image field that is no number; image 0 used
    };
    Kind kind;
    std::size_t offset = 0;  // byte offset of the record in the file
    std::string key;         // the record's key, name and parent key, as read
    std::string text;
    std::string parentKey;
    std::string keptAs;   // the key the record was kept under, when it changed
    std::string message;  // one line for the user
    // True when the file holds something the loaded tree lacks, so the file
    // must be kept as a copy before it is overwritten.
    bool losesData() const;
};

struct TareasLoad {
    bool missing = false;     // no file: the tree is the root alone
    std::size_t records = 0;  // records read whole
    std::vector<TareasProblem> problems;
    // The file could not be taken over whole: keep a copy before overwriting it.
    bool damaged() const;
};

// Fills an empty tree from the file's bytes. Every text field is decoded on
// its own (UTF-8 when valid, else Windows-1252). An empty or unreadable file
// leaves the root alone, named rootName. The root's children are ordered and
// the root ends expanded.
TareasLoad decodeTareas(std::string_view bytes, TaskTree& tree, const std::string& rootName);

// The file's bytes for a tree, texts as UTF-8. Nothing, with the reason in
// error, when a text is longer than a 16-bit count can say.
std::optional<std::string> encodeTareas(const TaskTree& tree, std::string* error = nullptr);

// CargarTareas and GuardarTareas on one file. After a damaged load the first
// save keeps the old file as "<file>.bak" and refuses to write when that copy
// cannot be made.
class TaskStore {
  public:
    explicit TaskStore(std::filesystem::path file);

    const std::filesystem::path& file() const { return file_; }

    // A missing file gives the root alone; nothing is created on disk.
    TareasLoad cargarTareas(TaskTree& tree, const std::string& rootName);
    // Resets the marks of opened pages, then writes the whole tree through
    // a temporary file.
    SaveResult guardarTareas(TaskTree& tree);

    // The copy of the damaged file, once it was made.
    const std::optional<std::filesystem::path>& backup() const { return backup_.copy(); }
    bool needsBackup() const { return backup_.due(); }

  private:
    std::filesystem::path file_;
    DamagedFileBackup backup_;
};

}  // namespace tarvelo
