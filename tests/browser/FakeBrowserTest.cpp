// The browser layer against the stand-in browser on the test display.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "browser/BrowserDisplay.h"
#include "browser/ClaseGuardada.h"
#include "browser/Navegador.h"
#include "browser/PaginaPrueba.h"
#include "browser/VentanasNavegador.h"
#include "common/DataDir.h"
#include "platform/x11/DesktopShell.h"
#include "platform/x11/X11Connection.h"
#include "platform/x11/X11WindowSystem.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace tarvelo::browser {
namespace {

using namespace std::chrono_literals;
using test::waitUntil;
using test::windowTitled;

// The window class the fake sets; Navegador and the window listings are given it directly.
constexpr char kClass[] = "FakeBrowser";

class FakeBrowserTest : public ::testing::Test {
  protected:
    // The fake is installed under a Chromium name, so it gets "--new-window"
    // as a real browser would.
    static void SetUpTestSuite() {
        // Shared by the whole suite and deleted in TearDownTestSuite; executable() and log()
        // depend on it, so nothing may call them before this.
        dir_ = new test::TempDir;
        std::filesystem::create_directories(dir_->path() / "bin");
        // A copy, so that its modification time is the test's to change.
        std::filesystem::copy_file(TARVELO_FAKE_BROWSER, executable());
        const std::filesystem::path apps =
            std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "applications";
        std::filesystem::create_directories(apps);
        // The %u field makes the launcher pass a single address as one argument.
        std::ofstream(apps / "tarvelo-fake-browser.desktop")
            << "[Desktop Entry]\nType=Application\nName=Fake Browser\n"
            << "Exec=" << executable().string() << " %u\n"
            << "MimeType=text/html;x-scheme-handler/http;\n";
        // The fake logs one line per start to the file named next, arguments joined by tabs, which
        // logLines reads back.
        test::makeDefaultBrowser("tarvelo-fake-browser.desktop");
        ::setenv("TARVELO_FAKE_BROWSER_LOG", log().c_str(), 1);
    }
    static void TearDownTestSuite() { delete dir_; }

    static std::filesystem::path executable() { return dir_->path() / "bin" / "chromium"; }
    static std::string log() { return (dir_->path() / "arguments.log").string(); }
    // Reads the whole log on each call, so tests compare its size before and after or look at its
    // last line.
    static std::vector<std::string> logLines() {
        std::ifstream in(log());
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);)
            lines.push_back(l);
        return lines;
    }

    void SetUp() override { ASSERT_TRUE(connection_.ok()) << "no test display"; }
    // Every fake ends with its last window.
    void TearDown() override {
        // Closing every window lets each fake exit, and the wait keeps the next test from meeting
        // leftovers.
        for (const auto& r : ListarVentanasNavegador(windows_, kClass))
            windows_.close(r.ventana);
        EXPECT_TRUE(waitUntil([&] { return ListarVentanasNavegador(windows_, kClass).empty(); }));
    }

    // Polls until the follow-up leaves Pendiente, pausing between polls, then returns its final
    // result; there is no timeout here.
    ShowStateFollowUp::Resultado follow(Lanzamiento& l) {
        auto& f = *l.seguimiento;
        while (f.poll(ShowStateFollowUp::Clock::now()) == ShowStateFollowUp::Resultado::Pendiente)
            test::pollPause();
        return f.resultado();
    }

    static test::TempDir* dir_;
    // Must stay declared before windows_, which is built from it, since members are initialised in
    // declaration order.
    platform::X11Connection connection_;
    platform::X11WindowSystem windows_{connection_.get(), connection_.screen()};
    platform::DesktopShell shell_;
    // Built from executable(), so it relies on dir_ being set by SetUpTestSuite before any fixture
    // exists.
    Navegador navegador_{executable().string(), kClass};
};

test::TempDir* FakeBrowserTest::dir_ = nullptr;

TEST_F(FakeBrowserTest, DetectsTheBrowserAndLearnsItsClass) {
    // The default desktop entry resolves to the copied executable.
    EXPECT_EQ(ObtenerNavegador(shell_), executable().string());
    const auto page = rutaPaginaPrueba(defaultDataDirectory());
    ASSERT_TRUE(CrearPaginaPruebaConReintentos(page));
    // Learning the class opens the test page in a new window, then deletes the page and closes
    // that window.
    EXPECT_EQ(ObtenerClaseNavegador(shell_, windows_, executable().string(), page), kClass);
    EXPECT_FALSE(std::filesystem::exists(page));
    EXPECT_EQ(logLines().back(), "--new-window\t" + page.string());
    // The test window was closed.
    EXPECT_TRUE(waitUntil([&] { return !windowTitled(windows_, kClass, "KRB - Tvl - Test"); }));
}

