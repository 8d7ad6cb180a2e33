// The built tarvelo program, started as a user would: a second start, a
// start without a web browser, and the start-up programs from start to exit.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "common/SafeFile.h"
#include "lang/Messages.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11WindowSystem.h"
#include "programs/ExeIni.h"
#include "settings/Layout.h"
#include "support/ChildProcess.h"
#include "support/ShellCommand.h"
#include "support/TempDir.h"
#include "support/TestClient.h"
#include "tree/TaskStore.h"
#include "tree/TaskTree.h"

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

class Programa : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(x11_.ok());
        registerFakeBrowser();
        ::setenv("TARVELO_HOME", home_.path().c_str(), 1);
    }

    // A message box is marked a dialog for the window manager; the main
    // window, whose title it may share, is not.
    static bool esDialogo(WindowId id) {
        const std::string out =
            test::run("xprop -id " + std::to_string(id) + " _NET_WM_WINDOW_TYPE").output;
        return out.find("_NET_WM_WINDOW_TYPE_DIALOG") != std::string::npos;
    }

    // The message boxes of a process with that title, on screen.
    std::vector<WindowId> cajas(pid_t pid, const std::string& titulo) {
        std::vector<WindowId> r;
        for (const auto& w : windows_.windowsOfProcess(static_cast<std::uint32_t>(pid)))
            if (w.visible && w.title == titulo && esDialogo(w.id))
                r.push_back(w.id);
        return r;
    }

    // Waits for the one box of the process with that title and closes it as
    // the user would with its close button; false when none came.
    bool cerrarCaja(pid_t pid, const std::string& titulo) {
        std::vector<WindowId> hay;
        if (!test::waitUntil([&] { return !(hay = cajas(pid, titulo)).empty(); }, 60s))
            return false;
        EXPECT_EQ(hay.size(), 1u);
        windows_.close(hay.front());
        return test::waitUntil([&] { return cajas(pid, titulo).empty(); }, 30s);
    }

    // Runs a second tarvelo to its end; its exit code.
    int runToEnd() {
        test::ChildProcess p({TARVELO_EXE});
        return exitCode(p.stop(0, 90s));
    }

    WindowId mainWindow() { return windows_.findWindow("Tarvelo", std::string_view("Tarvelo")); }

    // The window's place and size on the screen, as the X server has it.
    static std::array<int, 4> geometria(WindowId id) {
        const std::string out = test::run("xwininfo -id " + std::to_string(id)).output;
        std::array<int, 4> g{-1, -1, -1, -1};
        const char* campos[] = {
            "Absolute upper-left X:", "Absolute upper-left Y:", "Width:", "Height:"};
        for (int i = 0; i < 4; ++i)
            if (auto at = out.find(campos[i]); at != std::string::npos)
                g[i] = std::atoi(out.c_str() + at + std::strlen(campos[i]));
        return g;
    }

    // The active window as the window manager says.
    static WindowId activa() {
        const std::string out = test::run("xprop -root _NET_ACTIVE_WINDOW").output;
        const auto at = out.find("# 0x");
        return at == std::string::npos ? 0 : std::strtoul(out.c_str() + at + 2, nullptr, 16);
    }

    test::TempDir home_;
    platform::X11Connection x11_;
    platform::X11WindowSystem windows_{x11_.get(), x11_.screen()};
};

TEST_F(Programa, SecondStartRestoresLeavesOrReportsTheFirst) {
    test::ChildProcess first({TARVELO_EXE});
    WindowId id = 0;
    ASSERT_TRUE(
        test::waitUntil([&] { return (id = mainWindow()) != 0 && windows_.isVisible(id); }, 90s));
    // Visible and not minimised: the second start brings it to the front and
    // ends without a word (a box would hold it until answered).
    test::TestClient otro(test::TestClient::Options{.closeOnRequest = true});
    const WindowId delante = otro.open("d", "TvlOtra", "In front");
    ASSERT_NE(delante, 0u);
    windows_.bringToTop(delante);
    ASSERT_TRUE(test::waitUntil([&] { return activa() == delante; }, 30s));
    EXPECT_EQ(runToEnd(), 0);
    EXPECT_FALSE(windows_.isMinimised(id));
    EXPECT_TRUE(test::waitUntil([&] { return activa() == id; }, 30s));

    // Minimised: the second start restores it.
    windows_.sendSystemCommand(id, platform::SystemCommand::Minimize);
    ASSERT_TRUE(test::waitUntil([&] { return windows_.isMinimised(id); }, 30s));
    EXPECT_EQ(runToEnd(), 0);
    EXPECT_TRUE(test::waitUntil([&] { return !windows_.isMinimised(id); }, 30s));

    // Hidden: the second start says that the first runs invisible, and ends
    // when the box is closed.
    windows_.setHidden(id, true);
    ASSERT_TRUE(test::waitUntil([&] { return !windows_.isVisible(id); }, 30s));
    {
        test::ChildProcess second({TARVELO_EXE});
        EXPECT_TRUE(cerrarCaja(second.pid(), "Tarvelo"));
        EXPECT_EQ(exitCode(second.stop(0, 60s)), 0);
    }
    windows_.setHidden(id, false);

    // The first instance still runs, alone.
    EXPECT_EQ(::waitpid(first.pid(), nullptr, WNOHANG), 0);
}

