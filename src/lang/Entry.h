#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The entries of a language file: "[" + id + "]=" + fields separated by "|",
// each entry ended by a line break. Caption files and message files share it.
namespace tarvelo::lang {

// The fields of one caption or message entry.
struct Mensaje {
    std::vector<std::string> campos;
    // False when the id was not in the file (or the file could not be read);
    // campos then holds the id itself, so the gap shows on screen.
    bool encontrado = false;

    // Field i, or an empty text when the entry has fewer fields.
    const std::string& campo(std::size_t i) const;
    std::size_t size() const { return campos.size(); }
};

// Splits an entry's text at every "|". An empty text is one empty field.
std::vector<std::string> splitFields(std::string_view entryText);

// Looks up the first occurrence of "[" + id + "]=" anywhere in the text; the
// entry runs to the next CR or LF (files edited on Linux have LF alone), or to
// the end of the text when no line break follows.
std::optional<std::vector<std::string>> findEntry(std::string_view text, std::string_view id);

// findEntry, with the id itself as the only field when it is missing.
Mensaje lookupEntry(std::string_view text, std::string_view id);

// True when the text is a decimal number, with white space and line breaks
// around it allowed: how a designed-in caption id is told from plain words.
bool readsAsNumber(std::string_view text);

}  // namespace tarvelo::lang
