/*
 * Unit tests of the browser layer against fakes: the rule for test-page window titles, how
 * show-state digits are normalised, the argument list built for a page, launching a page through
 * FakeShell and FakeWindowSystem, and learning a browser's window class. Launch tests start a
 * process and then poll the follow-up it returns until the show state has been applied to the new
 * window. Detection tests swap real time for a clock that each pause moves on, so deadlines are
 * checked in simulated time and a callback can change windows or end the browser at a chosen
 * pause.
 */
#include "browser/Navegador.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "browser/FakeShell.h"
#include "browser/PaginaPrueba.h"
#include "support/FakeWindowSystem.h"
#include "support/TempDir.h"

namespace tarvelo::browser {
namespace {

using platform::FakeWindow;
using platform::FakeWindowSystem;
using test::FakeShell;
using ::testing::ElementsAre;
using namespace std::chrono_literals;

// A title matches only when it starts with the exact prefix, case and single spaces included; any
// text after it, such as a browser suffix, is allowed.
TEST(NavegadorTest, TestWindowTitleRule) {
    const struct {
        const char* title;
        bool match;
    } cases[] = {
        {"KRB - Tvl - Test", true},
        {"KRB - Tvl - Test page \xe2\x80\x94 Mozilla Firefox", true},
        {"KRB - Tvl - Tes", false},  // 15 characters never match
        {"krb - tvl - test page", false},
        {" KRB - Tvl - Test page", false},
        {"KRB - Tvl -  Test", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(esVentanaPrueba(c.title), c.match) << c.title;
}

// -1, 7, 9 and 10 all become 6, while 0, 1, 3 and 6 pass through unchanged.
TEST(NavegadorTest, ShowStatesOutOfRangeMinimise) {
    const std::pair<int, int> cases[] = {{-1, 6}, {0, 0}, {1, 1}, {3, 3},
                                         {6, 6},  {7, 6}, {9, 6}, {10, 6}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(normalizarEstado(in), out) << in;
}

// Firefox, Chrome and Chromium, recognised by the program's file name alone, get --new-window
// before the address; an address with spaces stays one argument, and an empty address adds none.
TEST(NavegadorTest, PageArguments) {
    const struct {
        const char* ruta;
        const char* address;
        std::vector<std::string> argv;
    } cases[] = {
        {"/usr/lib/firefox-esr/firefox-esr",
         "file:///tmp/My Pages/a b.html",
         {"/usr/lib/firefox-esr/firefox-esr", "--new-window", "file:///tmp/My Pages/a b.html"}},
        {"/usr/bin/google-chrome-stable",
         "http://example.org/?q=a b",
         {"/usr/bin/google-chrome-stable", "--new-window", "http://example.org/?q=a b"}},
        {"/usr/bin/chromium", "x", {"/usr/bin/chromium", "--new-window", "x"}},
        // Unknown browsers get the address alone; the folder's name does not count.
        {"/opt/firefox/bin/netsurf", "a b c", {"/opt/firefox/bin/netsurf", "a b c"}},
        {"/usr/bin/firefox", "", {"/usr/bin/firefox"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(argumentosPagina(c.ruta, c.address), c.argv) << c.ruta;
}

struct LaunchTest : ::testing::Test {
    FakeShell shell;
    FakeWindowSystem windows;
    Navegador navegador{"/usr/bin/firefox", "Navigator"};
};

// Addresses that begin with a dash are refused before any start, so the browser can never read one
// as an option; the pid stays 0.
TEST_F(LaunchTest, AddressesThatLookLikeOptionsAreRefused) {
    for (const char* address : {"-x", "--new-instance", "-"}) {
        const auto r = LanzarPagina(shell, windows, navegador, address, 0);
        EXPECT_EQ(r.estado, EstadoPagina::DireccionRechazada) << address;
        EXPECT_EQ(r.lanzamiento.pid, 0u);
    }
    EXPECT_TRUE(shell.started.empty());
}

// nextPid 0 makes the fake start fail, which is reported as NoIniciada with no follow-up; a
// Navegador with no path is refused without any start, so started holds only the first attempt.
TEST_F(LaunchTest, FailedStartsAreReportedAndNotFollowed) {
    shell.nextPid = 0;
    const auto r = LanzarPagina(shell, windows, navegador, "http://a", 2);
    EXPECT_EQ(r.estado, EstadoPagina::NoIniciada);
    EXPECT_FALSE(r.lanzamiento.seguimiento);
    shell.nextPid = 5;
    const auto none = LanzarPagina(shell, windows, Navegador{}, "http://a", 2);
    EXPECT_EQ(none.estado, EstadoPagina::NoIniciada);
    EXPECT_EQ(shell.started.size(), 1u) << "nothing is started without a browser";
}

// Digits 1, 7 and 9 minimise, 2 maximises and 0 sends nothing; window 10 belongs to pid 1 rather
// than the started one, yet the command must reach it and not window 3, which existed before.
TEST_F(LaunchTest, DigitPlusOneReachesTheNewBrowserWindow) {
    const struct {
        int digit;
        std::vector<std::string> commands;
    } cases[] = {
        {1, {"minimize 10"}},
        {2, {"maximize 10"}},
        {7, {"minimize 10"}},
        {9, {"minimize 10"}},
        {0, {}},  // normal, and not minimised: nothing to do
    };
    for (const auto& c : cases) {
        FakeWindowSystem ws;
        ws.addWindow(FakeWindow(3, "Navigator", "an old window"));
        shell.onStart = [&](std::uint32_t) {
            // A running browser opens the window in its old process.
            ws.addWindow(FakeWindow(10, "Navigator", "page").withPid(1));
        };
        auto r = LanzarPagina(shell, ws, navegador, "http://a", c.digit);
        ASSERT_EQ(r.estado, EstadoPagina::Abierta);
        ASSERT_TRUE(r.lanzamiento.seguimiento);
        auto& f = *r.lanzamiento.seguimiento;
        auto now = ShowStateFollowUp::Clock::now();
        // Up to ten polls, moving the local time on by 100 ms each, until the follow-up is no
        // longer pending.
        for (int i = 0; i < 10 && f.poll(now) == ShowStateFollowUp::Resultado::Pendiente; ++i)
            now += 100ms;
        EXPECT_EQ(f.resultado(), ShowStateFollowUp::Resultado::Aplicado);
        EXPECT_EQ(ws.commandLog(), c.commands) << "digit " << c.digit;
    }
}

// Detection drives a fake clock: each pause moves it on.
struct DetectionTest : LaunchTest {
    test::TempDir dir;
    std::filesystem::path page = rutaPaginaPrueba(dir.path());
    // Starts at the epoch, so time_since_epoch later equals the total simulated wait.
    ShowStateFollowUp::Clock::time_point now{};
    int pauses = 0;
    std::function<void(int)> atPause = [](int) {};
    // The first function reads the fake time; the second is the pause, which moves now on by the
    // requested amount and calls atPause with the 1-based count of pauses so far.
    Espera espera{[this] { return now; },
                  [this](std::chrono::milliseconds ms) {
                      now += ms;
                      atPause(++pauses);
                  }};

    void SetUp() override { ASSERT_TRUE(CrearPaginaPrueba(page)); }
};

// Window 1 is ignored because its title is in lower case; at pause 2 window 7 appears, at pause 5
// it gets the test title, and at pause 8 the started browser (pid 100, the first nextPid) ends, so
// detection returns after exactly 8 pauses.
TEST_F(DetectionTest, LearnsTheClassOfTheWindowShowingTheTestPage) {
    windows.addWindow(FakeWindow(1, "Other", "krb - tvl - test page"));
    atPause = [&](int n) {
        if (n == 2)
            windows.addWindow(FakeWindow(7, "Navigator", "Mozilla Firefox").withPid(100));
        if (n == 5)
            windows.find(7)->title = "KRB - Tvl - Test page \xe2\x80\x94 Mozilla Firefox";
        if (n == 8)
            shell.running.erase(100);  // the browser ends with its window
    };
    EXPECT_EQ(ObtenerClaseNavegador(shell, windows, navegador.ruta, page, espera), "Navigator");
    EXPECT_THAT(shell.started, ElementsAre(std::vector<std::string>{navegador.ruta, "--new-window",
                                                                    page.string()}));
    EXPECT_EQ(pauses, 8) << "returns once the browser it started has ended";
    EXPECT_FALSE(std::filesystem::exists(page));
    // Minimised as soon as it appeared, closed once recognised.
    EXPECT_THAT(windows.commandLog(), ElementsAre("minimize 7", "close 7"));
}

// Pid 55 was not started by this call, so the class comes back at once with no pause.
TEST_F(DetectionTest, WaitsBoundedlyAndOnlyForABrowserItStarted) {
    // A browser that was running already shows the page: nothing to wait for.
    shell.running.insert(55);
    windows.addWindow(FakeWindow(7, "Navigator", "KRB - Tvl - Test page").withPid(55));
    EXPECT_EQ(ObtenerClaseNavegador(shell, windows, navegador.ruta, page, espera), "Navigator");
    EXPECT_EQ(pauses, 0);

    // One that never ends is waited for kPlazoCierre.
    windows.removeWindow(7);
    // The first detection deleted the page, so it is written again.
    ASSERT_TRUE(CrearPaginaPrueba(page));
    shell.onStart = [&](std::uint32_t pid) {
        windows.addWindow(FakeWindow(8, "Navigator", "KRB - Tvl - Test").withPid(pid));
    };
    const auto start = now;
    // This time the started browser never ends: the wait lasts at least kPlazoCierre and ends less
    // than two poll pauses after it.
    EXPECT_EQ(ObtenerClaseNavegador(shell, windows, navegador.ruta, page, espera), "Navigator");
    EXPECT_GE(now - start, kPlazoCierre);
    EXPECT_LT(now - start, kPlazoCierre + kPausaSondeo * 2);
}

// Only a title one character short exists, so nothing matches: it gives up after kPlazoClase of
// fake time, still deletes the page and sends no command.
TEST_F(DetectionTest, GivesUpAfterThirtySeconds) {
    windows.addWindow(FakeWindow(1, "Other", "KRB - Tvl - Tes"));
    EXPECT_EQ(ObtenerClaseNavegador(shell, windows, navegador.ruta, page, espera), "");
    EXPECT_GE(now.time_since_epoch(), kPlazoClase);
    EXPECT_LT(now.time_since_epoch(), kPlazoClase + kPausaSondeo * 2);
    EXPECT_FALSE(std::filesystem::exists(page));
    EXPECT_TRUE(windows.commandLog().empty());
}

// With no process started there is nothing to wait for, and the page is still deleted.
TEST_F(DetectionTest, ABrowserThatDoesNotStartGivesNoClass) {
    shell.nextPid = 0;
    EXPECT_EQ(ObtenerClaseNavegador(shell, windows, navegador.ruta, page, espera), "");
    EXPECT_EQ(pauses, 0);
    EXPECT_FALSE(std::filesystem::exists(page));
}

}  // namespace
}  // namespace tarvelo::browser
