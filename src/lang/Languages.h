#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The installed languages and the captions of the language menu.
namespace tarvelo::lang {

// The language a file name stands for: names that begin with "TVL_", hold a
// "." and are longer than 12 characters give the name from the fifth
// character on without the last five ("TVL_Españolc.txt" gives "Español").
// Message files ("TVL_Espm.txt", 12 characters) give nothing.
std::string languageFromFileName(std::string_view fileName);

// The language names of the files in "Tra" of the data directory and of the
// supplied files together, each once, sorted with OrdenarIdiomas.
std::vector<std::string> listLanguages(const std::filesystem::path& dataDir);

// Selection sort, ascending, letter case ignored for every letter; of equal
// names the first found keeps its place first.
void OrdenarIdiomas(std::vector<std::string>& idiomas);

// One item of the language menu mnu_Idioma.
struct LanguageMenuItem {
    std::string caption;
    bool checked = false;
};

// The menu items at start-up: the language equal to IdiomaActual is ticked,
// and "Español" is shown as "Español (Argentina)".
std::vector<LanguageMenuItem> TildarMenuInicial(const std::vector<std::string>& idiomas,
                                                std::string_view idiomaActual);

// The caption a language has in the menu, and back: the language a menu
// caption stands for at a switch.
std::string menuCaptionOf(std::string_view idioma);
std::string languageOfMenuCaption(std::string_view caption);

// The language to start in when the layout file names idioma: idioma itself
// when both its files exist; otherwise Español, or else the first complete
// language of the list, and problem says which was taken instead. With no
// complete language at all, idioma stays (every text then shows its id).
struct StartLanguage {
    std::string idioma;
    std::string problem;  // empty when idioma is complete
};
StartLanguage startLanguage(const std::filesystem::path& dataDir, std::string_view idioma);

}  // namespace tarvelo::lang
