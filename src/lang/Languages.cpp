/*
 * Finds the installed languages by scanning the "Tra" folders of the data directory and of the
 * supplied files, turning each file name into a language name and sorting the result with letter
 * case ignored. The same names feed the language menu, where "Español" gets a longer caption that
 * languageOfMenuCaption maps back. startLanguage checks the requested language's files and
 * otherwise tries Español, then each listed language, and explains which one it took.
 */
#include "lang/Languages.h"

#include <algorithm>
#include <system_error>

#include "common/DataDir.h"
#include "common/Text.h"
#include "lang/LanguageFiles.h"

namespace fs = std::filesystem;

namespace tarvelo::lang {
namespace {

constexpr std::string_view kEspanol = "Espa\xC3\xB1ol";
constexpr std::string_view kEspanolMenu = "Espa\xC3\xB1ol (Argentina)";

void addLanguagesOf(const fs::path& traDir, std::vector<std::string>& out) {
    std::error_code ec;
    // A folder that cannot be opened or read sets ec and ends the loop quietly, so a missing "Tra"
    // folder adds nothing instead of throwing.
    for (auto it = fs::directory_iterator(traDir, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        std::string name = languageFromFileName(it->path().filename().string());
        if (name.empty())
            continue;
        // Both folders fill the same vector, so a language found in both, or in several files of
        // one folder, is listed once; names from the data directory come first.
        if (std::find(out.begin(), out.end(), name) == out.end())
            out.push_back(std::move(name));
    }
}

}  // namespace

std::string languageFromFileName(std::string_view fileName) {
    if (!text::isValidUtf8(fileName))
        return {};
    if (fileName.substr(0, 4) != "TVL_" || fileName.find('.', 4) == std::string_view::npos)
        return {};
    // Counts characters, not bytes: "TVL_Españolc.txt" is 16 characters, so 16 - 4 - 5 = 7
    // characters are kept, giving "Español" with "ñ" whole.
    const std::size_t chars = text::charCount(fileName);
    // A name of 12 characters or fewer would leave at most 3 characters after the cuts, and it
    // gives nothing.
    if (chars <= 12)
        return {};
    return std::string(text::leftChars(text::dropChars(fileName, 4), chars - 4 - 5));
}

std::vector<std::string> listLanguages(const fs::path& dataDir) {
    std::vector<std::string> names;
    addLanguagesOf(dataDir / "Tra", names);
    addLanguagesOf(suppliedDirectory() / "Tra", names);
    OrdenarIdiomas(names);
    return names;
}

void OrdenarIdiomas(std::vector<std::string>& idiomas) {
    std::vector<std::string> folded;
    folded.reserve(idiomas.size());
    for (const auto& n : idiomas)
        folded.push_back(text::foldCase(n));
    // Selection sort on the case-folded copies; the folded and original vectors are swapped
    // together so folded[k] always belongs to idiomas[k].
    for (std::size_t i = 0; i < idiomas.size(); ++i) {
        std::size_t smallest = i;
        for (std::size_t j = i + 1; j < idiomas.size(); ++j)
            if (folded[j] < folded[smallest])
                smallest = j;
        std::swap(idiomas[i], idiomas[smallest]);
        std::swap(folded[i], folded[smallest]);
    }
}

std::vector<LanguageMenuItem> TildarMenuInicial(const std::vector<std::string>& idiomas,
                                                std::string_view idiomaActual) {
    std::vector<LanguageMenuItem> items;
    items.reserve(idiomas.size());
    for (const auto& name : idiomas)
        items.push_back({menuCaptionOf(name), name == idiomaActual});
    return items;
}

std::string menuCaptionOf(std::string_view idioma) {
    return std::string(idioma == kEspanol ? kEspanolMenu : idioma);
}

StartLanguage startLanguage(const fs::path& dataDir, std::string_view idioma) {
    if (isLanguageComplete(dataDir, idioma))
        return {std::string(idioma), {}};
    // Español is tried first even when the list does not hold it; if it is complete, the list is
    // never consulted beyond building it.
    std::vector<std::string> candidates{std::string(kEspanol)};
    for (auto& name : listLanguages(dataDir))
        candidates.push_back(std::move(name));
    for (const auto& name : candidates) {
        if (!isLanguageComplete(dataDir, name))
            continue;
        return {name, "The files of the language \"" + std::string(idioma) + "\" (" +
                          captionFileName(idioma) + ", " + messageFileName(idioma) +
                          ") are missing; " + name + " is used."};
    }
    // No candidate is complete, so the requested name is kept unchanged and only the problem text
    // tells the caller.
    return {std::string(idioma), "No language has both its files in Tra; texts show their ids."};
}

std::string languageOfMenuCaption(std::string_view caption) {
    return std::string(caption == kEspanolMenu ? kEspanol : caption);
}

}  // namespace tarvelo::lang
