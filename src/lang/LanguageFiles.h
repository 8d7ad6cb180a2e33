#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// Where a language's files are: in "Tra" of the data directory first, then
// among the supplied files.
namespace tarvelo::lang {

// A language file holds a few hundred short entries; anything far larger is
// no language file.
inline constexpr std::size_t kMaxLanguageFileSize = std::size_t{16} << 20;

// "TVL_" + language + "c.txt"
std::string captionFileName(std::string_view idioma);
// "TVL_" + the language's first three characters + "m.txt"
std::string messageFileName(std::string_view idioma);
// "Tvl" + the language's first three characters + ".html"
std::string helpFileName(std::string_view idioma);

std::filesystem::path captionFilePath(const std::filesystem::path& dataDir,
                                      std::string_view idioma);
std::filesystem::path messageFilePath(const std::filesystem::path& dataDir,
                                      std::string_view idioma);
std::filesystem::path helpFilePath(const std::filesystem::path& dataDir, std::string_view idioma);

// True when both the caption file and the message file of the language exist;
// a language switch refuses any other (message 103).
bool isLanguageComplete(const std::filesystem::path& dataDir, std::string_view idioma);

}  // namespace tarvelo::lang
