#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Crash-safe rewriting of Tarvelo's data files: the whole content goes to the
// file's ".tmp" twin, is flushed to disk and renamed over the old file, so
// there is never a moment without a complete file.
namespace tarvelo {

struct SaveResult {
    bool ok = false;
    std::string error;  // what went wrong, for the user; empty when ok
};

// The twin of a data file: same folder and stem, extension ".tmp"
// ("Tareas.mwl" -> "Tareas.tmp").
std::filesystem::path tempTwin(const std::filesystem::path& target);

// Writes content to the twin (replacing a stale one whole), fsyncs it, renames
// it over target and fsyncs the folder. On failure the old target is left
// untouched, the twin is removed, and the error says why.
SaveResult saveFileAtomically(const std::filesystem::path& target, std::string_view content);

// Keeps a copy of a file that could not be read whole before it is first
// overwritten: "<name>.bak", or "<name>.bak.2", ".bak.3"... when an earlier
// copy is already there. Returns the copy's path, or nothing when the copy
// could not be made (or there is no such file).
std::optional<std::filesystem::path> keepBackupCopy(const std::filesystem::path& target);

// A data file that was read damaged is copied once, before the first save
// over it, so that nothing of what it held is lost.
class DamagedFileBackup {
  public:
    void setDamaged(bool damaged) { due_ = damaged; }
    bool due() const { return due_; }
    // The copy, once it was made.
    const std::optional<std::filesystem::path>& copy() const { return copy_; }
    // Called before a save over file: makes the copy when one is due. False
    // when it could not be made; the file must then not be saved over.
    bool beforeSave(const std::filesystem::path& file);

  private:
    bool due_ = false;
    std::optional<std::filesystem::path> copy_;
};

// Reads a whole file as bytes. Nothing when it does not exist or cannot be read.
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

}  // namespace tarvelo
