#pragma once

#include <string>
#include <string_view>
#include <vector>

// The data string of an entry: address|description|keywords|notes|last visit|state.
namespace tarvelo::tag {

inline constexpr std::string_view kFolderImported = "|||||0";

std::vector<std::string> split(std::string_view tag);  // at every "|"
std::string join(const std::vector<std::string>& fields);
// The address: the text before the first "|".
std::string_view address(std::string_view tag);
// The window-state digit: the last character of the whole string, as a number
// (0 when it is no digit or the tag is empty).
int windowState(std::string_view tag);
// Replaces the whole last-visit field (between the fourth and fifth "|") and
// keeps every other character. A tag with fewer than five "|" is returned unchanged.
std::string withLastVisit(std::string_view tag, std::string_view stamp);
// A string that may stand in a field: no "|" (the separator is not escaped).
bool isStorableField(std::string_view field);

}  // namespace tarvelo::tag
