/*
 * Builds and edits the "|"-separated tag strings that the importers store on pages and folders.
 * Each field writer counts bars to find its field and passes the new value through replaceBars, so
 * user text never adds a field. A bar becomes "¦" inside a field and "%7C" inside an address.
 * items splits a list into trimmed, non-empty parts for the two keyword converters.
 */
#include "import/ImportTag.h"

#include <vector>

#include "common/Text.h"

namespace tarvelo {
namespace {

// Each "|" becomes the whole of with, which may be several bytes, so reserve covers only the
// unchanged length.
std::string replaceBars(std::string_view text, std::string_view with) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '|')
            out += with;
        else
            out += c;
    }
    return out;
}

// The non-empty items of a list, cut at any of the separators.
std::vector<std::string_view> items(std::string_view list, std::string_view separators) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    // "<=" also reads the item after a final separator. For "a,,b" the items are "a", "" (dropped)
    // and "b"; start then passes the end and the loop stops.
    while (start <= list.size()) {
        std::size_t end = list.find_first_of(separators, start);
        if (end == std::string_view::npos)
            end = list.size();
        const std::string_view item = text::trimBlanks(list.substr(start, end - start));
        if (!item.empty())
            out.push_back(item);
        start = end + 1;
    }
    return out;
}

// Fields count from 0. With fewer than index bars the tag comes back unchanged, not padded. For
// "u|d|k|x" at index 2, start is 4 and the result is "u|d|" + value + "|x".
std::string replaceField(std::string_view tag, int index, std::string_view value) {
    std::size_t start = 0;
    for (int n = 0; n < index; ++n) {
        const std::size_t bar = tag.find('|', start);
        if (bar == std::string_view::npos)
            return std::string(tag);
        start = bar + 1;
    }
    const std::size_t end = tag.find('|', start);
    std::string out(tag.substr(0, start));
    out += replaceBars(value, "\u00A6");
    if (end != std::string_view::npos)
        out += tag.substr(end);
    return out;
}

}  // namespace

std::string withKeywords(std::string_view tag, std::string_view keywords) {
    return replaceField(tag, 2, keywords);
}

std::string keywordsOfBookmark(std::string_view tagsCsv, std::string_view shortcut) {
    std::string out;
    bool shortcutAmongTags = false;
    const std::string_view key = text::trimBlanks(shortcut);
    for (std::string_view t : items(tagsCsv, ",")) {
        if (!out.empty())
            out += ", ";
        out += t;
        // The shortcut must equal a trimmed tag exactly, letter case included. Tags "news, sport"
        // with shortcut "sport" give "news, sport".
        shortcutAmongTags = shortcutAmongTags || t == key;
    }
    if (!key.empty() && !shortcutAmongTags) {
        if (!out.empty())
            out += ", ";
        out += key;
    }
    return out;
}

std::string tagsOfKeywords(std::string_view keywords) {
    std::string out;
    // "a; b\nc" gives "a,b,c".
    for (std::string_view t : items(keywords, ",;\r\n")) {
        if (!out.empty())
            out += ',';
        out += t;
    }
    return out;
}

std::string importedPageTag(std::string_view address) {
    // Five bars follow the address: four empty fields, then 2 in the sixth.
    return replaceBars(address, "%7C") + "|||||2";
}

std::string withDescription(std::string_view tag, std::string_view description) {
    // A tag with no bar has no description field and is returned as it is. With one bar the
    // description is the last field, so "x|old" becomes "x|new".
    const std::size_t first = tag.find('|');
    if (first == std::string_view::npos)
        return std::string(tag);
    const std::size_t second = tag.find('|', first + 1);
    std::string out(tag.substr(0, first + 1));
    out += replaceBars(description, "\u00A6");
    if (second != std::string_view::npos)
        out += tag.substr(second);
    return out;
}

}  // namespace tarvelo
