#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "common/SafeFile.h"

// The options: the dictionary dicOpciones and its file Cfg.mwl, seven lines
// such as "[IniPag]=1", each a group of option buttons of the Preferences
// dialog with the index of its selected button.
namespace tarvelo::settings {

// dicOpciones: option key ("optIniPag") to a one-digit text.
class Opciones {
  public:
    // The value, or an empty text when the key is absent (it then matches no
    // digit a reader tests for).
    const std::string& operator()(std::string_view key) const;
    bool contains(std::string_view key) const;
    // A key given twice keeps the last value.
    void set(std::string key, std::string value) { values_[std::move(key)] = std::move(value); }
    void clear() { values_.clear(); }
    std::size_t size() const { return values_.size(); }
    const std::map<std::string, std::string, std::less<>>& entries() const { return values_; }

  private:
    std::map<std::string, std::string, std::less<>> values_;
};

// One group of option buttons: its key, its default and its number of buttons.
struct OptionGroup {
    const char* key;
    int defaultIndex;
    int buttons;
};

// The groups in the order of the dialog, which is the order of Cfg.mwl.
inline constexpr std::array<OptionGroup, 7> kOptionGroups{{
    {"optIniPag", 1, 2},
    {"optFinPag", 1, 2},
    {"optFinHPag", 0, 3},
    {"optHPag", 0, 5},
    {"optExeJyC", 1, 2},
    {"optFinExe", 1, 2},
    {"optIniExe", 1, 2},
}};

struct CfgReadResult {
    Opciones opciones;
    // What was wrong with the file, one text each, for the user and for
    // tarvelo-cli check. Empty for a file as the program writes it.
    std::vector<std::string> problems;
    bool created = false;  // the file was missing and was written from the defaults
};

// LeerCfg: reads Cfg.mwl of the data directory (LF or CR LF line ends). Each
// line sets "opt" + the line without its first character and its last three
// to the line's last character. When the file is missing, the defaults are
// taken and, if writeIfMissing, written to a new file with ReconstruirCfg.
//
// Beyond that the file is trusted, as before; these cases are kept apart and
// reported: a line shorter than four characters is skipped; a key given twice
// keeps its last value; a value outside its group's range, an unknown key and
// a missing option are kept as read (readers compare digits, so they act as
// "none of the choices"). A file that exists but cannot be read is never
// overwritten here: the defaults are used for this run.
CfgReadResult LeerCfg(const std::filesystem::path& dataDir, bool writeIfMissing = true);

// The problems of a file's text, without touching any file.
CfgReadResult parseCfg(std::string_view text);

// The rebuild: clears opciones, writes Cfg.mwl with one line per group in the
// order of kOptionGroups (CR LF, through a temporary file) and fills opciones
// again with the indexes given. The dictionary takes the new values even
// when the file cannot be written; the result then says why.
SaveResult ReconstruirCfg(const std::filesystem::path& dataDir,
                          const std::array<int, kOptionGroups.size()>& selected,
                          Opciones& opciones);

// The indexes the dialog shows for a dictionary: each group's value, or 0 for
// an absent or non-digit value.
std::array<int, kOptionGroups.size()> selectedIndexes(const Opciones& opciones);

// The defaults of every group.
std::array<int, kOptionGroups.size()> defaultIndexes();

}  // namespace tarvelo::settings
