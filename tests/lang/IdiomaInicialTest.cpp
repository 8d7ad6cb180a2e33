/*
 * Tests how the starting language is chosen from the environment. localeDeMensajes takes the first
 * of LC_ALL, LC_MESSAGES and LANG that is set and not empty; idiomaParaLocale maps that locale's
 * language code to an installed language name, falling back to English; codigoDeIdioma gives a
 * name's two-letter code. LocaleEnv sets the variables for a single case and puts back the
 * previous ones afterwards.
 */
#include "lang/IdiomaInicial.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace tarvelo::lang;

namespace {

// "Español" written as UTF-8 bytes, as it appears in the language lists.
const std::string kEspanol = "Espa\xC3\xB1ol";

// Sets or unsets the locale variables for its lifetime.
class LocaleEnv {
  public:
    // Saves the three variables first, so that the destructor can restore what was there before
    // this object changed them.
    LocaleEnv(std::optional<std::string> all, std::optional<std::string> messages,
              std::optional<std::string> lang) {
        for (int i = 0; i < 3; ++i) {
            if (const char* v = std::getenv(kNames[i]))
                saved_[i] = v;
        }
        set(0, all);
        set(1, messages);
        set(2, lang);
    }
    // A variable that was not set at construction has no saved value and is unset again.
    ~LocaleEnv() {
        for (int i = 0; i < 3; ++i)
            set(i, saved_[i]);
    }

  private:
    static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    static void set(int i, const std::optional<std::string>& v) {
        if (v)
            ::setenv(kNames[i], v->c_str(), 1);
        else
            ::unsetenv(kNames[i]);
    }
    // nullopt stands for a variable that was absent.
    std::optional<std::string> saved_[3];
};

}  // namespace

TEST(IdiomaInicial, TheFirstSetAndNonEmptyLocaleVariableWins) {
    const struct {
        std::optional<std::string> all, messages, lang;
        std::string locale;
    } cases[] = {
        {"es_AR.UTF-8", "en_GB.UTF-8", "fr_FR.UTF-8", "es_AR.UTF-8"},
        {std::nullopt, "en_GB.UTF-8", "es_ES.UTF-8", "en_GB.UTF-8"},
        {"", "", "es_ES.UTF-8", "es_ES.UTF-8"},  // set but empty counts as unset
        {std::nullopt, std::nullopt, "de_DE", "de_DE"},
        {std::nullopt, std::nullopt, std::nullopt, ""},
    };
    // Each case's environment lasts one loop pass: env is destroyed before the next case is set.
    for (const auto& c : cases) {
        LocaleEnv env(c.all, c.messages, c.lang);
        EXPECT_EQ(localeDeMensajes(), c.locale) << c.locale;
    }
}

// Only the part before "_", "." or "@" counts, in either letter case, and it must be the whole
// code: "esperanto" does not match "es". Spanish is chosen even without its files, other languages
// only when installed.
TEST(IdiomaInicial, ALocaleGivesItsLanguageWhenItsFilesAreThereElseEnglish) {
    const std::vector<std::string> installed{"deutsch", "English", kEspanol};
    const std::vector<std::string> withFrench{"English", kEspanol, "French"};
    const std::vector<std::string> none;
    const struct {
        std::string locale;
        const std::vector<std::string>& completos;
        std::string idioma;
    } cases[] = {
        {"es", installed, kEspanol},
        {"es_AR.UTF-8", installed, kEspanol},
        {"es_ES@euro", installed, kEspanol},
        {"ES_mx", installed, kEspanol},
        {"es_ES.UTF-8", none, kEspanol},  // Spanish even when its files are gone
        {"en_US.UTF-8", installed, "English"},
        {"de_DE.UTF-8", installed, "deutsch"},  // its own name, letter case aside
        {"fr_CA", withFrench, "French"},        // or its English name
        {"fr_FR.UTF-8", installed, "English"},  // no French files
        {"ja_JP.UTF-8", installed, "English"},  // a language Tarvelo does not know
        {"C.UTF-8", installed, "English"},
        {"POSIX", installed, "English"},
        {"", installed, "English"},
        {"esperanto", installed, "English"},  // no prefix match
    };
    for (const auto& c : cases)
        EXPECT_EQ(idiomaParaLocale(c.locale, c.completos), c.idioma) << c.locale;
}

TEST(IdiomaInicial, LanguageCodesOfTheLanguageNames) {
    EXPECT_EQ(codigoDeIdioma(kEspanol), "es");
    EXPECT_EQ(codigoDeIdioma("English"), "en");
    EXPECT_EQ(codigoDeIdioma("deutsch"), "de");
    // A name without a known code gives an empty string.
    EXPECT_EQ(codigoDeIdioma("Klingon"), "");
}
