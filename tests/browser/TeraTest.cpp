#include "browser/Tera.h"

#include <gtest/gtest.h>

#include "browser/PaginaPrueba.h"
#include "browser/TeraCipher.h"
#include "common/SafeFile.h"
#include "support/TempDir.h"

namespace tarvelo::browser {
namespace {

using test::TempDir;

// Entries 01 to 28 with short values; 17 spans two lines, 28 is the last.
std::string plainStore() {
    std::string s;
    for (int n = 1; n <= 28; ++n) {
        char m[8];
        std::snprintf(m, sizeof m, "|%02d|=", n);
        s += m;
        s += n == 17 ? "<title>KRB - Tvl - Test</title>\r\nbody" : "value " + std::to_string(n);
        s += "\r\n";
    }
    return s;
}

TEST(TeraTest, EntryRunsToTheNextMarkerLessTheLineBreak) {
    const std::string plain = plainStore();
    struct Case {
        int n;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {5, "value 5"},  // the marker is |05|=
        {17, "<title>KRB - Tvl - Test</title>\r\nbody"},
        {27, "value 27"},
        {28, "value 28\r\n"},  // the last runs to the end of the text
        {29, std::nullopt},
        {0, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(entradaTera(plain, c.n), c.value) << "entry " << c.n;
}

TEST(TeraTest, EdgesOfTheMarkerRules) {
    // Above 27 everything after the marker belongs to the entry, later markers too.
    EXPECT_EQ(entradaTera("|28|=a\r\n|29|=b\r\n", 28), "a\r\n|29|=b\r\n");
    // A missing next marker lets the entry run to the end.
    EXPECT_EQ(entradaTera("|01|=a\r\n|03|=c\r\n", 1), "a\r\n|03|=c\r\n");
    // A value shorter than the line break it should lose is empty, not a crash.
    EXPECT_EQ(entradaTera("|01|=|02|=x", 1), "");
    // The first occurrence of the marker counts.
    EXPECT_EQ(entradaTera("|02|=x\r\n|03|=y\r\n|02|=z\r\n", 2), "x");
}

TEST(TeraTest, ReadsTheScrambledFile) {
    TempDir dir;
    const auto store = dir.write("Tera", tera::scramble(plainStore()));
    EXPECT_EQ(CadenaTera(12, store), "value 12");
    EXPECT_EQ(CadenaTera(17, store), "<title>KRB - Tvl - Test</title>\r\nbody");
    EXPECT_EQ(CadenaTera(12, dir / "missing"), std::nullopt);
    // Unscrambled as it lies, the same file gives nothing.
    const auto plainFile = dir.write("Plain", plainStore());
    EXPECT_EQ(CadenaTera(12, plainFile), std::nullopt);
}

TEST(TeraTest, TheBuiltStoreHoldsTheTestPage) {
    const auto page = CadenaTera(kEntradaPaginaPrueba);
    ASSERT_TRUE(page) << rutaTera();
    EXPECT_NE(page->find("<title>KRB - Tvl - Test"), std::string::npos) << *page;
    EXPECT_TRUE(page->ends_with("</html>")) << "no line break or next entry in the page";
    const auto stored = readWholeFile(rutaTera());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->find("KRB"), std::string::npos) << "the store is kept scrambled";
    for (int n = 1; n <= 28; ++n)
        EXPECT_TRUE(CadenaTera(n)) << "entry " << n;
}

TEST(PaginaPruebaTest, ReplacesAnOldFileWithEntry17Exactly) {
    TempDir dir;
    const auto store = dir.write("Tera", tera::scramble(plainStore()));
    const auto page = rutaPaginaPrueba(dir.path());
    dir.write("Tra/Krb_Test.html", "an old, much longer test page left from an earlier run");
    ASSERT_TRUE(CrearPaginaPrueba(page, store));
    EXPECT_EQ(dir.read("Tra/Krb_Test.html"), "<title>KRB - Tvl - Test</title>\r\nbody");
    EXPECT_TRUE(BorrarPaginaPrueba(page));
    EXPECT_FALSE(std::filesystem::exists(page));
    EXPECT_TRUE(BorrarPaginaPrueba(page)) << "nothing to delete is fine";
}

TEST(PaginaPruebaTest, FailsWithoutStoreOrWritableFolder) {
    TempDir dir;
    const auto store = dir.write("Tera", tera::scramble(plainStore()));
    const auto page = rutaPaginaPrueba(dir.path());
    EXPECT_FALSE(CrearPaginaPruebaConReintentos(page, dir / "no-store"));
    EXPECT_FALSE(std::filesystem::exists(page));
    // "Tra" is a file: the page cannot be written.
    TempDir other;
    other.write("Tra", "not a folder");
    EXPECT_FALSE(CrearPaginaPrueba(rutaPaginaPrueba(other.path()), store));
    // A store without entry 17.
    const auto shortStore = dir.write("Short", tera::scramble("|01|=a\r\n|02|=b\r\n"));
    EXPECT_FALSE(CrearPaginaPrueba(page, shortStore));
}

}  // namespace
}  // namespace tarvelo::browser