TEST_F(FakeBrowserTest, AnAddressIsOneArgumentAndNeverAnOption) {
    const auto page = dir_->write("My Pages/a b.html",
                                  "<html><head><title>Page with spaces</title></head></html>");
    // The path holds spaces; the last log line shows it arrived whole, after --new-window.
    auto r = LanzarPagina(shell_, windows_, navegador_, page.string(), 0);
    ASSERT_EQ(r.estado, EstadoPagina::Abierta);
    EXPECT_TRUE(waitUntil(
        [&] { return windowTitled(windows_, kClass, "Page with spaces - Fake Browser") != 0; }));
    EXPECT_EQ(logLines().back(), "--new-window\t" + page.string());

    const auto before = logLines().size();
    // Addresses starting with '-' are refused before any launch, so the log does not grow.
    for (const char* address : {"-x", "--headless"}) {
        EXPECT_EQ(LanzarPagina(shell_, windows_, navegador_, address, 0).estado,
                  EstadoPagina::DireccionRechazada);
    }
    EXPECT_EQ(logLines().size(), before) << "the browser was started";
}

// Digit 0 opens normally, 1 minimised, 2 maximised; each case has its own address, which becomes
// the title used to find the window.
TEST_F(FakeBrowserTest, TheShowStateReachesTheNewWindow) {
    const struct {
        int digit;
        bool minimised;
        bool maximised;
    } cases[] = {{0, false, false}, {1, true, false}, {2, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("digit " + std::to_string(c.digit));
        const std::string address = "http://example.invalid/state" + std::to_string(c.digit);
        auto r = LanzarPagina(shell_, windows_, navegador_, address, c.digit);
        ASSERT_EQ(r.estado, EstadoPagina::Abierta);
        ASSERT_EQ(follow(r.lanzamiento), ShowStateFollowUp::Resultado::Aplicado);
        const auto id = r.lanzamiento.seguimiento->ventana();
        EXPECT_EQ(id, windowTitled(windows_, kClass, address));
        // The window manager applies the state asynchronously, so all views are polled together:
        // isMinimised, WM_STATE 3 (iconic) and both maximised atoms.
        EXPECT_TRUE(waitUntil([&] {
            const auto state = test::netWmState(connection_.get(), id);
            return windows_.isMinimised(id) == c.minimised &&
                   (test::wmState(connection_.get(), id) == 3) == c.minimised &&
                   state.count("_NET_WM_STATE_MAXIMIZED_VERT") == c.maximised &&
                   state.count("_NET_WM_STATE_MAXIMIZED_HORZ") == c.maximised;
        }));
    }
}

TEST_F(FakeBrowserTest, CommandLineTool) {
    const std::string cli = test::shellWord(TARVELO_CLI);
    // The browser command prints the executable and the class, one "key: value" line each.
    const auto browser = test::run(cli + " browser");
    EXPECT_EQ(browser.status, 0) << browser.output;
    EXPECT_EQ(browser.output, "executable: " + executable().string() + "\nclass: FakeBrowser\n");

    const auto page = dir_->write("cli page.html", "<title>From the command line</title>");
    // -- ends the options, so the path with a space is one address, and --state 1 asks for a
    // minimised window.
    const auto open = test::run(cli + " open --state 1 -- " + test::shellWord(page.string()));
    EXPECT_EQ(open.status, 0) << open.output;
    EXPECT_NE(open.output.find(" minimised\n"), std::string::npos) << open.output;
    const auto id = windowTitled(windows_, kClass, "From the command line");
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(windows_.isMinimised(id));

    // Even after --, an address starting with '-' is refused with status 1.
    const auto refused = test::run(cli + " open --class FakeBrowser -- -x");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.output.find("begins with '-'"), std::string::npos) << refused.output;

    const auto listed = test::run(cli + " windows --class FakeBrowser");
    ASSERT_EQ(listed.status, 0) << listed.output;
    std::set<std::uint32_t> ids;
    std::istringstream lines(listed.output);
    for (std::string line; std::getline(lines, line);) {
        // title, V or I, window, pid: the last three fields are tab-separated numbers
        const auto pidTab = line.rfind('\t');
        // Parsing from the end keeps tabs inside titles harmless: for "Title\tV\t1234\t567" idTab
        // is the second-to-last tab, and stoul reads 1234 and stops at the next tab.
        const auto idTab = line.rfind('\t', pidTab - 1);
        ids.insert(static_cast<std::uint32_t>(std::stoul(line.substr(idTab + 1))));
    }
    // The tool's ids must equal exactly what wmctrl reports for the class.
    EXPECT_EQ(ids, test::wmctrlWindows(kClass));
    EXPECT_TRUE(ids.count(id));

    // No application for HTML anywhere: the tool says how to choose one.
    const auto empty = test::shellWord((dir_->path() / "empty").string());
    // Every XDG data and config directory points at a path that does not exist, so no HTML handler
    // can be found.
    const auto none = test::run("env XDG_DATA_HOME=" + empty + " XDG_DATA_DIRS=" + empty +
                                " XDG_CONFIG_HOME=" + empty + " XDG_CONFIG_DIRS=" + empty + " " +
                                cli + " browser");
    EXPECT_EQ(none.status, 1);
    EXPECT_NE(none.output.find("No default web browser"), std::string::npos) << none.output;
    EXPECT_NE(none.output.find("xdg-settings set default-web-browser"), std::string::npos);

    // With no display variable the tool must refuse rather than guess a session.
    const auto noDisplay = test::run("env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_SESSION_TYPE " +
                                     cli + " windows --class FakeBrowser");
    EXPECT_EQ(noDisplay.status, 1);
    EXPECT_NE(noDisplay.output.find("needs a desktop session"), std::string::npos)
        << noDisplay.output;
}

