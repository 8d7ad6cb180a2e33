/*
 * Tests of SeguimientoVentanas, which rebuilds rows of browser windows from a FakeWindowSystem on
 * each ActualizarResultados call. Each test changes the fake windows, rebuilds, and checks the
 * rows, the selection, the per-window hidden state and the commands or messages recorded. One rule
 * is covered for every option value: a window that its own program hides is counted over rebuilds
 * and acted on at the fourth, only once, while windows hidden through the Ocultar command or held
 * hidden from an earlier run are never counted.
 */
#include "browser/SeguimientoVentanas.h"

#include <gmock/gmock.h>

#include "TrackerFixture.h"

namespace tarvelo::browser::testing {
namespace {

using platform::FakeWindow;
using platform::WindowId;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(TrackerTest, RowsShowTheBrowserWindowsInListingOrder) {
    // The Terminal is left out but the NavigatorDialog window is listed; visible and minimised
    // windows come first in listing order, and the hidden window 3 comes last.
    ws.addWindows({browser(1), FakeWindow(2, "Terminal", "shell"), browser(3).hidden(),
                   browser(4).iconic(), FakeWindow(5, "NavigatorDialog", "about")});
    rebuild();
    ASSERT_THAT(listed(), ElementsAre(1, 4, 5, 3));
    const auto& f = seg.filas();
    // Keys are "P" followed by the row index.
    EXPECT_EQ(f[0].clave, "P0");
    EXPECT_EQ(f[3].clave, "P3");
    EXPECT_EQ(f[2].titulo, "about");
    EXPECT_EQ(f[3].columna2(), "3");
    for (int i : {0, 1, 2}) {
        EXPECT_EQ(f[i].icono, 7) << i;  // a minimised window counts as visible
        EXPECT_FALSE(f[i].atenuada) << i;
    }
    // Only the hidden row gets icon 8 and is greyed.
    EXPECT_EQ(f[3].icono, 8);
    EXPECT_TRUE(f[3].atenuada);
    EXPECT_THAT(seg.dicVentanas(), ElementsAre(1, 4, 5, 3));

    // An empty class matches nothing, so both the rows and dicVentanas become empty.
    seg.ActualizarResultados("", "2");  // no class learned: nothing is a browser window
    EXPECT_THAT(listed(), IsEmpty());
    EXPECT_THAT(seg.dicVentanas(), IsEmpty());
}

TEST_F(TrackerTest, SelectionFollowsTheWindowsAndPositionsCloseUp) {
    ViewRecorder view;
    seg.setObserver(&view);
    ws.addWindows({browser(1), browser(2), browser(3), browser(4)});
    rebuild();
    // Windows 2 and 4 are selected, and the focus is on 4's row.
    select({2, 4});
    seg.setFilaFoco(seg.filaDe(4));

    // Each step gives a change and then the expected listing, the surviving selection and
    // dicVentanas, whose order differs from the listing's.
    const struct Step {
        std::function<void()> change;
        std::vector<WindowId> listed;
        std::vector<WindowId> selected;
        std::vector<WindowId> dicVentanas;
    } steps[] = {
        {[&] {  // 1 closes, 4 comes to the top, 5 opens above it
             ws.removeWindow(1);
             ws.raise(4);
             ws.addWindow(browser(5));
         },
         {5, 4, 2, 3},
         {4, 2},
         {2, 3, 4, 5}},
        {[&] { ws.removeWindow(2); }, {5, 4, 3}, {4}, {3, 4, 5}},
        {[&] { ws.setHidden(4, true); }, {5, 3, 4}, {4}, {3, 4, 5}},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        view.log.clear();
        steps[i].change();
        rebuild();
        EXPECT_EQ(listed(), steps[i].listed) << "step " << i;
        EXPECT_EQ(selected(), steps[i].selected) << "step " << i;
        EXPECT_EQ(seg.dicVentanas(), steps[i].dicVentanas) << "step " << i;
        // Drawing is off while the rows are replaced; the focused selected row is
        // kept in sight.
        EXPECT_THAT(view.log,
                    ElementsAre("begin", "end", "scroll " + std::to_string(seg.filaDe(4))))
            << "step " << i;
    }
    // After the last step window 4 is the third row, index 2.
    EXPECT_EQ(seg.filaFoco(), 2);
}

struct HiddenRuleCase {
    // Value of the option that picks what is done with a hidden window.
    const char* optHPag;
    std::vector<std::string> commands;  // on the fourth rebuild that finds it hidden
    // Whether the window keeps a state entry with tvl set after the fourth rebuild.
    bool tvlAfter;
    // Whether the main window receives a message.
    bool told;
};

class HiddenRuleTest : public TrackerTest, public ::testing::WithParamInterface<HiddenRuleCase> {};

TEST_P(HiddenRuleTest, ActsOnTheFourthRebuildAndOnlyOnce) {
    const auto& c = GetParam();
    ws.addWindows({browser(1), browser(3), browser(7)});
    rebuild(c.optHPag);
    select({7});
    // Window 7, hidden by command, keeps {true, 0} and is never counted.
    cmd.ComandoVentanas("Ocultar");  // hidden by the user: never counted
    ws.setHidden(3, true);           // hidden by its own program
    ws.clearCommands();

    // Three rebuilds raise 3's count to 1, 2 and 3 without sending any command.
    for (int n = 1; n <= 3; ++n) {
        rebuild(c.optHPag);
        ASSERT_NE(seg.estado(3), nullptr);
        EXPECT_EQ(*seg.estado(3), (EstadoOculta{false, n}));
    }
    EXPECT_THAT(ws.commandLog(), IsEmpty());

    rebuild(c.optHPag);
    EXPECT_EQ(ws.commandLog(), c.commands);
    if (c.tvlAfter) {
        ASSERT_NE(seg.estado(3), nullptr);
        EXPECT_TRUE(seg.estado(3)->tvl);
    } else {
        EXPECT_EQ(seg.estado(3), nullptr);
    }
    EXPECT_EQ(ppal.log,
              c.told ? std::vector<std::string>{"message 1"} : std::vector<std::string>{});
    EXPECT_EQ(*seg.estado(7), (EstadoOculta{true, 0}));

    // Told once: a window left hidden is not counted again.
    ws.clearCommands();
    ppal.log.clear();
    // The window is still hidden, but it is not counted or reported again.
    rebuild(c.optHPag);
    EXPECT_THAT(ppal.log, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    ByOption, HiddenRuleTest,
    ::testing::Values(HiddenRuleCase{"0", {"show 3", "maximize 3", "top 3"}, false, true},
                      HiddenRuleCase{"1", {"close 3"}, false, true},
                      HiddenRuleCase{"2", {}, true, true},
                      HiddenRuleCase{"3", {"show 3", "maximize 3", "top 3"}, false, false},
                      HiddenRuleCase{"4", {"close 3"}, false, false}),
    [](const auto& info) { return std::string("optHPag") + info.param.optHPag; });

// A window Tarvelo left hidden in an earlier run is listed greyed and left
// alone, as one it hid in this run; shown again, it loses its mark.
TEST_F(TrackerTest, AWindowHiddenByAnEarlierRunIsMarkedAndLeftAlone) {
    // A held-hidden window is marked {true, 0} from the first rebuild, so five rebuilds under the
    // closing option send nothing; its row is greyed, and once it is visible again its entry is
    // dropped.
    auto retenida = browser(3);
    ws.addWindows({browser(1), retenida.heldHidden()});
    for (int n = 0; n < 5; ++n)
        rebuild("1");
    EXPECT_THAT(ws.commandLog(), IsEmpty());
    EXPECT_THAT(ppal.log, IsEmpty());
    ASSERT_NE(seg.estado(3), nullptr);
    EXPECT_EQ(*seg.estado(3), (EstadoOculta{true, 0}));
    EXPECT_TRUE(seg.filas()[1].atenuada);
    ws.find(3)->visible = true;
    rebuild("1");
    EXPECT_EQ(seg.estado(3), nullptr);
}

TEST_F(TrackerTest, AWindowThatFlickersIsNotActedOnAndItsCountStartsAgain) {
    ws.addWindows({browser(1)});
    const struct {
        bool visible;
        int count;  // 0: no entry
    } rebuilds[] = {{false, 1}, {false, 2}, {true, 0}, {false, 1}, {false, 2}, {false, 3}};
    for (std::size_t i = 0; i < std::size(rebuilds); ++i) {
        ws.find(1)->visible = rebuilds[i].visible;
        rebuild("1");
        const EstadoOculta* e = seg.estado(1);
        EXPECT_EQ(e ? e->cuenta : 0, rebuilds[i].count) << "rebuild " << i;
    }
    EXPECT_THAT(ws.commandLog(), IsEmpty());
    rebuild("1");
    EXPECT_THAT(ws.commandLog(), ElementsAre("close 1"));
}

TEST_F(TrackerTest, TheMessageBringsOutTheHiddenMainWindowsPopups) {
    // The number in the message matches the windows found hidden at the fourth rebuild: 1 earlier,
    // 2 here; when the main window is not visible, it is brought to the front and popups are
    // turned on for the message and off after it.
    for (bool mainVisible : {true, false}) {
        platform::FakeWindowSystem fws;
        PpalRecorder p;
        SeguimientoVentanas s(fws, p);
        p.esVisible = mainVisible;
        fws.addWindows({browser(1).hidden(), browser(2).hidden()});
        for (int i = 0; i < 4; ++i)
            s.ActualizarResultados(kClase, "0");
        if (mainVisible)
            EXPECT_THAT(p.log, ElementsAre("message 2"));
        else
            EXPECT_THAT(p.log, ElementsAre("front", "popups on", "message 2", "popups off"));
    }
}

TEST_F(TrackerTest, TheTreeIsOfferedForSavingEveryTwentiethRebuild) {
    std::vector<int> saves;
    // Only rebuilds 20 and 40 of 45 leave an entry in the main window's log.
    for (int i = 1; i <= 45; ++i) {
        ppal.log.clear();
        rebuild();
        if (!ppal.log.empty())
            saves.push_back(i);
    }
    EXPECT_THAT(saves, ElementsAre(20, 40));
}

TEST_F(TrackerTest, ARebuildDuringTheMessageLeavesTheListAlone) {
    ws.addWindows({browser(1), browser(2).hidden()});
    int nested = -1;
    // alAvisar runs while the message is shown; a rebuild started from inside it must not list
    // windows again, and the outer listing stays 1, 2.
    ppal.alAvisar = [&] {
        const int before = ws.listingCount();
        rebuild("2");
        nested = ws.listingCount() - before;
    };
    for (int i = 0; i < 4; ++i)
        rebuild("2");
    EXPECT_EQ(nested, 0);
    EXPECT_THAT(listed(), ElementsAre(1, 2));
}

TEST_F(TrackerTest, NothingIsKeptOfWindowsThatAreGone) {
    ws.addWindows({browser(1), browser(2).hidden(), browser(3)});
    rebuild();
    select({1});
    cmd.ComandoVentanas("Ocultar");
    rebuild();
    // One entry for 1, hidden by command, and one for 2, hidden by its program.
    ASSERT_EQ(seg.dicEstado().size(), 2u);
    ws.removeWindow(1);
    ws.removeWindow(2);
    // Once both windows are gone, their state entries go too, and only 3 is left in dicVentanas.
    rebuild();
    EXPECT_THAT(seg.dicEstado(), IsEmpty());
    EXPECT_THAT(seg.dicVentanas(), ElementsAre(3));
}

}  // namespace
}  // namespace tarvelo::browser::testing
