#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Text as Tarvelo keeps it: UTF-8 in memory. Files are written as UTF-8; when
// read, bytes that are valid UTF-8 are UTF-8 and anything else is taken as
// Windows-1252, so files made by the Windows program still read correctly.
namespace tarvelo::text {

bool isValidUtf8(std::string_view bytes);

// Every byte of Windows-1252 to UTF-8 (the five unassigned bytes map to the
// C1 control of the same number, as Windows does).
std::string windows1252ToUtf8(std::string_view bytes);

// The reading rule for one text taken from a file: a record field, a line or
// a whole file. A leading UTF-8 byte-order mark is dropped.
std::string decodeFileText(std::string_view bytes);

// Appends one code point as UTF-8.
void appendUtf8(std::string& out, char32_t cp);

// The lines of a text, each without its line end (LF or CR LF); a last line
// without a line end still counts, an empty text after the last one does not.
std::vector<std::string_view> splitLines(std::string_view text);

// Without the spaces and tabs at either end.
std::string_view trimBlanks(std::string_view s);

// Number of characters (code points) of valid UTF-8.
std::size_t charCount(std::string_view utf8);

// The first n characters, and everything from character n on.
std::string_view leftChars(std::string_view utf8, std::size_t n);
std::string_view dropChars(std::string_view utf8, std::size_t n);

// Lower case for every letter, not only ASCII (simple case mapping).
std::string foldCase(std::string_view utf8);

// True when needle occurs in haystack, letter case ignored for every letter.
// An empty needle occurs everywhere.
bool containsNoCase(std::string_view haystack, std::string_view needle);

// Equal, letter case ignored for every letter.
bool equalsNoCase(std::string_view a, std::string_view b);

}  // namespace tarvelo::text
