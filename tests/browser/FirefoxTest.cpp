// The browser layer against the real firefox-esr on the test display, with a
// profile of its own that stays off the network and shows no first-run pages.

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "browser/BrowserDisplay.h"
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
using platform::SystemCommand;
using test::waitUntil;
using test::windowTitled;

// Upper bound for waits on the real Firefox, such as starting, showing titles or ending; the
// shorter checks rely on waitUntil's default bound.
constexpr auto kFirefoxDeadline = 60s;

class FirefoxTest : public ::testing::Test {
  protected:
    // Runs once before all tests: prepares the profile, makes firefox-esr the default browser so
    // ObtenerNavegador finds it, and creates the shared folder the pages are written into.
    static void SetUpTestSuite() {
        test::prepareFirefoxProfile();
        test::makeDefaultBrowser("firefox-esr.desktop");
        pages_ = new test::TempDir;
    }

    // Ends every Firefox process recorded by follow during the whole suite, then removes the page
    // folder, which must therefore outlive every test.
    static void TearDownTestSuite() {
        test::endFirefox(std::set<pid_t>(started_.begin(), started_.end()));
        delete pages_;
    }

    // Without a live X connection every later window call would fail, so the test stops here with
    // a clear reason.
    void SetUp() override { ASSERT_TRUE(connection_.ok()) << "no test display"; }

    // Records the launched pid for teardown, then polls the follow-up with short pauses until it
    // leaves Pendiente and returns the final result; it dereferences l.seguimiento, so it must
    // only get a launch that has one.
    ShowStateFollowUp::Resultado follow(Lanzamiento& l) {
        started_.push_back(static_cast<pid_t>(l.pid));
        auto& f = *l.seguimiento;
        while (f.poll(ShowStateFollowUp::Clock::now()) == ShowStateFollowUp::Resultado::Pendiente)
            test::pollPause();
        return f.resultado();
    }

    // The tests read 1 as shown, 3 as minimised and any value at or below 0 as withdrawn.
    int xState(platform::WindowId id) { return test::wmState(connection_.get(), id); }
    // Counts as maximised only when both the vertical and the horizontal maximised states are set.
    bool maximised(platform::WindowId id) {
        const auto s = test::netWmState(connection_.get(), id);
        return s.count("_NET_WM_STATE_MAXIMIZED_VERT") && s.count("_NET_WM_STATE_MAXIMIZED_HORZ");
    }
    // Returns the visibility code from the layer's own listing for the learned class ("V" and "I"
    // in these tests), or "gone" once the window is no longer listed.
    std::string visibility(platform::WindowId id) {
        for (const auto& r : ListarVentanasNavegador(windows_, navegador_.clase))
            if (r.ventana == id)
                return r.visibilidad;
        return "gone";
    }

    // Shared by all tests: the page folder, pids to end at teardown, and the browser detected by
    // the first test, which the later tests reuse.
    static test::TempDir* pages_;
    static std::vector<pid_t> started_;
    static Navegador navegador_;
    platform::X11Connection connection_;
    platform::X11WindowSystem windows_{connection_.get(), connection_.screen()};
    platform::DesktopShell shell_;
};

test::TempDir* FirefoxTest::pages_ = nullptr;
std::vector<pid_t> FirefoxTest::started_;
Navegador FirefoxTest::navegador_;

// Detection must find the path, learn the class by opening the test page, delete that page and
// close the window it opened.
TEST_F(FirefoxTest, DetectsFirefoxAndItsClass) {
    navegador_.ruta = ObtenerNavegador(shell_);
    EXPECT_TRUE(navegador_.ruta == "/usr/lib/firefox-esr/firefox-esr" ||
                navegador_.ruta == "/usr/bin/firefox-esr")
        << navegador_.ruta;
    const auto page = rutaPaginaPrueba(defaultDataDirectory());
    ASSERT_TRUE(CrearPaginaPruebaConReintentos(page));
    navegador_.clase = ObtenerClaseNavegador(shell_, windows_, navegador_.ruta, page);
    EXPECT_EQ(navegador_.clase, "firefox-esr");
    EXPECT_FALSE(std::filesystem::exists(page));
    EXPECT_TRUE(
        waitUntil([&] { return !windowTitled(windows_, "firefox-esr", "KRB - Tvl - Test"); },
                  kFirefoxDeadline))
        << "the test window was not closed";
}

