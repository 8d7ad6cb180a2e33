/*
 * Checks the window layout kept in Tvl.ini. positionValue turns one field into an int, while
 * formatIni and parseIni write and read the six-line text. parseIni fills each missing or bad
 * entry from the layout it is given. LeerIni and GuardarIni do the same on disk: they make a
 * missing file, back up a damaged one and decode Windows-1252. The helpers sample and expectSame
 * build and compare layouts, while SuppliedDir and LangEnv change environment variables for their
 * lifetime and put them back in their destructors.
 */
#include "settings/Layout.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <string>

#include "common/SafeFile.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using namespace tarvelo;
using namespace tarvelo::settings;
using tarvelo::test::TempDir;

namespace {

// Each pair is top then left, as formatIni writes them (705;6000); the negative, zero and
// five-digit values make a round trip show any loss of sign or width.
Layout sample() {
    Layout l;
    l.idiomaActual = "English";
    l.posVentanas = {{{705, 6000}, {-1200, -15360}, {0, 0}, {1500, 3000}, {900, 16000}}};
    return l;
}

// Only the language and the top and left of five entries are compared; nothing else in the two
// layouts is checked.
void expectSame(const Layout& a, const Layout& b) {
    EXPECT_EQ(a.idiomaActual, b.idiomaActual);
    for (std::size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(a.posVentanas[k].top, b.posVentanas[k].top) << "entry " << k;
        EXPECT_EQ(a.posVentanas[k].left, b.posVentanas[k].left) << "entry " << k;
    }
}

// Points the supplied files at a folder of the test for its lifetime.
class SuppliedDir {
  public:
    // TARVELO_SHARE_DIR is pointed at dir_, which already exists when this body runs; an earlier
    // value is kept to be put back, and an unset one leaves old_ empty.
    SuppliedDir() {
        if (const char* old = std::getenv("TARVELO_SHARE_DIR"))
            old_ = old;
        ::setenv("TARVELO_SHARE_DIR", dir_.path().c_str(), 1);
    }
    // An empty old_ means the variable was unset before, so it is unset again.
    ~SuppliedDir() {
        if (old_.empty())
            ::unsetenv("TARVELO_SHARE_DIR");
        else
            ::setenv("TARVELO_SHARE_DIR", old_.c_str(), 1);
    }
    const TempDir& dir() const { return dir_; }

  private:
    TempDir dir_;
    std::string old_;
};

}  // namespace

