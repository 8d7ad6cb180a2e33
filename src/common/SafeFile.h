#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// Safe reading and crash-safe rewriting of Tarvelo's data files.
//
// Reading takes only regular files of a size that fits the format: a FIFO, a
// device or a folder in place of a file is told as that file's problem, never
// waited on or read without end.
//
// Writing puts the whole content in a fresh temporary file of its own beside
// the file ("<name>.XXXXXX.tmp", created exclusively, never through a link),
// flushes it to disk and renames it over the old file, so there is never a
// moment without a complete file. A data file that is a symbolic link stays
// one: the file it names is rewritten, in its own folder.
namespace tarvelo {

// Bounds on what a file may hold before it is taken for something else.
inline constexpr std::size_t kMaxDataFileSize = std::size_t{64} << 20;  // 64 MB

struct SaveResult {
    bool ok = false;
    std::string error;  // what went wrong, for the user; empty when ok
};

// What reading a file gave: its bytes, or why not.
struct FileRead {
    std::optional<std::string> bytes;
    bool missing = false;  // there is no such file (nor a link by that name)
    std::string error;     // one line naming the file; empty when read or missing
    explicit operator bool() const { return bytes.has_value(); }
};

// Reads a whole regular file of at most maxSize bytes. A symbolic link is
// followed to the file it names unless followLinks is false.
FileRead readRegularFile(const std::filesystem::path& path, std::size_t maxSize,
                         bool followLinks = true);

// Opens a regular file of at most maxSize bytes for reading, without waiting
// on a FIFO or a device. A descriptor (close-on-exec), or -1 with missing or
// error set as readRegularFile sets them.
int openRegularFile(const std::filesystem::path& path, std::size_t maxSize, bool& missing,
                    std::string& error, bool followLinks = true);

// readRegularFile with the common bound; nothing when it cannot be read.
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

// Whether a save also removes "<stem>.tmp", the one temporary file older
// versions wrote beside a data file. Only for Tarvelo's own data files: beside
// a file the user chose, a file of that name may be the user's.
enum class OldTemporary { Keep, Remove };

// Writes content to a fresh temporary file, fsyncs it, renames it over target
// (or over the file target links to) and fsyncs the folder. Temporary files
// of earlier saves of this file that were cut short are removed first. On
// failure the old file is left untouched, the temporary file is removed, and
// the error says why. A link that names no file, a link loop and anything but
// a regular file in the file's place are failures; nothing is written there.
SaveResult saveFileAtomically(const std::filesystem::path& target, std::string_view content,
                              OldTemporary old = OldTemporary::Keep);

// True when name is the name of a temporary file that a save of the file
// called fileName makes: "<fileName>.XXXXXX.tmp", or with OldTemporary::Remove
// also "<stem>.tmp" as older versions named it.
bool isTemporaryFileOf(std::string_view name, const std::filesystem::path& fileName,
                       OldTemporary old);

// The name keepBackupCopy gives its copy now: the first of "<name>.bak",
// "<name>.bak.2", ".bak.3"... that is free.
std::filesystem::path nextBackupPath(const std::filesystem::path& target);

// Keeps a copy of a file that could not be read whole before it is first
// overwritten: "<name>.bak", or "<name>.bak.2", ".bak.3"... when an earlier
// copy is already there. Returns the copy's path, or nothing when the copy
// could not be made whole (no part of it is left then), or there is no such file.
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

}  // namespace tarvelo
