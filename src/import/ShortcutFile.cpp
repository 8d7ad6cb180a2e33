/*
 * Pulls the target address out of the text of a favourites shortcut or channel file.
 * shortcutAddress walks the text line by line and tracks the current section; channelAddress
 * searches the whole text with findNoCase, which folds ASCII letters only.
 */
#include "import/ShortcutFile.h"

#include "common/Text.h"
#include "import/TextLines.h"

namespace tarvelo {
namespace {

// The position of needle in haystack, ASCII letter case ignored.
std::size_t findNoCase(std::string_view haystack, std::string_view needle) {
    if (needle.size() > haystack.size())
        return std::string_view::npos;
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; };
    for (std::size_t i = 0; i + needle.size() <= haystack.size(); ++i) {
        std::size_t k = 0;
        while (k < needle.size() && lower(haystack[i + k]) == lower(needle[k]))
            ++k;
        if (k == needle.size())
            return i;
    }
    return std::string_view::npos;
}

}  // namespace

std::optional<std::string> shortcutAddress(std::string_view text) {
    bool inSection = false;
    std::optional<std::string> address;
    forEachLine(text, [&](std::string_view line) {
        if (address)
            return;
        const std::string_view t = text::trimBlanks(line);
        // Every header line switches the section, so a URL key under another section is ignored,
        // and a later [InternetShortcut] header counts again.
        if (!t.empty() && t.front() == '[') {
            inSection = text::equalsNoCase(t, "[InternetShortcut]");
            return;
        }
        if (!inSection)
            return;
        const std::size_t eq = t.find('=');
        if (eq == std::string_view::npos)
            return;
        // The whole key is trimmed and compared, so "BASEURL=x" does not match. The first match
        // wins, and an empty value still counts as found.
        if (text::equalsNoCase(text::trimBlanks(t.substr(0, eq)), "URL"))
            address = std::string(text::trimBlanks(t.substr(eq + 1)));
    });
    return address;
}

std::optional<std::string> channelAddress(std::string_view text) {
    if (findNoCase(text, "[Channel]") == std::string_view::npos)
        return std::nullopt;
    const std::size_t key = findNoCase(text, "CDFURL=");
    if (key == std::string_view::npos)
        return std::nullopt;
    // 7 is the length of "CDFURL=". With no line end after it, the value runs to the end of the
    // text.
    std::string_view rest = text.substr(key + 7);
    rest = rest.substr(0, rest.find_first_of("\r\n"));
    return std::string(text::trimBlanks(rest));
}

}  // namespace tarvelo