// The cases trace the rule: leading spaces and a plus sign are skipped, reading stops where the
// number can no longer continue (705abc gives 705, 12e gives 12), abc and an empty field give 0,
// halves go to the even neighbour (2.5 to 2, 3.5 to 4, -1.5 to -2), an exponent counts (1e3 is
// 1000) and values past int's range clamp to INT_MAX or INT_MIN.
TEST(Layout, ReadsTheLeadingNumberRoundedHalfToEven) {
    struct Case {
        const char* field;
        int value;
    } cases[] = {
        {"120.6", 121},
        {"-0", 0},
        {"", 0},
        {"2.5", 2},
        {"3.5", 4},
        {"-2.5", -2},
        {"-1.5", -2},
        {"0.5", 0},
        {" 705", 705},
        {"705abc", 705},
        {"abc", 0},
        {"+7", 7},
        {".5", 0},
        {"1e3", 1000},
        {"12e", 12},
        {"-15360", -15360},
        {"99999999999", INT_MAX},
        {"-99999999999", INT_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(positionValue(c.field), c.value) << c.field;
}

// One line per entry, language first, each ended by CR LF, with top and left joined by a
// semicolon; reading it back against defaultLayout must give no problems and the same values.
TEST(Layout, ReadsWhatItWritesNegativePositionsIncluded) {
    const std::string text = formatIni(sample());
    EXPECT_EQ(text,
              "[Idm]=English\r\n[Ppl]=705;6000\r\n[Dtl]=-1200;-15360\r\n[Exi]=0;0\r\n"
              "[Cfg]=1500;3000\r\n[Bsr]=900;16000\r\n");
    const IniReadResult r = parseIni(text, defaultLayout());
    EXPECT_TRUE(r.problems.empty());
    expectSame(r.layout, sample());

    // Tags are not read, only their length; LF line ends and a 1252 language name do.
    const IniReadResult odd =
        parseIni("[xxx]=Espa\xF1ol\n123456120.6;-0\n[Dtl]=;\n[Exi]=1;2;3\n[Cfg]=4;5\n[Bsr]=6;7",
                 defaultLayout());
    EXPECT_TRUE(odd.problems.empty());
    EXPECT_EQ(odd.layout.idiomaActual, "Espa\xF1ol");  // decoding is the file reader's job
    EXPECT_EQ(odd.layout.posVentanas[0].top, 121);
    EXPECT_EQ(odd.layout.posVentanas[0].left, 0);
    EXPECT_EQ(odd.layout.posVentanas[1].top, 0);
    EXPECT_EQ(odd.layout.posVentanas[2].left, 2);
    EXPECT_EQ(odd.layout.posVentanas[4].left, 7);
}

// An empty text is one problem and leaves the fallback whole; a text with only the language and
// first entry counts one problem per missing entry, four; an empty language is taken from the
// fallback and, like an entry with one number, is a problem of its own.
TEST(Layout, MissingEntriesComeFromTheDefaultOneByOne) {
    const Layout fallback = sample();
    struct Case {
        const char* text;
        std::size_t problems;
        const char* idioma;
        int firstTop, thirdLeft, lastLeft;
    } cases[] = {
        {"", 1, "English", 705, 0, 16000},
        {"[Idm]=Deutsch\r\n[Ppl]=1;2\r\n", 4, "Deutsch", 1, 0, 16000},
        {"[Idm]=\r\n[Ppl]=1;2\r\n[Dtl]=3;4\r\n[Exi]=5\r\n[Cfg]=7;8\r\n[Bsr]=9;10\r\n", 2, "English",
         1, 0, 10},
        {"[Idm]=Deutsch\r\n[Ppl]=1;2\r\n[Dtl]=3;4\r\n[Exi]=5;6\r\n[Cfg]=7;8\r\n[Bsr]=9;10\r\n", 0,
         "Deutsch", 1, 6, 10},
    };
    for (const auto& c : cases) {
        const IniReadResult r = parseIni(c.text, fallback);
        EXPECT_EQ(r.problems.size(), c.problems) << c.text;
        EXPECT_EQ(r.layout.idiomaActual, c.idioma) << c.text;
        EXPECT_EQ(r.layout.posVentanas[0].top, c.firstTop) << c.text;
        EXPECT_EQ(r.layout.posVentanas[2].left, c.thirdLeft) << c.text;
        EXPECT_EQ(r.layout.posVentanas[4].left, c.lastLeft) << c.text;
    }
}

// Sets LANG, with LC_ALL and LC_MESSAGES unset, for its lifetime.
class LangEnv {
  public:
    // All three are saved first, with std::optional telling an unset variable from an empty one;
    // LC_ALL and LC_MESSAGES are cleared because either would take precedence over LANG.
    explicit LangEnv(const char* lang) {
        for (int i = 0; i < 3; ++i)
            if (const char* v = std::getenv(kNames[i]))
                saved_[i] = v;
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_MESSAGES");
        ::setenv("LANG", lang, 1);
    }
    // Each variable goes back to its saved value, or is unset if it had none.
    ~LangEnv() {
        for (int i = 0; i < 3; ++i) {
            if (saved_[i])
                ::setenv(kNames[i], saved_[i]->c_str(), 1);
            else
                ::unsetenv(kNames[i]);
        }
    }

  private:
    // The order here fixes which slot of saved_ holds which variable.
    static constexpr const char* kNames[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::optional<std::string> saved_[3];
};

// The supplied Tvl.ini is sample() in Spanish, and four translation files make both languages
// available; the locale's language is chosen when it is one of them, English otherwise, as the
// ja_JP and C cases show.
TEST(Layout, AMissingFileIsMadeFromTheSuppliedDefaultInTheLocalesLanguage) {
    SuppliedDir supplied;
    Layout spanishDefault = sample();
    spanishDefault.idiomaActual = "Espa\xC3\xB1ol";
    supplied.dir().write("Tvl.ini", formatIni(spanishDefault));
    // Both languages complete among the supplied files.
    for (const char* f :
         {"TVL_Englishc.txt", "TVL_Engm.txt", "TVL_Espa\xC3\xB1olc.txt", "TVL_Espm.txt"})
        supplied.dir().write(std::string("Tra/") + f, "[0001]=x\r\n");

    const struct {
        const char* lang;
        std::string idioma;
    } cases[] = {{"en_US.UTF-8", "English"},
                 {"es_ES.UTF-8", "Espa\xC3\xB1ol"},
                 {"ja_JP.UTF-8", "English"},
                 {"C.UTF-8", "English"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        LangEnv env(c.lang);
        TempDir data;
        // With false the file is only read: its absence is one problem and nothing is created, yet
        // the language already follows the locale.
        const IniReadResult check = LeerIni(data.path(), false);
        EXPECT_FALSE(fs::exists(data / "Tvl.ini"));
        EXPECT_EQ(check.problems.size(), 1u);
        EXPECT_EQ(check.layout.idiomaActual, c.idioma);

        // The default call makes Tvl.ini from the supplied default with the locale's language and
        // reports it as created, with no problems.
        const IniReadResult r = LeerIni(data.path());
        EXPECT_TRUE(r.created);
        EXPECT_TRUE(r.problems.empty());
        Layout expected = sample();
        expected.idiomaActual = c.idioma;
        expectSame(r.layout, expected);
        EXPECT_EQ(data.read("Tvl.ini"), formatIni(expected));

        // From then on the file wins over the locale.
        LangEnv other(c.idioma == "English" ? "es_ES.UTF-8" : "en_US.UTF-8");
        EXPECT_EQ(LeerIni(data.path()).layout.idiomaActual, c.idioma);
    }
}

// A [Ppl] line with one number is a damaged entry: the file is copied byte for byte to
// Tvl.ini.bak, the language still comes from it, entry 0 comes from defaultLayout, and created
// stays false because the file existed.
TEST(Layout, ADamagedFileIsKeptAsACopyBeforeItIsReplaced) {
    TempDir data;
    const std::string damaged = "[Idm]=English\r\n[Ppl]=705\r\n";
    data.write("Tvl.ini", damaged);
    const IniReadResult r = LeerIni(data.path());
    EXPECT_FALSE(r.created);
    EXPECT_EQ(r.layout.idiomaActual, "English");
    EXPECT_EQ(r.layout.posVentanas[0].top, defaultLayout().posVentanas[0].top);
    EXPECT_EQ(data.read("Tvl.ini.bak"), damaged);

    data.write("Tvl.tmp", std::string(1000, 'x'));  // left over from an interrupted save
    // GuardarIni must succeed over a leftover Tvl.tmp larger than what it writes and leave no
    // Tvl.tmp behind.
    ASSERT_TRUE(GuardarIni(data.path(), r.layout).ok);
    EXPECT_FALSE(fs::exists(data / "Tvl.tmp"));
    const IniReadResult again = LeerIni(data.path());
    EXPECT_TRUE(again.problems.empty());
    expectSame(again.layout, r.layout);

    // A file written by the Windows program: Windows-1252.
    data.write("Tvl.ini",
               "[Idm]=Espa\xF1ol\r\n[Ppl]=1;2\r\n[Dtl]=3;4\r\n[Exi]=5;6\r\n"
               "[Cfg]=7;8\r\n[Bsr]=9;10\r\n");
    // parseIni keeps the raw byte, so this Windows-1252 name is turned into UTF-8 by LeerIni's
    // reading of the file.
    EXPECT_EQ(LeerIni(data.path()).layout.idiomaActual, "Espa\xC3\xB1ol");
}

TEST(Layout, TheSuppliedDefaultStartsInSpanishWithEveryWindowOnA1024x768Screen) {
    // The file as it is in the sources, and the built-in copy used without it.
    const auto text = readWholeFile(fs::path(TARVELO_SOURCE_DIR) / "resources" / "Tvl.ini");
    ASSERT_TRUE(text);
    Layout builtIn;
    {
        // With TARVELO_SHARE_DIR on an empty folder no supplied file is found, so defaultLayout
        // gives its built-in copy, which must equal the file in the sources.
        SuppliedDir none;
        builtIn = defaultLayout();
    }
    // Reading against an empty Layout turns any entry missing from the resource into a problem
    // instead of a quiet default.
    const IniReadResult r = parseIni(*text, Layout{});
    EXPECT_TRUE(r.problems.empty());
    EXPECT_EQ(*text, formatIni(r.layout));  // six lines, CR LF, as GuardarIni writes them
    const Layout& supplied = r.layout;
    expectSame(supplied, builtIn);
    EXPECT_EQ(supplied.idiomaActual, "Espa\xC3\xB1ol");
    // At 15 units per pixel the screen is 15360 by 11520, so a window of configSize fits when its
    // top is at most 6270 and its left at most 10110, and the main window when its left is at most
    // 10315.
    constexpr int width = 1024 * 15, height = 768 * 15, mainWidth = 5045, configSize = 5250;
    EXPECT_LE(supplied.posVentanas[0].left + mainWidth, width);
    for (std::size_t k = 0; k < 5; ++k) {
        const PosVentana& p = supplied.posVentanas[k];
        EXPECT_GE(p.top, 0);
        EXPECT_GE(p.left, 0);
        if (k == 0)
            continue;  // the main window: its width above, its height fits itself
        EXPECT_LE(p.top + configSize, height) << "entry " << k;
        EXPECT_LE(p.left + configSize, width) << "entry " << k;
    }
}
