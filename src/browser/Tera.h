#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The string store "Tera": numbered text entries kept scrambled among the
// supplied files. Unscrambled, each entry is "|", its number in two or more
// digits, "|=", the value and CR LF, entries in number order.
namespace tarvelo::browser {

// The store among the supplied files.
std::filesystem::path rutaTera();

// Entry n of an unscrambled store: the value starts after the first marker of
// n; entries above 27 run to the end of the text, the others stop before the
// marker of n + 1, less the line break in front of it (to the end when that
// marker is missing). Nothing when n has no marker.
std::optional<std::string> entradaTera(std::string_view plain, int n);

// Entry n of the store file, as UTF-8. Nothing when the store is missing,
// unreadable or lacks the entry.
std::optional<std::string> CadenaTera(int n, const std::filesystem::path& store = rutaTera());

}  // namespace tarvelo::browser