// The window ids of "windows --json".
std::set<std::uint32_t> jsonWindows(const std::string& json) {
    std::set<std::uint32_t> ids;
    // Compiled once; each match captures the digits after "window":.
    static const std::regex window(R"("window": ([0-9]+))");
    for (std::sregex_iterator it(json.begin(), json.end(), window), end; it != end; ++it)
        ids.insert(static_cast<std::uint32_t>(std::stoul((*it)[1])));
    return ids;
}

TEST_F(FakeBrowserTest, TheCommandLineRemembersTheClassForTheExecutableAsItIs) {
    const std::string cli = test::shellWord(TARVELO_CLI);
    const auto cache = rutaClaseGuardada();
    // Removing the cache makes the first command learn the class.
    std::filesystem::remove(cache);
    // Counts starts of the test page, the only log lines naming Krb_Test.html.
    const auto testPages = [&] {
        std::size_t n = 0;
        for (const auto& l : logLines())
            n += l.find("Krb_Test.html") != std::string::npos;
        return n;
    };

    // A page of the user's is open; the class is learnt once, from the test page.
    const auto page = dir_->write("kept.html", "<title>Kept open</title>");
    ASSERT_EQ(LanzarPagina(shell_, windows_, navegador_, page.string(), 0).estado,
              EstadoPagina::Abierta);
    ASSERT_TRUE(waitUntil([&] { return windowTitled(windows_, kClass, "Kept open") != 0; }));
    const auto before = testPages();
    const auto first = test::run(cli + " windows --json");
    ASSERT_EQ(first.status, 0) << first.output;
    // Exactly one test page was opened to learn the class, and the cache was written.
    EXPECT_EQ(testPages(), before + 1);
    EXPECT_TRUE(std::filesystem::exists(cache));
    // Never its own test window: exactly what the window manager lists.
    EXPECT_EQ(jsonWindows(first.output), test::wmctrlWindows(kClass)) << first.output;
    EXPECT_EQ(first.output.find("KRB - Tvl - Test"), std::string::npos) << first.output;

    // Later calls take it from the cache and start no browser.
    for (const char* command : {" browser", " windows --json", " windows"}) {
        const auto again = test::run(cli + command);
        EXPECT_EQ(again.status, 0) << command << again.output;
    }
    EXPECT_EQ(test::run(cli + " browser").output,
              "executable: " + executable().string() + "\nclass: FakeBrowser\n");
    EXPECT_EQ(testPages(), before + 1) << "a remembered class was learnt again";

    // The browser updated: learnt again, once.
    std::filesystem::last_write_time(
        executable(), std::filesystem::last_write_time(executable()) - std::chrono::hours(24));
    const auto relearnt = test::run(cli + " browser");
    EXPECT_EQ(relearnt.status, 0) << relearnt.output;
    EXPECT_EQ(testPages(), before + 2);
    EXPECT_EQ(test::run(cli + " browser").status, 0);
    EXPECT_EQ(testPages(), before + 2);

    // A damaged cache is learnt again, and mended.
    ASSERT_TRUE(saveFileAtomically(cache, "executable=\x01\n").ok);
    EXPECT_EQ(test::run(cli + " browser").status, 0);
    EXPECT_EQ(testPages(), before + 3);
    EXPECT_EQ(leerClaseGuardada(cache, executable().string()), kClass);
}

}  // namespace
}  // namespace tarvelo::browser
