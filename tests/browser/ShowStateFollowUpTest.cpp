#include "browser/ShowStateFollowUp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/Shell.h"
#include "platform/fake/FakeWindowSystem.h"

namespace tarvelo::browser {
namespace {

using platform::FakeWindow;
using platform::FakeWindowSystem;
using Resultado = ShowStateFollowUp::Resultado;
using namespace std::chrono_literals;

const ShowStateFollowUp::Clock::time_point t0{};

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
        ShowStateFollowUp f(ws, c.estado, 42, "", {}, t0);
        EXPECT_EQ(f.poll(t0), Resultado::Pendiente);
        FakeWindow w(9, "App", "x");
        w.withPid(42);
        if (c.startsMinimised)
            w.iconic();
        ws.addWindow(w);
        EXPECT_EQ(f.poll(t0 + 1s), Resultado::Aplicado);
        EXPECT_EQ(f.ventana(), 9u);
        EXPECT_EQ(f.poll(t0 + 2s), Resultado::Aplicado);
        EXPECT_EQ(ws.commandLog(), c.commands) << "state " << c.estado;
    }
}

TEST(ShowStateFollowUpTest, OnlyTheFirstNewWindowOfTheClassOrProcess) {
    FakeWindowSystem ws;
    ws.addWindow(FakeWindow(1, "Navigator", "old"));
    ShowStateFollowUp byClass(ws, platform::SW_SHOWMAXIMIZED, 0, "Navigator", {1}, t0);
    ws.addWindow(FakeWindow(2, "Other", "new, other class"));
    ws.addWindow(FakeWindow(3, "Navigator", "new but withdrawn").hidden());
    EXPECT_EQ(byClass.poll(t0), Resultado::Pendiente);
    ws.addWindow(FakeWindow(4, "NavigatorDialog", "prefix rule"));
    ws.addWindow(FakeWindow(5, "Navigator", "on top"));
    EXPECT_EQ(byClass.poll(t0), Resultado::Aplicado);
    EXPECT_EQ(byClass.ventana(), 5u) << "the first in listing order";

    // A child process's window counts as the process's.
    ws.clearCommands();
    ws.setParentProcess(61, 60);
    ShowStateFollowUp byPid(ws, platform::SW_SHOWMINIMIZED, 60, "", {1, 2, 3, 4, 5}, t0);
    ws.addWindow(FakeWindow(6, "Other", "someone else's").withPid(70));
    EXPECT_EQ(byPid.poll(t0), Resultado::Pendiente);
    ws.addWindow(FakeWindow(7, "Helper", "child's").withPid(61));
    EXPECT_EQ(byPid.poll(t0), Resultado::Aplicado);
    EXPECT_THAT(ws.commandLog(), ::testing::ElementsAre("minimize 7"));
}

TEST(ShowStateFollowUpTest, GivesUpAfterFifteenSeconds) {
    FakeWindowSystem ws;
    ShowStateFollowUp f(ws, platform::SW_SHOWMAXIMIZED, 42, "Navigator", {}, t0);
    EXPECT_EQ(f.poll(t0 + 14900ms), Resultado::Pendiente);
    EXPECT_EQ(f.poll(t0 + 15s), Resultado::Vencido);
    ws.addWindow(FakeWindow(9, "Navigator", "too late").withPid(42));
    EXPECT_EQ(f.poll(t0 + 16s), Resultado::Vencido);
    EXPECT_TRUE(ws.commandLog().empty());
}

}  // namespace
}  // namespace tarvelo::browser
