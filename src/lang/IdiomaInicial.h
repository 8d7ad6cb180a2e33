#pragma once

#include <string>
#include <string_view>
#include <vector>

// The language of the first start, before the user has chosen one: the
// desktop's locale for messages.
namespace tarvelo::lang {

// The locale for messages as POSIX tells it: the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty; empty when none is.
std::string localeDeMensajes();

// The language for a locale ("es_AR.UTF-8", "fr", "C"): a Spanish locale gives
// Español; another gives its language when it is among completos (the
// languages whose files are all there), told by its own or its English name;
// anything else gives English.
std::string idiomaParaLocale(std::string_view locale, const std::vector<std::string>& completos);

// The language code of Tarvelo's language name ("Español" gives "es",
// "English" "en"); empty for a language it does not know.
std::string codigoDeIdioma(std::string_view idioma);

}  // namespace tarvelo::lang
