/*
 * Checks how language names, file names, menu captions and message texts are derived from the
 * translation files in a "Tra" folder. Languages are looked for in two places: the data directory
 * passed to each call and the supplied folder named by TARVELO_SHARE_DIR. SuppliedDir points that
 * variable at a temporary folder for one test and puts the old value back afterwards. Most tests
 * write empty files into one or both folders and then check which languages are listed, found
 * complete or chosen at start. The message and caption tests write real entries and check that
 * each lookup reads them from disk.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "lang/CaptionFile.h"
#include "lang/LanguageFiles.h"
#include "lang/Languages.h"
#include "lang/Messages.h"
#include "support/TempDir.h"

using namespace tarvelo::lang;
using tarvelo::test::TempDir;
using Names = std::vector<std::string>;

namespace {

// Holds one two-byte UTF-8 character, so its length in characters is one less than its length in
// bytes; several cases below depend on that difference.
const std::string kEspanol = "Espa\xC3\xB1ol";

// Points the supplied files at a folder of the test for its lifetime.
class SuppliedDir {
  public:
    // dir_ is built before this body runs, so its path exists when the variable is set; any
    // earlier value is kept for the destructor.
    SuppliedDir() {
        if (const char* old = std::getenv("TARVELO_SHARE_DIR"))
            old_ = old;
        ::setenv("TARVELO_SHARE_DIR", dir_.path().c_str(), 1);
    }
    // Puts back the recorded value; when none was recorded, including an empty one, the variable
    // is removed instead.
    ~SuppliedDir() {
        if (old_.empty())
            ::unsetenv("TARVELO_SHARE_DIR");
        else
            ::setenv("TARVELO_SHARE_DIR", old_.c_str(), 1);
    }
    const TempDir& dir() const { return dir_; }

  private:
    // Declared before old_, so the folder exists before the constructor body changes the
    // environment.
    TempDir dir_;
    std::string old_;
};

}  // namespace

// A caption file is "TVL_" + name + "c.txt", so a four-character name gives 13 characters, as
// "TVL_Abcdc.txt" does; the 12-character message file name gets no language. Lengths are expected
// in characters, as the kEspanol case shows.
TEST(Languages, NamesALanguageByItsCaptionFileOnly) {
    struct Case {
        std::string file, language;
    } cases[] = {
        {"TVL_" + kEspanol + "c.txt", kEspanol},  // 16 characters, 17 bytes
        {"TVL_Espm.txt", ""},                     // message file: exactly 12 characters
        {"TVL_Englishc.txt", "English"},
        {"TVL_Abcdc.txt", "Abcd"},  // 13 characters
        {"TvlEsp.html", ""},
        {"tvl_Englishc.txt", ""},    // the file lookup is case-sensitive
        {"TVL_Englishctxt!", ""},    // "TVL_*.*" needs a dot
        {"TVL_\xF1oquisc.txt", ""},  // not UTF-8: no file we could open by that name
    };
    // The file name is streamed into each failure message, so a failing row can be told apart.
    for (const auto& c : cases)
        EXPECT_EQ(languageFromFileName(c.file), c.language) << c.file;
}

// Only caption files name languages; message and help files add none. A name found in both folders
// appears once.
TEST(Languages, ListsTheUnionOfDataAndSuppliedFilesSorted) {
    SuppliedDir supplied;
    supplied.dir().write("Tra/TVL_Englishc.txt", "");
    supplied.dir().write("Tra/TVL_Engm.txt", "");
    supplied.dir().write("Tra/TVL_" + kEspanol + "c.txt", "");
    supplied.dir().write("Tra/TVL_Espm.txt", "");
    supplied.dir().write("Tra/TvlEsp.html", "");
    TempDir data;
    data.write("Tra/TVL_" + kEspanol + "c.txt", "");  // the user's own copy
    data.write("Tra/TVL_deutschc.txt", "");
    data.write("Tra/TVL_deum.txt", "");
    data.write("Tra/Krb_Test.html", "");

    // Sorted ignoring case, so "deutsch" comes before "English".
    EXPECT_EQ(listLanguages(data.path()), (Names{"deutsch", "English", kEspanol}));

    // With no data folder, the supplied files alone are listed.
    TempDir noTra;  // a data directory without "Tra" yet
    EXPECT_EQ(listLanguages(noTra.path()), (Names{"English", kEspanol}));
}

// In the second case the first pass finds "a" at index 2 and swaps it with "b" at index 0, giving
// a, B, b; the two equal-ignoring-case strings end up swapped. The third case expects case to be
// ignored for two-byte characters as well.
TEST(Languages, SortsBySelectionIgnoringCase) {
    struct Case {
        Names in, out;
    } cases[] = {
        {{kEspanol, "English", "deutsch"}, {"deutsch", "English", kEspanol}},
        {{"b", "B", "a"}, {"a", "B", "b"}},  // selection sort: the equal pair changes order
        {{"\xC3\x89"
          "b",
          "\xC3\xA9"
          "a"},
         {"\xC3\xA9"
          "a",
          "\xC3\x89"
          "b"}},  // Éb, éa
        {{}, {}},
    };
    // Not const, because OrdenarIdiomas sorts the vector in place.
    for (auto& c : cases) {
        OrdenarIdiomas(c.in);
        EXPECT_EQ(c.in, c.out);
    }
}

// Items keep the order of the list; only the current language is checked, and kEspanol always gets
// " (Argentina)" added, whether it is current or not.
TEST(Languages, ShowsSpanishAsArgentinianInTheMenuAndTicksTheCurrentLanguage) {
    const Names list{"deutsch", "English", kEspanol};
    auto items = TildarMenuInicial(list, kEspanol);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2].caption, kEspanol + " (Argentina)");
    EXPECT_TRUE(items[2].checked);
    EXPECT_FALSE(items[0].checked || items[1].checked);

    items = TildarMenuInicial(list, "English");
    EXPECT_EQ(items[1].caption, "English");
    EXPECT_TRUE(items[1].checked);
    EXPECT_FALSE(items[2].checked);
    EXPECT_EQ(items[2].caption, kEspanol + " (Argentina)");

    // languageOfMenuCaption undoes that suffix; other captions map to themselves.
    EXPECT_EQ(languageOfMenuCaption(kEspanol + " (Argentina)"), kEspanol);
    EXPECT_EQ(languageOfMenuCaption("English"), "English");
    EXPECT_EQ(menuCaptionOf("English"), "English");
}

// The caption file uses the whole name; the message and help files use only its first three
// characters, for example "Esp" and "Eng".
TEST(Languages, NamesTheFilesOfALanguageByItsFirstThreeCharacters) {
    EXPECT_EQ(captionFileName(kEspanol), "TVL_" + kEspanol + "c.txt");
    EXPECT_EQ(messageFileName(kEspanol), "TVL_Espm.txt");
    EXPECT_EQ(helpFileName("English"), "TvlEng.html");
    // The first character takes two bytes, so the first three characters are four bytes long.
    EXPECT_EQ(messageFileName("\xC3\x91"
                              "and\xC3\xBA"),
              "TVL_\xC3\x91"
              "anm.txt");  // characters, not bytes
}

// A language counts as complete only when both its caption file and its message file exist, in
// either folder.
TEST(Languages, ALanguageIsCompleteOnlyWithBothFiles) {
    SuppliedDir supplied;
    supplied.dir().write("Tra/TVL_Englishc.txt", "");
    supplied.dir().write("Tra/TVL_Engm.txt", "");
    TempDir data;
    data.write("Tra/TVL_deutschc.txt", "");
    data.write(
        "Tra/TVL_Fran\xC3\xA7"
        "aism.txt",
        "");
    data.write("Tra/TVL_Fram.txt", "");

    EXPECT_TRUE(isLanguageComplete(data.path(), "English"));
    EXPECT_FALSE(isLanguageComplete(data.path(), "deutsch"));  // no TVL_deum.txt
    // Its message file is named with the whole name, not the first three characters, and no
    // caption file exists, so it is incomplete.
    EXPECT_FALSE(isLanguageComplete(data.path(),
                                    "Fran\xC3\xA7"
                                    "ais"));  // no caption file
    // An empty name never counts as complete.
    EXPECT_FALSE(isLanguageComplete(data.path(), ""));
    // Adding the missing file afterwards changes the answer, so each call looks at the disk again.
    data.write("Tra/TVL_deum.txt", "");
    EXPECT_TRUE(isLanguageComplete(data.path(), "deutsch"));
}

// A saved language that is complete is kept with no problem text. An incomplete one is replaced by
// a complete language, and the problem names the missing file. When nothing at all is complete,
// the saved name is kept and a problem is still reported.
TEST(Languages, StartsInAnotherLanguageWhenTheSavedOneIsIncomplete) {
    SuppliedDir supplied;
    TempDir data;
    data.write("Tra/TVL_Englishc.txt", "");
    data.write("Tra/TVL_Engm.txt", "");
    data.write("Tra/TVL_deutschc.txt", "");  // no message file

    StartLanguage s = startLanguage(data.path(), "English");
    EXPECT_EQ(s.idioma, "English");
    EXPECT_EQ(s.problem, "");

    s = startLanguage(data.path(), "deutsch");
    EXPECT_EQ(s.idioma, "English");
    EXPECT_NE(s.problem.find("TVL_deum.txt"), std::string::npos) << s.problem;

    supplied.dir().write("Tra/TVL_" + kEspanol + "c.txt", "");
    supplied.dir().write("Tra/TVL_Espm.txt", "");
    // With no saved language, kEspanol is chosen ahead of English, although both are complete.
    EXPECT_EQ(startLanguage(data.path(), "").idioma, kEspanol);  // Spanish first

    TempDir empty;
    // Nested after supplied, so it points the variable at another empty folder. It is destroyed
    // first, which puts supplied's path back before supplied restores the original value.
    SuppliedDir none;
    s = startLanguage(empty.path(), "deutsch");
    EXPECT_EQ(s.idioma, "deutsch");
    EXPECT_FALSE(s.problem.empty());
}

// Entries look like "[007]=a|b" with CRLF endings, and fields are split on '|'. Once the data
// folder has its own file, that file is used instead of the supplied one.
TEST(Messages, ReadsTheMessageFileOnEveryCall) {
    SuppliedDir supplied;
    supplied.dir().write("Tra/TVL_Engm.txt", "[007]=Supplied|Exit\r\n");
    TempDir data;

    EXPECT_EQ(LeerMensaje(data.path(), "English", 7).campos, (Names{"Supplied", "Exit"}));
    data.write("Tra/TVL_Engm.txt", "[007]=Do you want to exit?|Exit\r\n[102]=N|Mi|Ma\r\n");
    EXPECT_EQ(LeerMensaje(data.path(), "English", 7).campo(0), "Do you want to exit?");
    EXPECT_EQ(LeerMensaje(data.path(), "English", 102).campos, (Names{"N", "Mi", "Ma"}));

    // A number that is not in the file is not found, and its only field is the number itself in
    // decimal.
    const Mensaje missing = LeerMensaje(data.path(), "English", 114);
    EXPECT_FALSE(missing.encontrado);
    EXPECT_EQ(missing.campos, Names{"114"});
    // With no file for the language at all, the number comes back padded to three digits.
    EXPECT_EQ(LeerMensaje(data.path(), "Klingon", 7).campos, Names{"007"});
}

// Each byte above 0x7F is expected to come back as its two-byte UTF-8 form; for example, 0xE1
// becomes C3 A1.
TEST(Messages, ReadsFilesMadeInWindows1252) {
    TempDir data;
    data.write("Tra/TVL_Espm.txt", "[109]=Mis p\xE1ginas\r\n[103]=\xBFIdioma?|Atenci\xF3n\r\n");
    EXPECT_EQ(LeerMensaje(data.path(), kEspanol, 109).campo(0), "Mis p\xC3\xA1ginas");
    EXPECT_EQ(LeerMensaje(data.path(), kEspanol, 103).campos,
              (Names{"\xC2\xBFIdioma?", "Atenci\xC3\xB3n"}));

    data.write("Tra/TVL_" + kEspanol + "c.txt", "[0038]=Mis p\xE1ginas|Carpeta\r\n");
    const CaptionFile captions = CaptionFile::load(data.path(), kEspanol);
    EXPECT_TRUE(captions.loaded());
    EXPECT_EQ(captions.lookup("0038").campos, (Names{"Mis p\xC3\xA1ginas", "Carpeta"}));
    // A four-digit key that is missing comes back as its own only field, as message numbers do.
    EXPECT_EQ(captions.lookup("0029").campos, Names{"0029"});

    // Loading a language with no caption file gives loaded() false, but lookup still answers with
    // the key.
    const CaptionFile none = CaptionFile::load(data.path(), "Klingon");
    EXPECT_FALSE(none.loaded());
    EXPECT_EQ(none.lookup("0029").campo(0), "0029");
}
