#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// Where Tarvelo's files live: the user's data directory (the files that
// change) and the read-only supplied files (language files, help, Tera,
// NoIcon.ico, the default Tvl.ini).
namespace tarvelo {

// $TARVELO_HOME when set, else $XDG_DATA_HOME/tarvelo, else
// ~/.local/share/tarvelo. Not created here.
std::filesystem::path defaultDataDirectory();

// Creates the data directory and its "Tra" folder when missing. Returns an
// error text, empty on success (also when the path exists but is no folder).
std::string ensureDataDirectory(const std::filesystem::path& dir);

// $TARVELO_SHARE_DIR when set, else share/tarvelo of the prefix the running
// program was installed in (beside its bin folder) when it exists, else the
// build tree's resources when they exist, else <configured prefix>/share/tarvelo.
std::filesystem::path suppliedDirectory();

// A file of "Tra": looked up in the data directory first, then among the
// supplied files. Returns the data directory's path when neither has it.
std::filesystem::path findTraFile(const std::filesystem::path& dataDir, const std::string& name);

// A file kept for the desktop session: $XDG_RUNTIME_DIR/tarvelo/ + name + "-"
// + the display ("hidden-windows-0" for ":0" and ":0.0"), since window ids
// mean nothing on another display or in another session. Empty when
// $XDG_RUNTIME_DIR is not set: then nothing is kept.
std::filesystem::path sessionFile(std::string_view name, std::string_view display);

}  // namespace tarvelo
