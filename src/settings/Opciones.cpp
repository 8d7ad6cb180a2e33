/*
 * Reads Cfg.mwl into the Opciones dictionary and rebuilds it from the dialog's indexes. parseCfg
 * turns each line into an "opt" key and a one-character value, keeping every line, even wrong
 * ones, and listing what it finds wrong; kOptionGroups gives the known keys, their ranges and
 * defaults. ReconstruirCfg is the only writer: it drops the "opt" prefix again, so its lines read
 * back to the same keys. selectedIndexes and defaultIndexes give the per-group indexes that the
 * dialog shows.
 */
#include "settings/Opciones.h"

#include <algorithm>
#include <set>
#include <system_error>

#include "common/Text.h"

namespace fs = std::filesystem;

namespace tarvelo::settings {
namespace {

const OptionGroup* findGroup(std::string_view key) {
    for (const auto& g : kOptionGroups)
        if (key == g.key)
            return &g;
    return nullptr;
}

}  // namespace

// The static empty text lets an absent key be returned by reference like a present one.
const std::string& Opciones::operator()(std::string_view key) const {
    static const std::string empty;
    auto it = values_.find(key);
    return it == values_.end() ? empty : it->second;
}

bool Opciones::contains(std::string_view key) const {
    return values_.find(key) != values_.end();
}

CfgReadResult parseCfg(std::string_view text) {
    CfgReadResult r;
    std::set<std::string, std::less<>> seen;
    const auto lines = text::splitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const std::string where = "Cfg.mwl line " + std::to_string(i + 1);
        const std::size_t chars = text::charCount(line);
        // Four characters, as in "[]=1", is the least that leaves a key and a value.
        if (chars < 4) {
            r.problems.push_back(where + " is too short to hold an option; it is ignored.");
            continue;
        }
        // Drops the first character and the last three. For "[IniPag]=1": 10 characters, the 6
        // after the first are "IniPag", so the key is "optIniPag" and the value is "1".
        std::string key = "opt" + std::string(text::leftChars(text::dropChars(line, 1), chars - 4));
        std::string value(text::dropChars(line, chars - 1));
        // A repeated key is reported but still stored below, so the last line wins.
        if (!seen.insert(key).second)
            r.problems.push_back(where + ": " + key + " is given again; this value is used.");
        if (const OptionGroup* g = findGroup(key)) {
            // The value is valid only as one digit under the group's button count; for optHPag (5
            // buttons) "0" to "4".
            const bool digit = value.size() == 1 && value[0] >= '0' && value[0] - '0' < g->buttons;
            if (!digit)
                r.problems.push_back(where + ": " + key + "=" + value + " is not one of 0 to " +
                                     std::to_string(g->buttons - 1) + "; no choice matches it.");
        } else {
            r.problems.push_back(where + ": " + key +
                                 " is no option; it is kept until the next save of the options.");
        }
        // Every line of four or more characters is stored, valid or not, unknown keys too.
        r.opciones.set(std::move(key), std::move(value));
    }
    // Checked after all lines, so a group given anywhere in the file counts.
    for (const auto& g : kOptionGroups)
        if (!r.opciones.contains(g.key))
            r.problems.push_back(std::string("Cfg.mwl has no value for ") + g.key +
                                 "; no choice matches it until the options are saved.");
    return r;
}

CfgReadResult LeerCfg(const fs::path& dataDir, bool writeIfMissing) {
    const fs::path file = dataDir / "Cfg.mwl";
    const FileRead read = readRegularFile(file, kMaxDataFileSize);
    if (read)
        return parseCfg(text::decodeFileText(*read.bytes));
    // A read that failed for a reason other than absence: defaults for this run, no write.
    if (!read.missing) {
        CfgReadResult r;
        for (const auto& g : kOptionGroups)
            r.opciones.set(g.key, std::to_string(g.defaultIndex));
        r.problems.push_back(read.error +
                             "; the default options are used and the file is left as it is.");
        return r;
    }
    CfgReadResult r;
    for (const auto& g : kOptionGroups)
        r.opciones.set(g.key, std::to_string(g.defaultIndex));
    if (writeIfMissing) {
        // ReconstruirCfg clears r.opciones and fills it again with the same defaults, so the
        // dictionary holds them whether or not the save works.
        SaveResult saved = ReconstruirCfg(dataDir, defaultIndexes(), r.opciones);
        r.created = saved.ok;
        if (!saved.ok)
            r.problems.push_back(saved.error);
    }
    return r;
}

SaveResult ReconstruirCfg(const fs::path& dataDir,
                          const std::array<int, kOptionGroups.size()>& selected,
                          Opciones& opciones) {
    opciones.clear();
    std::string content;
    for (std::size_t i = 0; i < kOptionGroups.size(); ++i) {
        const std::string key = kOptionGroups[i].key;
        const std::string value = std::to_string(selected[i]);
        // Appended piece by piece: GCC 12 misreports "literal" + string at -O3.
        content += '[';
        // Skips the "opt" prefix: "optIniPag" with index 1 gives "[IniPag]=1\r\n".
        content.append(key, 3);
        content += "]=";
        content += value;
        content += "\r\n";
        // Set before the save, so the dictionary changes even when the file cannot be written.
        opciones.set(key, value);
    }
    return saveFileAtomically(dataDir / "Cfg.mwl", content, OldTemporary::Remove);
}

std::array<int, kOptionGroups.size()> selectedIndexes(const Opciones& opciones) {
    // Zero-filled, so a group whose value fails the digit test shows index 0.
    std::array<int, kOptionGroups.size()> out{};
    for (std::size_t i = 0; i < kOptionGroups.size(); ++i) {
        const std::string& v = opciones(kOptionGroups[i].key);
        if (v.size() == 1 && v[0] >= '0' && v[0] - '0' < kOptionGroups[i].buttons)
            out[i] = v[0] - '0';
    }
    return out;
}

std::array<int, kOptionGroups.size()> defaultIndexes() {
    std::array<int, kOptionGroups.size()> out{};
    for (std::size_t i = 0; i < kOptionGroups.size(); ++i)
        out[i] = kOptionGroups[i].defaultIndex;
    return out;
}

}  // namespace tarvelo::settings
