/*
 * Checks ShowStateFollowUp, which polls for a launched program's first new top-level window and
 * then asks the window system for the show state it was given. The follow-up is built from the
 * window system, a show command, a process id, a class, the windows already known and a start
 * time. Each poll(now) returns Pendiente until it ends as Aplicado, with ventana() naming the
 * window, or as Vencido. The cases cover what command each state sends and which windows qualify.
 * They also check that minimise is asked again when undone, that a state the desktop lacks is
 * skipped and flagged by omitido(), and that it gives up 15 s after the start.
 */
#include "browser/ShowStateFollowUp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/Shell.h"
#include "support/FakeWindowSystem.h"

namespace tarvelo::browser {
namespace {

using platform::FakeWindow;
using platform::FakeWindowSystem;
using Resultado = ShowStateFollowUp::Resultado;
using Clock = ShowStateFollowUp::Clock;
using namespace std::chrono_literals;
using ::testing::ElementsAre;

// The start time of every follow-up here, so each deadline below is an offset from it: 15 s means
// t0 + 15s.
const Clock::time_point t0{};

// Polls every 100 ms, as the callers do, from `from` until the follow-up ends
// (or 20 s of its time have passed); `between` runs before each poll.
Resultado pollToEnd(ShowStateFollowUp& f, Clock::time_point from,
                    const std::function<void(Clock::time_point)>& between = {}) {
    // The bound is fixed at t0 + 20s whatever `from` is, so a loop from t0 makes at most 200 polls
    // and one from t0 + 1100ms makes 189.
    for (auto now = from; now < t0 + 20s; now += 100ms) {
        if (between)
            between(now);
        // The first result other than Pendiente ends the loop and is returned unchanged.
        if (const auto r = f.poll(now); r != Resultado::Pendiente)
            return r;
    }
    // Reached only when 20 s pass with the follow-up still waiting.
    return Resultado::Pendiente;
}

// Each case gives a show command and a window that starts normal or minimised, with the commands
// expected. For example, SW_SHOWNORMAL on a minimised window sends "restore 9", while SW_SHOW on
// one sends nothing.
TEST(ShowStateFollowUpTest, StateByShowCommand) {
    const struct {
        int estado;
        bool startsMinimised;
        std::vector<std::string> commands;
    } cases[] = {
        {platform::SW_SHOWNORMAL, false, {}},
        {platform::SW_SHOWNORMAL, true, {"restore 9"}},
        {platform::SW_SHOWNOACTIVATE, true, {"restore 9"}},
        {platform::SW_SHOWMINIMIZED, false, {"minimize 9"}},
        {platform::SW_SHOWMAXIMIZED, false, {"maximize 9"}},
        {platform::SW_SHOW, true, {}},
        {platform::SW_MINIMIZE, false, {"minimize 9"}},
    };
    for (const auto& c : cases) {
        FakeWindowSystem ws;
        // Matched by process 42 only: no class and no windows known beforehand.
        ShowStateFollowUp f(ws, c.estado, 42, "", {}, t0);
        // No window exists yet, so nothing can be applied.
        EXPECT_EQ(f.poll(t0), Resultado::Pendiente);
        FakeWindow w(9, "App", "x");
        w.withPid(42);
        if (c.startsMinimised)
            w.iconic();
        ws.addWindow(w);
        // The poll that first sees window 9 must neither finish nor send a command. The window is
        // acted on only at a later poll.
        EXPECT_EQ(f.poll(t0 + 1s), Resultado::Pendiente) << "just listed: not yet";
        EXPECT_TRUE(ws.commandLog().empty());
        // Polling resumes 100 ms after the poll that first saw the window.
        EXPECT_EQ(pollToEnd(f, t0 + 1100ms), Resultado::Aplicado);
        EXPECT_EQ(f.ventana(), 9u);
        // A finished follow-up keeps reporting Aplicado on later polls.
        EXPECT_EQ(f.poll(t0 + 3s), Resultado::Aplicado);
        EXPECT_EQ(ws.commandLog(), c.commands) << "state " << c.estado;
    }
}

// sway has no minimised or maximised windows: the window is found and nothing
// is asked of it; a normal state still ends as on any desktop.
TEST(ShowStateFollowUpTest, AStateTheDesktopCannotGiveIsNotAskedFor) {
    // Minimise, maximise and restore are all marked as lacking, with Missing::Ignored, as on sway.
    platform::Capabilities sway;
    for (auto c : {platform::Capability::Minimise, platform::Capability::Maximise,
                   platform::Capability::Restore})
        sway.lack(c, platform::Missing::Ignored);
    const struct {
        int estado;
        bool omitido;
    } cases[] = {{platform::SW_SHOWMINIMIZED, true},
                 {platform::SW_MINIMIZE, true},
                 {platform::SW_SHOWMAXIMIZED, true},
                 {platform::SW_SHOWNORMAL, false}};
    for (const auto& c : cases) {
        FakeWindowSystem ws;
        ws.setCapabilities(sway);
        ShowStateFollowUp f(ws, c.estado, 42, "", {}, t0);
        ws.addWindow(FakeWindow(9, "App", "x").withPid(42));
        // Skipping the request still ends as Aplicado, not Pendiente or Vencido.
        EXPECT_EQ(pollToEnd(f, t0 + 100ms), Resultado::Aplicado) << c.estado;
        EXPECT_EQ(f.ventana(), 9u);
        // omitido() is true only for the states that need a lacking capability. SW_SHOWNORMAL on a
        // window that is not minimised needs none.
        EXPECT_EQ(f.omitido(), c.omitido) << c.estado;
        EXPECT_TRUE(ws.commandLog().empty()) << c.estado;
    }
}

TEST(ShowStateFollowUpTest, OnlyTheFirstNewWindowOfTheClassOrProcess) {
    FakeWindowSystem ws;
    ws.addWindow(FakeWindow(1, "Navigator", "old"));
    // Matched by class "Navigator" with no process. Window 1 exists before the follow-up starts
    // and is passed as known, so it never qualifies.
    ShowStateFollowUp byClass(ws, platform::SW_SHOWMAXIMIZED, 0, "Navigator", {1}, t0);
    ws.addWindow(FakeWindow(2, "Other", "new, other class"));
    ws.addWindow(FakeWindow(3, "Navigator", "new but withdrawn").hidden());
    // Window 2 has another class and window 3 is hidden, so neither qualifies, even at the next
    // poll.
    EXPECT_EQ(byClass.poll(t0), Resultado::Pendiente);
    EXPECT_EQ(byClass.poll(t0 + 1s), Resultado::Pendiente);
    ws.addWindow(FakeWindow(4, "NavigatorDialog", "prefix rule"));
    ws.addWindow(FakeWindow(5, "Navigator", "on top"));
    EXPECT_EQ(pollToEnd(byClass, t0 + 1100ms), Resultado::Aplicado);
    // Windows 4 and 5 both match the class, because the prefix rule accepts "NavigatorDialog". 5
    // is expected because it comes first in the listing.
    EXPECT_EQ(byClass.ventana(), 5u) << "the first in listing order";

    // A child process's window counts as the process's.
    ws.clearCommands();
    // Process 61 is made a child of 60, so its windows count as process 60's.
    ws.setParentProcess(61, 60);
    // Windows 1 to 5 are passed as known, so only windows added from now on can be picked.
    ShowStateFollowUp byPid(ws, platform::SW_SHOWMINIMIZED, 60, "", {1, 2, 3, 4, 5}, t0);
    ws.addWindow(FakeWindow(6, "Other", "someone else's").withPid(70));
    // Window 6 belongs to an unrelated process 70 and is ignored.
    EXPECT_EQ(byPid.poll(t0), Resultado::Pendiente);
    ws.addWindow(FakeWindow(7, "Helper", "child's").withPid(61));
    EXPECT_EQ(pollToEnd(byPid, t0 + 100ms), Resultado::Aplicado);
    // Only the child's window 7 gets a command.
    EXPECT_THAT(ws.commandLog(), ElementsAre("minimize 7"));
}

TEST(ShowStateFollowUpTest, MinimiseIsAskedAgainUntilItHolds) {
    FakeWindowSystem ws;
    ShowStateFollowUp f(ws, platform::SW_SHOWMINIMIZED, 42, "", {}, t0);
    ws.addWindow(FakeWindow(9, "App", "x").withPid(42));
    // The window manager undoes the first request, as when it activates a
    // window it has just taken in.
    int undone = 0;
    // The hook runs before each poll. Once exactly one command has been sent and the window is
    // minimised, it restores the window once, as a window manager might.
    const auto r = pollToEnd(f, t0, [&](Clock::time_point) {
        if (ws.commands().size() == 1 && undone == 0 && ws.isMinimised(9)) {
            ws.find(9)->minimised = false;
            ++undone;
        }
    });
    EXPECT_EQ(r, Resultado::Aplicado);
    // The undone minimise is noticed and asked a second time, which then holds.
    EXPECT_THAT(ws.commandLog(), ElementsAre("minimize 9", "minimize 9"));
}

TEST(ShowStateFollowUpTest, GivesUpAfterFifteenSeconds) {
    FakeWindowSystem ws;
    ShowStateFollowUp f(ws, platform::SW_SHOWMAXIMIZED, 42, "Navigator", {}, t0);
    // Still waiting at 14.9 s; the deadline is reached at exactly 15 s from the start.
    EXPECT_EQ(f.poll(t0 + 14900ms), Resultado::Pendiente);
    EXPECT_EQ(f.poll(t0 + 15s), Resultado::Vencido);
    ws.addWindow(FakeWindow(9, "Navigator", "too late").withPid(42));
    // Once Vencido, a matching window appearing later does not revive the follow-up.
    EXPECT_EQ(f.poll(t0 + 16s), Resultado::Vencido);

    // A window that never stays minimised.
    ShowStateFollowUp g(ws, platform::SW_MINIMIZE, 42, "", {}, t0);
    ws.addWindow(FakeWindow(10, "App", "stubborn").withPid(42));
    ws.clearCommands();
    // Window 10 is un-minimised before every poll, so the request never holds and polling runs
    // until the deadline.
    const auto r = pollToEnd(g, t0, [&](Clock::time_point) { ws.find(10)->minimised = false; });
    EXPECT_EQ(r, Resultado::Vencido);
    // Fifteen minimise requests in the 15 s before giving up, one per second.
    EXPECT_EQ(ws.commandLog().size(), 15u) << "asked once a second";
}

}  // namespace
}  // namespace tarvelo::browser
