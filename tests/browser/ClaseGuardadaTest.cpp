/*
 * Checks the remembered browser class: guardarClase stores a class for an executable in a small
 * file, leerClaseGuardada gives it back only while that executable still exists with the same path
 * and modification time and the file parses cleanly, and rutaClaseGuardada places the file under
 * the XDG cache directory. Each test gets a fresh TempDir whose one-line shell script serves as
 * the executable.
 */
#include "browser/ClaseGuardada.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "support/TempDir.h"

namespace fs = std::filesystem;
using namespace tarvelo::browser;
using tarvelo::test::TempDir;

namespace {

class ClaseGuardada : public ::testing::Test {
  protected:
    // The executable must exist, since a read or save for a missing one gives no class.
    void SetUp() override { browser_ = dir_.write("bin/firefox-esr", "#!/bin/sh\n").string(); }
    fs::path file() const { return dir_ / "cache" / "tarvelo" / "browser-class"; }

    TempDir dir_;
    std::string browser_;
};

TEST_F(ClaseGuardada, RemembersTheClassForTheExecutableAsItIs) {
    EXPECT_FALSE(leerClaseGuardada(file(), browser_));
    ASSERT_TRUE(guardarClase(file(), browser_, "firefox-esr").ok);
    EXPECT_EQ(leerClaseGuardada(file(), browser_), "firefox-esr");
    // A save leaves no temporary file behind in the cache directory.
    EXPECT_TRUE(tarvelo::test::temporaryFilesIn(dir_ / "cache" / "tarvelo").empty());

    // Another executable, or this one changed (an update), is learnt again.
    const std::string other = dir_.write("bin/chromium", "#!/bin/sh\n").string();
    EXPECT_FALSE(leerClaseGuardada(file(), other));
    // Setting the time back a minute makes the saved entry stale, as an update would.
    fs::last_write_time(browser_, fs::last_write_time(browser_) - std::chrono::seconds(60));
    EXPECT_FALSE(leerClaseGuardada(file(), browser_));
    ASSERT_TRUE(guardarClase(file(), browser_, "Firefox-esr").ok);
    EXPECT_EQ(leerClaseGuardada(file(), browser_), "Firefox-esr");

    // A browser that is gone is not taken from the file either.
    fs::remove(browser_);
    EXPECT_FALSE(leerClaseGuardada(file(), browser_));
}

TEST_F(ClaseGuardada, ADamagedFileIsNoClass) {
    ASSERT_TRUE(guardarClase(file(), browser_, "firefox-esr").ok);
    const std::string good = *tarvelo::readWholeFile(file());
    // Each text breaks one thing the reader checks, from an empty file to a line with no usable
    // time.
    const std::string damaged[] = {
        "",
        good.substr(0, good.size() - 1),                       // cut short
        good.substr(0, good.find("class=")),                   // no class
        good + "class=\n",                                     // an empty class after it
        good + "colour=blue\n",                                // an unknown line
        std::string(20000, 'x'),                               // no file of ours
        "executable=" + browser_ + "\nmodified=x\nclass=a\n",  // no time
    };
    for (const auto& text : damaged) {
        dir_.write("cache/tarvelo/browser-class", text);
        // Only 80 characters are printed, so the 20000-character case stays readable.
        EXPECT_FALSE(leerClaseGuardada(file(), browser_)) << text.substr(0, 80);
    }
    // Nor is a folder in its place, and a save then fails without harm.
    fs::remove(file());
    // With a directory at the file's path, reading finds nothing and the failed save must leave
    // the directory in place.
    fs::create_directories(file());
    EXPECT_FALSE(leerClaseGuardada(file(), browser_));
    EXPECT_FALSE(guardarClase(file(), browser_, "firefox-esr").ok);
    EXPECT_TRUE(fs::is_directory(file()));
}

TEST_F(ClaseGuardada, NamesThatCannotStandOnOneLineAreNotKept) {
    EXPECT_FALSE(guardarClase(file(), browser_, "two\nlines").ok);
    EXPECT_FALSE(guardarClase(file(), browser_, "").ok);
    // An executable that does not exist cannot be saved for either.
    EXPECT_FALSE(guardarClase(file(), dir_.path().string() + "/no-such-browser", "x").ok);
    // None of the refused saves created the file.
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(ClaseGuardada, TheFileIsInTheUsersCacheDirectory) {
    const char* names[] = {"XDG_CACHE_HOME", "HOME"};
    // The variables are kept so the cases below do not leak into other tests.
    std::string saved[2];
    for (int i = 0; i < 2; ++i)
        saved[i] = std::getenv(names[i]) ? std::getenv(names[i]) : "";
    const struct {
        const char* xdg;
        const char* home;
        fs::path file;
    } cases[] = {
        {"/c", "/h", "/c/tarvelo/browser-class"},
        {"", "/h", "/h/.cache/tarvelo/browser-class"},
        {"relative", "/h", "/h/.cache/tarvelo/browser-class"},  // ignored, as XDG says
        {"", "", ""},
    };
    for (const auto& c : cases) {
        ::setenv("XDG_CACHE_HOME", c.xdg, 1);
        ::setenv("HOME", c.home, 1);
        // A relative XDG_CACHE_HOME falls back to $HOME/.cache, and with neither variable set the
        // path is empty.
        EXPECT_EQ(rutaClaseGuardada(), c.file) << c.xdg << " " << c.home;
    }
    for (int i = 0; i < 2; ++i)
        ::setenv(names[i], saved[i].c_str(), 1);
}

}  // namespace
