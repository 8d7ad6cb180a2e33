/*
 * Picks a first-run language from the POSIX message locale by matching its language code against a
 * fixed table of known languages. localeDeMensajes reads the environment, idiomaParaLocale maps a
 * locale to a language name, and codigoDeIdioma maps a name back to its code.
 */
#include "lang/IdiomaInicial.h"

#include <array>
#include <cstdlib>

#include "common/Text.h"

namespace tarvelo::lang {
namespace {

struct Conocido {
    std::string_view codigo;
    std::string_view propio;  // the name in the language itself
    std::string_view ingles;  // and in English
};

// The languages a language file may stand for, by ISO 639-1 code.
constexpr std::array kConocidos{
    Conocido{"es", "Espa\xC3\xB1ol", "Spanish"},
    Conocido{"en", "English", "English"},
    Conocido{"fr",
             "Fran\xC3\xA7"
             "ais",
             "French"},
    Conocido{"de", "Deutsch", "German"},
    Conocido{"it", "Italiano", "Italian"},
    Conocido{"pt", "Portugu\xC3\xAAs", "Portuguese"},
    Conocido{"ca", "Catal\xC3\xA0", "Catalan"},
    Conocido{"gl", "Galego", "Galician"},
    Conocido{"eu", "Euskara", "Basque"},
    Conocido{"nl", "Nederlands", "Dutch"},
};

}  // namespace

std::string localeDeMensajes() {
    // LC_ALL takes precedence, and a variable set to the empty text is passed over.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v)
            return v;
    }
    return {};
}

std::string idiomaParaLocale(std::string_view locale, const std::vector<std::string>& completos) {
    // language[_territory][.codeset][@modifier]
    const std::string_view codigo = locale.substr(0, locale.find_first_of("_.@"));
    for (const auto& c : kConocidos) {
        if (!text::equalsNoCase(codigo, c.codigo))
            continue;
        // Spanish is returned by its own name without checking completos; another known code gives
        // the name as spelled in completos. "en_US" with no English entry there, "C" or an empty
        // locale all end at the English default.
        if (c.codigo == "es")
            return std::string(c.propio);
        for (const auto& idioma : completos)
            if (text::equalsNoCase(idioma, c.propio) || text::equalsNoCase(idioma, c.ingles))
                return idioma;
    }
    return "English";
}

std::string codigoDeIdioma(std::string_view idioma) {
    for (const auto& c : kConocidos)
        if (text::equalsNoCase(idioma, c.propio) || text::equalsNoCase(idioma, c.ingles))
            return std::string(c.codigo);
    return {};
}

}  // namespace tarvelo::lang