TEST_F(FirefoxTest, TwoPagesInTwoWindowsCommandedThroughTheLayer) {
    // Falls back to the known path and class when detection did not run or failed, so this test
    // can also run alone.
    if (navegador_.clase.empty())
        navegador_ = {"/usr/lib/firefox-esr/firefox-esr", "firefox-esr"};
    const auto one =
        pages_->write("page one.html", "<html><head><title>Tarvelo page one</title></head></html>");
    const auto two =
        pages_->write("page two.html", "<html><head><title>Tarvelo page two</title></head></html>");
    // Each page is launched with digit 0, and its follow-up must finish Aplicado before the next
    // page starts.
    for (const auto& page : {one, two}) {
        auto r = LanzarPagina(shell_, windows_, navegador_, page.string(), 0);
        ASSERT_EQ(r.estado, EstadoPagina::Abierta);
        EXPECT_EQ(follow(r.lanzamiento), ShowStateFollowUp::Resultado::Aplicado);
    }
    platform::WindowId w1 = 0, w2 = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            w1 = windowTitled(windows_, navegador_.clase, "Tarvelo page one");
            w2 = windowTitled(windows_, navegador_.clase, "Tarvelo page two");
            return w1 && w2;
        },
        kFirefoxDeadline))
        << "both pages listed with their titles";
    EXPECT_NE(w1, w2) << "each page in a window of its own";

    // The command-line tool lists what the window manager lists: the first
    // call learns the class from a test window of the running Firefox and
    // lists once that window is gone; the next takes the class remembered.
    for (int call = 0; call < 2; ++call) {
        // Runs the command-line tool twice and takes every "window": N id from its JSON; both
        // calls must match wmctrl's firefox-esr list and exactly the two page windows.
        const auto listed = test::run(test::shellWord(TARVELO_CLI) + " windows --json");
        ASSERT_EQ(listed.status, 0) << listed.output;
        std::set<std::uint32_t> ids;
        static const std::regex window(R"("window": ([0-9]+))");
        for (std::sregex_iterator it(listed.output.begin(), listed.output.end(), window), end;
             it != end; ++it)
            ids.insert(static_cast<std::uint32_t>(std::stoul((*it)[1])));
        EXPECT_EQ(ids, test::wmctrlWindows("firefox-esr")) << "call " << call << listed.output;
        EXPECT_EQ(ids, (std::set<std::uint32_t>{w1, w2})) << "call " << call << listed.output;
    }

    // Hiding and showing again must show up both in the layer's visibility code and in the X
    // state.
    windows_.setHidden(w1, true);
    EXPECT_TRUE(waitUntil([&] { return visibility(w1) == "I" && xState(w1) <= 0; }));
    windows_.setHidden(w1, false);
    EXPECT_TRUE(waitUntil([&] { return visibility(w1) == "V" && xState(w1) == 1; }));

    windows_.sendSystemCommand(w1, SystemCommand::Minimize);
    EXPECT_TRUE(waitUntil([&] { return windows_.isMinimised(w1) && xState(w1) == 3; }));
    windows_.sendSystemCommand(w1, SystemCommand::Restore);
    EXPECT_TRUE(waitUntil([&] { return !windows_.isMinimised(w1) && xState(w1) == 1; }));

    windows_.sendSystemCommand(w2, SystemCommand::Maximize);
    EXPECT_TRUE(waitUntil([&] { return maximised(w2); }));
    windows_.sendSystemCommand(w2, SystemCommand::Restore);
    EXPECT_TRUE(waitUntil([&] { return !maximised(w2); }));

    // The pid is read before closing, while the window can still be looked up.
    const auto pid = windows_.window(w1).value().pid;
    windows_.close(w1);
    windows_.close(w2);
    EXPECT_TRUE(waitUntil([&] { return visibility(w1) == "gone" && visibility(w2) == "gone"; },
                          kFirefoxDeadline));
    // Firefox ends with its last window; the next page must not reach it meanwhile.
    EXPECT_TRUE(
        waitUntil([&] { return test::processGone(static_cast<pid_t>(pid)); }, kFirefoxDeadline));
}

TEST_F(FirefoxTest, APageOpensMaximised) {
    if (navegador_.clase.empty())
        navegador_ = {"/usr/lib/firefox-esr/firefox-esr", "firefox-esr"};
    const auto page = pages_->write("max.html", "<title>Tarvelo maximised page</title>");
    // Digit 2 asks for maximised: the follow-up's window must be the one titled with the page, and
    // it must end up maximised.
    auto r = LanzarPagina(shell_, windows_, navegador_, page.string(), 2);
    ASSERT_EQ(r.estado, EstadoPagina::Abierta);
    ASSERT_EQ(follow(r.lanzamiento), ShowStateFollowUp::Resultado::Aplicado);
    const auto id = r.lanzamiento.seguimiento->ventana();
    EXPECT_TRUE(waitUntil(
        [&] { return windowTitled(windows_, navegador_.clase, "Tarvelo maximised page") == id; },
        kFirefoxDeadline));
    EXPECT_TRUE(waitUntil([&] { return maximised(id); }));
}

}  // namespace
}  // namespace tarvelo::browser
