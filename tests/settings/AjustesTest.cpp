// Tarvelo.conf: defaults, values in their bounds, lines the program does not
// know kept as written, and the file's place.

#include "settings/Ajustes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/TempDir.h"

using namespace tarvelo::settings;
using tarvelo::test::TempDir;
namespace fs = std::filesystem;

namespace {

constexpr AjusteEnteros kAnchos{"Window", "Columns", 10, 2000, 7};
constexpr AjusteEntero kAlto{"Window", "Pane", 200, 50, 5000};

}  // namespace

TEST(Ajustes, AMissingFileGivesTheDefaultsAndIsMadeWithItsFolder) {
    TempDir dir;
    const fs::path file = dir / "config/tarvelo/Tarvelo.conf";
    Ajustes a = Ajustes::leer(file);
    EXPECT_TRUE(a.error().empty());
    EXPECT_EQ(a.valor(kCopiasConservadas), 15);
    EXPECT_EQ(a.valor(kAnchos), std::vector<int>{});
    a.poner(kCopiasConservadas, 4);
    a.poner(kAnchos, {120, 5, 300});  // 5 is below the bound
    ASSERT_TRUE(a.guardar().ok);
    EXPECT_EQ(dir.read("config/tarvelo/Tarvelo.conf"),
              "[Backups]\nKept=4\n\n[Window]\nColumns=120,10,300\n");
    const Ajustes b = Ajustes::leer(file);
    EXPECT_EQ(b.valor(kCopiasConservadas), 4);
    EXPECT_EQ(b.valor(kAnchos), (std::vector<int>{120, 10, 300}));
}

// Keys, sections and comments of a newer version or of the user stay as
// they are; a value is changed in its place, a new key goes at the end of
// its section; names are matched without regard to case.
TEST(Ajustes, WhatTheProgramDoesNotKnowIsKept) {
    TempDir dir;
    dir.write("Tarvelo.conf",
              "# my settings\r\n[backups]\r\n  kept = 3 \r\nFuture=yes\r\n\r\n[Other]\r\nx=1\r\n");
    Ajustes a = Ajustes::leer(dir / "Tarvelo.conf");
    EXPECT_EQ(a.valor(kCopiasConservadas), 3);
    a.poner(kCopiasConservadas, 30);
    a.poner(kAlto, 640);
    a.poner(kAnchos, {});
    ASSERT_TRUE(a.guardar().ok);
    EXPECT_EQ(dir.read("Tarvelo.conf"),
              "# my settings\n[backups]\nkept=30\nFuture=yes\n\n[Other]\nx=1\n\n[Window]\n"
              "Pane=640\nColumns=\n");
    EXPECT_EQ(Ajustes::leer(dir / "Tarvelo.conf").valor(kAlto), 640);

    // Stray carriage returns and byte-order marks are no part of a line: the
    // file reads as it reads once written without them.
    dir.write("Tarvelo.conf", "\xEF\xBB\xBF\xEF\xBB\xBF[Backups]\r\r\nKept=5\r\n");
    EXPECT_EQ(Ajustes::leer(dir / "Tarvelo.conf").valor(kCopiasConservadas), 5);
}

// A value that is no number, or out of its bounds, gives the default and
// says why; so does a list with any such number.
TEST(Ajustes, AValueThatDoesNotFitGivesTheDefault) {
    TempDir dir;
    const struct {
        const char* linea;
        int valor;
        bool problema;
    } casos[] = {
        {"Kept=0", 0, false},    {"Kept=1000", 1000, false}, {"Kept=-1", 15, true},
        {"Kept=1001", 15, true}, {"Kept=ten", 15, true},     {"Kept=7x", 15, true},
        {"Kept=", 15, true},     {"Kept=15", 15, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linea);
        dir.write("Tarvelo.conf", std::string("[Backups]\n") + c.linea + "\n");
        const Ajustes a = Ajustes::leer(dir / "Tarvelo.conf");
        EXPECT_EQ(a.valor(kCopiasConservadas), c.valor);
        EXPECT_EQ(!a.problema(kCopiasConservadas).empty(), c.problema);
    }
    dir.write("Tarvelo.conf", "[Window]\nColumns=100,abc,30\n");
    EXPECT_EQ(Ajustes::leer(dir / "Tarvelo.conf").valor(kAnchos), std::vector<int>{});
}

// A file that cannot be read (here a folder in its place) gives the
// defaults and is never written over.
TEST(Ajustes, AFileThatCannotBeReadIsLeftAlone) {
    TempDir dir;
    fs::create_directories(dir / "Tarvelo.conf");
    Ajustes a = Ajustes::leer(dir / "Tarvelo.conf");
    EXPECT_FALSE(a.error().empty());
    EXPECT_EQ(a.valor(kCopiasConservadas), 15);
    a.poner(kCopiasConservadas, 2);
    EXPECT_FALSE(a.guardar().ok);
    EXPECT_TRUE(fs::is_directory(dir / "Tarvelo.conf"));
}

TEST(Ajustes, TheFileLivesInTheUsersConfigurationFolder) {
    const char* antesXdg = std::getenv("XDG_CONFIG_HOME");
    const std::string guardado = antesXdg ? antesXdg : "";
    ::setenv("XDG_CONFIG_HOME", "/x/config", 1);
    EXPECT_EQ(archivoAjustes(), fs::path("/x/config/tarvelo/Tarvelo.conf"));
    // A relative path is ignored, as the XDG rules say.
    ::setenv("XDG_CONFIG_HOME", "config", 1);
    EXPECT_EQ(archivoAjustes(), fs::path(std::getenv("HOME")) / ".config/tarvelo/Tarvelo.conf");
    if (antesXdg)
        ::setenv("XDG_CONFIG_HOME", guardado.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}
