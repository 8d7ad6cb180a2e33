// The built tarvelo program, started as a user would: a second start and a
// start without a web browser.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "common/SafeFile.h"
#include "lang/Messages.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11WindowSystem.h"
#include "settings/Layout.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace tarvelo {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::WindowId;

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Makes the fake browser the desktop's default for HTML in the private
// XDG folders of the test display.
void registerFakeBrowser() {
    const fs::path apps = fs::path(env("XDG_DATA_HOME")) / "applications";
    fs::create_directories(apps);
    std::ofstream(apps / "tarvelo-fake-browser.desktop")
        << "[Desktop Entry]\nType=Application\nName=Fake Browser\nExec=" TARVELO_FAKE_BROWSER
           " %u\nMimeType=text/html;x-scheme-handler/http;\n";
    fs::create_directories(env("XDG_CONFIG_HOME"));
    std::ofstream(fs::path(env("XDG_CONFIG_HOME")) / "mimeapps.list")
        << "[Default Applications]\ntext/html=tarvelo-fake-browser.desktop\n"
           "x-scheme-handler/http=tarvelo-fake-browser.desktop\n";
}

int exitCode(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readLog(const fs::path& p) {
    return readWholeFile(p).value_or("");
}

class Programa : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(x11_.ok());
        registerFakeBrowser();
        ::setenv("TARVELO_HOME", home_.path().c_str(), 1);
        ::setenv("TARVELO_TEST_MESSAGEBOX_LOG", log().c_str(), 1);
    }

    fs::path log() const { return home_ / "boxes.log"; }

    // Runs a second tarvelo to its end; its exit code.
    int runToEnd() {
        test::ChildProcess p({TARVELO_EXE});
        return exitCode(p.stop(0, 90s));
    }

    WindowId mainWindow() { return windows_.findWindow("Tarvelo", std::string_view("Tarvelo")); }

    test::TempDir home_;
    platform::X11Connection x11_;
    platform::X11WindowSystem windows_{x11_.get(), x11_.screen()};
};

TEST_F(Programa, SecondStartRestoresLeavesOrReportsTheFirst) {
    test::ChildProcess first({TARVELO_EXE});
    WindowId id = 0;
    ASSERT_TRUE(
        test::waitUntil([&] { return (id = mainWindow()) != 0 && windows_.isVisible(id); }, 90s));
    const std::string invisible =
        "exclamation|Tarvelo|A previous instance of the application is running in invisible mode\n";

    // Visible and not minimised: the second start ends without a word.
    EXPECT_EQ(runToEnd(), 0);
    EXPECT_EQ(readLog(log()), "");
    EXPECT_FALSE(windows_.isMinimised(id));

    // Minimised: the second start restores it.
    windows_.sendSystemCommand(id, platform::SystemCommand::Minimize);
    ASSERT_TRUE(test::waitUntil([&] { return windows_.isMinimised(id); }, 30s));
    EXPECT_EQ(runToEnd(), 0);
    EXPECT_TRUE(test::waitUntil([&] { return !windows_.isMinimised(id); }, 30s));
    EXPECT_EQ(readLog(log()), "");

    // Hidden: the second start says that the first runs invisible.
    windows_.setHidden(id, true);
    ASSERT_TRUE(test::waitUntil([&] { return !windows_.isVisible(id); }, 30s));
    EXPECT_EQ(runToEnd(), 0);
    EXPECT_EQ(readLog(log()), invisible);
    windows_.setHidden(id, false);

    // The first instance still runs, alone.
    EXPECT_EQ(::waitpid(first.pid(), nullptr, WNOHANG), 0);
}

TEST_F(Programa, WithoutABrowserSaysSoAndLeavesNothingBehind) {
    // Desktop entries and MIME associations from empty folders only.
    test::TempDir xdg;
    fs::create_directories(xdg / "data");
    fs::create_directories(xdg / "config");
    const std::string saved[] = {env("XDG_DATA_DIRS"), env("XDG_DATA_HOME"), env("XDG_CONFIG_HOME"),
                                 env("XDG_CONFIG_DIRS")};
    ::setenv("XDG_DATA_DIRS", (xdg / "data").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (xdg / "data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (xdg / "config").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (xdg / "config").c_str(), 1);

    const int code = runToEnd();

    ::setenv("XDG_DATA_DIRS", saved[0].c_str(), 1);
    ::setenv("XDG_DATA_HOME", saved[1].c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", saved[2].c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", saved[3].c_str(), 1);

    EXPECT_EQ(code, 1);
    const std::string idioma = settings::LeerIni(home_.path(), false).layout.idiomaActual;
    const std::string text = lang::LeerMensaje(home_.path(), idioma, 114).campo(0);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(readLog(log()), "critical|Tarvelo|" + text + "\n");
    EXPECT_FALSE(fs::exists(home_ / "Tra" / "Krb_Test.html"));
    EXPECT_EQ(mainWindow(), 0u);
}

// Under Wayland the session's own browser windows are out of reach: the
// program says so once, when it is up, and runs on.
TEST_F(Programa, WaylandSessionIsToldOnceAtStart) {
    ::setenv("XDG_SESSION_TYPE", "wayland", 1);
    test::ChildProcess running({TARVELO_EXE});
    ::unsetenv("XDG_SESSION_TYPE");
    WindowId id = 0;
    ASSERT_TRUE(
        test::waitUntil([&] { return (id = mainWindow()) != 0 && windows_.isVisible(id); }, 90s));
    ASSERT_TRUE(test::waitUntil([&] { return !readLog(log()).empty(); }, 30s));
    const std::string idioma = settings::LeerIni(home_.path(), false).layout.idiomaActual;
    const lang::Mensaje aviso = lang::LeerMensaje(home_.path(), idioma, 106);
    ASSERT_FALSE(aviso.campo(0).empty());
    EXPECT_EQ(readLog(log()), "information|" + aviso.campo(1) + "|" + aviso.campo(0) + "\n");
    EXPECT_EQ(exitCode(running.stop(SIGTERM, 60s)), 0);
    EXPECT_EQ(readLog(log()), "information|" + aviso.campo(1) + "|" + aviso.campo(0) + "\n");
}

}  // namespace
}  // namespace tarvelo
