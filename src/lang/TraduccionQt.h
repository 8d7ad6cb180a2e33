#pragma once

#include <string_view>

// Qt's own texts (the buttons of standard dialogs, the file and folder
// dialogs) in the current language, from the Qt translations of the system.
namespace tarvelo::lang {

// Replaces the translator of Qt's texts by the one of idioma; English, a
// language Qt has no translation of, or one Tarvelo cannot tell, leaves Qt's
// own English texts. Called at start and at every language switch.
void traducirQt(std::string_view idioma);

}  // namespace tarvelo::lang
