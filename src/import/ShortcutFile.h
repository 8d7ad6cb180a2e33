#pragma once

#include <optional>
#include <string>
#include <string_view>

// The addresses kept in the files of a favourites folder. Both take the
// file's text already decoded.
namespace tarvelo {

// An Internet shortcut (".url"): the value of the "URL" key of its
// "[InternetShortcut]" section, the key at the start of its line in any
// letter case; other keys that end in "URL" (BASEURL, ORIGURL) are not it.
// Nothing when the section or the key is missing.
std::optional<std::string> shortcutAddress(std::string_view text);

// A channel description (".ini"): when the text holds "[Channel]" (letter case
// ignored), the text after the first "CDFURL=" up to its line's end. Nothing
// when either is missing.
std::optional<std::string> channelAddress(std::string_view text);

}  // namespace tarvelo