// The bar lies whole on the screen (the test display's 1280 x 1024) at a
// first start with the desktop scaled by 1.5, and at a start whose saved
// place lies beyond the screen.
TEST_F(Programa, TheBarStartsWholeOnTheScreen) {
    const struct {
        const char* caso;
        const char* escala;
        const char* ini;  // Tvl.ini; none for a first start
    } casos[] = {
        {"first start at scale 1.5", "1.5", nullptr},
        {"saved place beyond the screen", "1",
         "[Idm]=English\r\n[Ppl]=30000;40000\r\n[Dtl]=1500;2400\r\n[Exi]=1800;2700\r\n"
         "[Cfg]=1200;3000\r\n[Bsr]=900;1500\r\n"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        fs::remove(home_ / "Tvl.ini");
        if (c.ini)
            home_.write("Tvl.ini", c.ini);
        ::setenv("QT_SCALE_FACTOR", c.escala, 1);
        test::ChildProcess tarvelo({TARVELO_EXE});
        ::unsetenv("QT_SCALE_FACTOR");
        WindowId id = 0;
        ASSERT_TRUE(test::waitUntil(
            [&] { return (id = mainWindow()) != 0 && windows_.isVisible(id); }, 90s));
        std::array<int, 4> g{};
        // Its place is final once the window manager has taken it.
        EXPECT_TRUE(test::waitUntil(
            [&] {
                g = geometria(id);
                return g[0] >= 0 && g[1] >= 0 && g[0] + g[2] <= 1280 && g[1] + g[3] <= 1024 &&
                       g[2] > 0 && g[3] > 0;
            },
            30s))
            << g[0] << "," << g[1] << " " << g[2] << "x" << g[3];
        EXPECT_EQ(exitCode(tarvelo.stop(SIGTERM, 60s)), 0);
    }
}

// Ticked pages opened at start, whose windows are still open at the next
// start (the browser windows stay when Tarvelo ends), are not opened again:
// over two restarts the two pages keep their two windows.
TEST_F(Programa, TickedPagesStillOpenAreNotOpenedAgain) {
    TaskTree t;
    const NodeId r = t.addRoot("CR", "My pages", IMG_RAIZ);
    for (const char* k : {"P2", "P3"}) {
        const NodeId p = t.addChild(r, k, k, IMG_PAGINA_MARCADA);
        t.setTag(p, std::string("http://") + k + ".example/||||never|0");
        t.setChecked(p, true);
    }
    home_.write("Tareas.mwl", *encodeTareas(t));
    home_.write("Cfg.mwl",
                "[HPag]=2\r\n[IniPag]=1\r\n[FinPag]=0\r\n[FinHPag]=1\r\n"
                "[ExeJyC]=0\r\n[FinExe]=0\r\n[IniExe]=0\r\n");
    // Every start of the browser is logged with its arguments.
    const fs::path log = home_ / "browser.log";
    ::setenv("TARVELO_FAKE_BROWSER_LOG", log.c_str(), 1);
    auto abiertas = [&] {
        std::ifstream in(log);
        int n = 0;
        for (std::string linea; std::getline(in, linea);)
            n += linea.find(".example/") != std::string::npos;
        return n;
    };
    for (int vez = 0; vez < 3; ++vez) {
        SCOPED_TRACE(vez);
        test::ChildProcess tarvelo({TARVELO_EXE});
        WindowId id = 0;
        // The main window comes up after the ticked pages were opened.
        ASSERT_TRUE(test::waitUntil(
            [&] { return (id = mainWindow()) != 0 && windows_.isVisible(id); }, 120s));
        EXPECT_EQ(abiertas(), 2);
        EXPECT_EQ(exitCode(tarvelo.stop(SIGTERM, 60s)), 0);
    }
    ::unsetenv("TARVELO_FAKE_BROWSER_LOG");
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

    test::ChildProcess sinNavegador({TARVELO_EXE});
    // The critical box of message 114 holds the program until it is closed.
    EXPECT_TRUE(cerrarCaja(sinNavegador.pid(), "Tarvelo"));
    const int code = exitCode(sinNavegador.stop(0, 60s));

    ::setenv("XDG_DATA_DIRS", saved[0].c_str(), 1);
    ::setenv("XDG_DATA_HOME", saved[1].c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", saved[2].c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", saved[3].c_str(), 1);

    EXPECT_EQ(code, 1);
    EXPECT_FALSE(fs::exists(home_ / "Tra" / "Krb_Test.html"));
    EXPECT_EQ(mainWindow(), 0u);
}

// A request to end while the browser is still being found (here one that
// never shows its test page, so the search would last its 30 seconds) ends
// the program at once; it never comes up.
TEST_F(Programa, EndsWhenAskedWhileFindingTheBrowser) {
    const fs::path apps = fs::path(env("XDG_DATA_HOME")) / "applications";
    std::ofstream(apps / "tarvelo-fake-browser.desktop")
        << "[Desktop Entry]\nType=Application\nName=Silent Browser\nExec=/bin/true %u\n"
           "MimeType=text/html;x-scheme-handler/http;\n";
    test::ChildProcess arrancando({TARVELO_EXE});
    // The splash says detection has begun; the test page is written for it.
    ASSERT_TRUE(test::waitUntil([&] { return fs::exists(home_ / "Tra" / "Krb_Test.html"); }, 60s));
    const auto antes = std::chrono::steady_clock::now();
    EXPECT_EQ(exitCode(arrancando.stop(SIGTERM, 60s)), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - antes, 15s);
    EXPECT_EQ(mainWindow(), 0u);
    EXPECT_FALSE(fs::exists(home_ / "Tra" / "Krb_Test.html"));
    EXPECT_FALSE(fs::exists(home_ / "Tareas.mwl"));
    registerFakeBrowser();
}

// A Wayland session whose compositor gives Tarvelo no window system (here no
// compositor at all): the session's own browser windows are out of reach, the
// program says so once, when it is up, and runs on.
TEST_F(Programa, WaylandSessionIsToldOnceAtStart) {
    ::setenv("XDG_SESSION_TYPE", "wayland", 1);
    test::ChildProcess running({TARVELO_EXE});
    ::unsetenv("XDG_SESSION_TYPE");
    WindowId id = 0;
    ASSERT_TRUE(
        test::waitUntil([&] { return (id = mainWindow()) != 0 && windows_.isVisible(id); }, 90s));
    const std::string idioma = settings::LeerIni(home_.path(), false).layout.idiomaActual;
    const lang::Mensaje aviso = lang::LeerMensaje(home_.path(), idioma, 106);
    ASSERT_FALSE(aviso.campo(1).empty());
    EXPECT_TRUE(cerrarCaja(running.pid(), aviso.campo(1)));
    // Said once: no second box holds the program on its way out.
    EXPECT_EQ(exitCode(running.stop(SIGTERM, 60s)), 0);
}

// With the options at their defaults (all 1): an executable and a desktop
// entry, both ticked, start before the main window, the entry's window
// maximised; at exit both are closed while a program started outside stays.
TEST_F(Programa, StartUpProgramsStartBeforeTheMainWindowAndCloseAtExit) {
    const fs::path exe = home_.write(
        "bin/uno", "#!/bin/sh\nexec " TARVELO_TEST_CLIENT " --close-on-request --log '" +
                       (home_ / "uno.log").string() + "' --window u1 TvlPrueba 'Program one'\n");
    fs::permissions(exe, fs::perms::owner_all);
    const fs::path entrada = home_.write(
        "apps/dos.desktop", "[Desktop Entry]\nType=Application\nName=Two\nExec=" TARVELO_TEST_CLIENT
                            " --close-on-request --log \"" +
                                (home_ / "dos.log").string() +
                                "\" --window d1 TvlPrueba \"Program two\" %F\n");
    programs::ProgramaExe uno{"E1", exe.string(), true, std::nullopt, ""};
    programs::ProgramaExe dos{"E2", entrada.string(), true, std::nullopt, "2"};
    home_.write("ExeIni.mwl", *programs::encodeExeIni({uno, dos}));
    test::TestClient fuera(test::TestClient::Options{.closeOnRequest = true});
    const WindowId o1 = fuera.open("o1", "TvlPrueba", "Outside");
    ASSERT_NE(o1, 0u);

    auto ventana = [&](const char* titulo) {
        for (const auto& w : windows_.topLevelWindows())
            if (w.title == titulo && w.visible)
                return w.id;
        return WindowId{0};
    };
    test::ChildProcess tarvelo({TARVELO_EXE});
    WindowId u1 = 0, d1 = 0, ppal = 0;
    bool programasAntes = true;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            const WindowId p = mainWindow();
            if (p && windows_.isVisible(p)) {
                ppal = p;
                programasAntes = programasAntes && u1 && d1;
                return true;
            }
            if (!u1)
                u1 = ventana("Program one");
            if (!d1)
                d1 = ventana("Program two");
            return false;
        },
        90s));
    EXPECT_TRUE(programasAntes);
    ASSERT_TRUE(u1 && d1);
    EXPECT_TRUE(test::waitUntil(
        [&] {
            return test::run("xprop -id " + std::to_string(d1) + " _NET_WM_STATE")
                       .output.find("_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos;
        },
        30s));

    EXPECT_EQ(exitCode(tarvelo.stop(SIGTERM, 60s)), 0);
    auto leido = [&](const char* nombre) {
        std::ifstream in(home_ / nombre);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    EXPECT_NE(leido("uno.log").find("delete u1"), std::string::npos);
    EXPECT_NE(leido("dos.log").find("delete d1"), std::string::npos);
    EXPECT_TRUE(windows_.isVisible(o1));
    EXPECT_FALSE(fuera.readLine(200ms));
    // The list was written back at exit, as it was read.
    EXPECT_EQ(home_.read("ExeIni.mwl"), *programs::encodeExeIni({uno, dos}));
}

}  // namespace
}  // namespace tarvelo
