/*
 * Builds the file names of a language's caption, message and help files and resolves each through
 * findTraFile in the data directory.
 */
#include "lang/LanguageFiles.h"

#include <system_error>

#include "common/DataDir.h"
#include "common/Text.h"

namespace fs = std::filesystem;

namespace tarvelo::lang {

std::string captionFileName(std::string_view idioma) {
    return "TVL_" + std::string(idioma) + "c.txt";
}

std::string messageFileName(std::string_view idioma) {
    // Only the message and help names cut the language to three characters: "English" gives
    // "TVL_Engm.txt", but the caption file is "TVL_Englishc.txt".
    return "TVL_" + std::string(text::leftChars(idioma, 3)) + "m.txt";
}

std::string helpFileName(std::string_view idioma) {
    return "Tvl" + std::string(text::leftChars(idioma, 3)) + ".html";
}

fs::path captionFilePath(const fs::path& dataDir, std::string_view idioma) {
    return findTraFile(dataDir, captionFileName(idioma));
}

fs::path messageFilePath(const fs::path& dataDir, std::string_view idioma) {
    return findTraFile(dataDir, messageFileName(idioma));
}

fs::path helpFilePath(const fs::path& dataDir, std::string_view idioma) {
    return findTraFile(dataDir, helpFileName(idioma));
}

bool isLanguageComplete(const fs::path& dataDir, std::string_view idioma) {
    if (idioma.empty())
        return false;
    // The error_code overload keeps a failed check from throwing; an error counts as the file not
    // being there.
    std::error_code ec;
    return fs::is_regular_file(captionFilePath(dataDir, idioma), ec) &&
           fs::is_regular_file(messageFilePath(dataDir, idioma), ec);
}

}  // namespace tarvelo::lang
