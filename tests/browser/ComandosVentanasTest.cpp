/*
 * Drives ComandosVentanas through the TrackerTest fixture: windows are added to a fake window
 * system that logs each command as text, rebuild lists them in the tracker seg, rows are selected,
 * a command is issued, and the command log and seg's hidden-state entries are compared. The tests
 * fix the order commands run in (bottom selected row first), the wrap-around of the cycling
 * commands, the choice of target for the mini toolbar, and the bookkeeping of JyC that MostrarTodo
 * has to undo exactly.
 */
#include "browser/ComandosVentanas.h"

#include <gmock/gmock.h>

#include "TrackerFixture.h"

namespace tarvelo::browser::testing {
namespace {

using platform::FakeWindow;
using platform::Key;
using platform::WindowId;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// For each key the selected rows 1, 3 and 4 are commanded from the bottom up, so the log runs 4,
// 3, 1 and row 2 is untouched. Keys match case-sensitively: "cerrar" and the unknown "Borrar" do
// nothing, and only Cerrar resets the current window, to -1.
TEST_F(TrackerTest, ListCommandsWalkTheSelectedRowsFromTheBottom) {
    ws.addWindows({browser(1), browser(2), browser(3), browser(4)});
    rebuild();
    const struct {
        const char* key;
        std::vector<std::string> log;
    } cases[] = {
        {"Minimizar", {"minimize 4", "minimize 3", "minimize 1"}},
        {"Maximizar", {"maximize 4", "maximize 3", "maximize 1"}},
        {"Restaurar", {"restore 4", "restore 3", "restore 1"}},
        {"Ocultar", {"hide 4", "hide 3", "hide 1"}},
        {"Mostrar", {"show 4", "show 3", "show 1"}},
        {"Cerrar", {"close 4", "close 3", "close 1"}},
        {"Borrar", {}},
        {"cerrar", {}},
    };
    for (const auto& c : cases) {
        // Selection and current window are set again each round, since a command may change
        // either.
        select({1, 3, 4});
        ws.clearCommands();
        seg.setIntVentanaActual(2);
        cmd.ComandoVentanas(c.key);
        EXPECT_EQ(ws.commandLog(), c.log) << c.key;
        EXPECT_EQ(seg.intVentanaActual(), std::string(c.key) == "Cerrar" ? -1 : 2) << c.key;
    }
    EXPECT_THAT(listed(), ElementsAre(1, 2, 3, 4));  // the list waits for the next rebuild
}

TEST_F(TrackerTest, HidingMarksOnlyUnmarkedWindowsAndShowingForgetsThem) {
    ws.addWindows({browser(1), browser(2).hidden(), browser(3)});
    rebuild();
    select({1, 2});
    cmd.ComandoVentanas("Ocultar");
    // The visible window 1 gets a fresh entry, while window 2, already hidden when listed, keeps
    // the entry the rebuild gave it.
    EXPECT_EQ(*seg.estado(1), (EstadoOculta{true, 0}));
    EXPECT_EQ(*seg.estado(2), (EstadoOculta{false, 1}));  // an existing entry stays

    select({2, 3});
    // Showing drops the entries of the selected rows, hidden or not, and makes them visible.
    cmd.ComandoVentanas("Mostrar");
    EXPECT_EQ(seg.estado(2), nullptr);
    EXPECT_EQ(seg.estado(3), nullptr);
    EXPECT_TRUE(ws.isVisible(2));
}

TEST_F(TrackerTest, BringToFrontTakesTheFocusedRowAndRestoresIt) {
    ws.addWindows({browser(1), browser(2).iconic(), browser(3)});
    rebuild();
    // With no selection nothing is commanded; otherwise the focused row is taken when it is
    // selected, and an iconic window is restored before it is raised.
    cmd.TraerAlFrente();  // nothing selected
    EXPECT_THAT(ws.commandLog(), IsEmpty());

    select({1, 2, 3});
    seg.setFilaFoco(seg.filaDe(2));
    cmd.TraerAlFrente();
    EXPECT_THAT(ws.commandLog(), ElementsAre("restore 2", "top 2"));

    ws.clearCommands();
    select({3});
    // The focus lies outside the selection, so the single selected row is raised instead.
    seg.setFilaFoco(seg.filaDe(1));  // focus outside a single selection
    cmd.TraerAlFrente();
    EXPECT_THAT(ws.commandLog(), ElementsAre("top 3"));
}

TEST_F(TrackerTest, TraerSiguienteWrapsToTheFirstRow) {
    ws.addWindows({browser(1), browser(2), browser(3)});
    rebuild();
    // Each call raises the row after the given window: after 1 comes 2, after the last comes the
    // first, and an unlisted id commands nothing.
    cmd.TraerSiguiente(1);
    cmd.TraerSiguiente(3);
    cmd.TraerSiguiente(99);  // not listed
    EXPECT_THAT(ws.commandLog(), ElementsAre("top 2", "top 1"));
}

// Indices 5 to 9 minimise, maximise, restore, hide and close the frontmost listed browser window;
// other indices do nothing. Minimise and hide then raise the next listed window, 3 here, and close
// sets the current window to 0.
TEST_F(TrackerTest, MiniToolbarCommandsTheFrontmostBrowserWindow) {
    const struct {
        int index;
        std::vector<std::string> log;
    } cases[] = {
        {5, {"minimize 2", "top 3"}},
        {6, {"maximize 2"}},
        {7, {"restore 2"}},
        {8, {"hide 2", "top 3"}},
        {9, {"close 2"}},
        {0, {}},
        {1, {}},
        {10, {}},
    };
    for (const auto& c : cases) {
        platform::FakeWindowSystem fws;
        PpalRecorder p;
        SeguimientoVentanas s(fws, p);
        ComandosVentanas k(s);
        // The terminal on top is not a browser window; 2 is the frontmost one.
        fws.addWindows({FakeWindow(9, "Terminal"), browser(2), browser(3)});
        // Listing while 2 is invisible gives it an entry with a count, so the hide case can show
        // that entry replaced.
        s.ActualizarResultados(kClase, "2");
        fws.find(2)->visible = false;
        s.ActualizarResultados(kClase, "2");  // 2 now has a count
        fws.find(2)->visible = true;
        fws.raise(2);
        s.setIntVentanaActual(1);
        k.ClicMiniTB(c.index, kClase, "0");
        EXPECT_EQ(fws.commandLog(), c.log) << c.index;
        EXPECT_EQ(s.intVentanaActual(), c.index == 9 ? 0 : 1) << c.index;
        if (c.index == 8) {
            EXPECT_EQ(*s.estado(2), (EstadoOculta{true, 0}));  // count replaced
        }                                                      // count replaced
    }

    // With a single listed window, minimising brings that same window up.
    ws.addWindows({browser(4)});
    rebuild();
    // With only window 4 listed, the window after it is itself.
    cmd.ClicMiniTB(5, kClase, "0");
    EXPECT_THAT(ws.commandLog(), ElementsAre("minimize 4", "top 4"));

    // No browser window at all: nothing is commanded.
    ws.clearCommands();
    ws.removeWindow(4);
    for (int i = 5; i <= 9; ++i)
        cmd.ClicMiniTB(i, kClase, "0");
    // An empty class commands nothing either, and no hidden-state entry is made.
    cmd.ClicMiniTB(6, "", "0");
    EXPECT_THAT(ws.commandLog(), IsEmpty());
    EXPECT_THAT(seg.dicEstado(), IsEmpty());
}

// Window 4 is minimised again before each case, so reaching it logs a restore before the raise;
// hidden window 2 is stepped over.
TEST_F(TrackerTest, CyclingSkipsHiddenWindowsAndWrapsAtBothEnds) {
    ws.addWindows({browser(1), browser(2), browser(3), browser(4)});
    rebuild();
    ws.find(2)->visible = false;

    const struct {
        int from;
        bool next;
        int to;
        std::vector<std::string> log;
    } cases[] = {
        {4, true, 1, {"top 1"}},                // next from the last
        {1, false, 4, {"restore 4", "top 4"}},  // previous from the first, restored
        {1, true, 3, {"top 3"}},                // 2 is hidden
        {3, false, 1, {"top 1"}},               // 2 is hidden
        {0, false, 4, {"restore 4", "top 4"}},  // below the range
        {9, false, 4, {"restore 4", "top 4"}},  // above it: windows closed since
        {-3, true, 1, {"top 1"}},               // after several closes
    };
    for (const auto& c : cases) {
        ws.clearCommands();
        ws.find(4)->minimised = true;
        // Start values outside 1..4 stand for windows closed since: previous from 0 or 9 lands on
        // 4, next from -3 on 1.
        seg.setIntVentanaActual(c.from);
        if (c.next)
            cmd.VentanaSiguiente();
        else
            cmd.VentanaAnterior();
        EXPECT_EQ(seg.intVentanaActual(), c.to) << c.from << (c.next ? " next" : " previous");
        EXPECT_EQ(ws.commandLog(), c.log) << c.from << (c.next ? " next" : " previous");
    }
}

TEST_F(TrackerTest, CyclingEndsWhenEveryWindowIsHidden) {
    cmd.VentanaSiguiente();  // nothing listed
    EXPECT_THAT(ws.commandLog(), IsEmpty());

    ws.addWindows({browser(1).hidden(), browser(2).hidden(), browser(3).hidden()});
    rebuild();
    seg.setIntVentanaActual(1);
    // With every window hidden the walk stops after a bounded number of steps, and still raises
    // the window it stopped on.
    cmd.VentanaSiguiente();
    // One step, then n + 1 more: 2, 3, 1, 2, 3.
    EXPECT_EQ(seg.intVentanaActual(), 3);
    EXPECT_THAT(ws.commandLog(), ElementsAre("top 3"));
}

// Everything hidden, Tarvelo included, comes back only by the reveal key: a
// desktop that cannot hide, or gives no key, hides nothing.
TEST_F(TrackerTest, HideAllNeedsAHideAndTheRevealKey) {
    // Each capability is removed in turn; lacking either, JyC hides no window and leaves the main
    // window alone.
    for (auto missing : {platform::Capability::Hide, platform::Capability::RevealKey}) {
        platform::Capabilities c;
        c.lack(missing, platform::Missing::NotOffered);
        ws.setCapabilities(c);
        ws.addWindows({browser(1), browser(2)});
        rebuild();
        ws.clearCommands();
        ppal.log.clear();
        cmd.JyC("1");
        EXPECT_THAT(ws.commandLog(), IsEmpty()) << platform::capabilityName(missing);
        EXPECT_THAT(ppal.log, IsEmpty()) << platform::capabilityName(missing);
    }
}

TEST_F(TrackerTest, RevealLeavesWindowsHiddenBeforeHideAllHidden) {
    ws.addWindows({browser(1), browser(2).hidden(), browser(3).withPid(50),
                   FakeWindow(20, "Editor").withPid(70), FakeWindow(21, "Editor").withPid(71),
                   FakeWindow(22, "Editor").withPid(70).hidden()});
    ws.setParentProcess(71, 70);
    ppal.pids = {70, 0};
    rebuild();
    cmd.JyC("1");
    // Window 2, hidden already, only has its popups turned off; visible browser windows are hidden
    // from the bottom, the reveal key is grabbed, then 20 and 21 are hidden, 21 because its parent
    // 70 is in ppal.pids. Window 22 was hidden already and is left alone.
    EXPECT_THAT(ws.commandLog(),
                ElementsAre("popups 2 off", "hide 3", "popups 3 off", "hide 1", "popups 1 off",
                            "grab on", "hide 20", "popups 20 off", "hide 21", "popups 21 off"));
    EXPECT_THAT(ppal.log, ElementsAre("hide app"));
    // Window 2 is recorded as hidden beforehand and 20 and 21 as hidden program windows, which is
    // what MostrarTodo undoes.
    EXPECT_THAT(cmd.dicOcultosPrevios(), ElementsAre(2));
    EXPECT_THAT(cmd.dicExeOcultos(), ElementsAre(20, 21));
    EXPECT_TRUE(seg.estado(1)->tvl);
    EXPECT_TRUE(seg.estado(3)->tvl);

    // While everything is hidden the list is rebuilt and reordered; the window
    // hidden before must still be told apart.
    ws.setStackingOrder({2, 3, 1});
    rebuild();
    // Makes sure the order really changed, so the checks below prove windows are told apart by id,
    // not by row.
    ASSERT_NE(listed(), (std::vector<WindowId>{1, 2, 3}));

    ws.clearCommands();
    ppal.log.clear();
    // Brings back all that JyC hid, clears the hidden states, shows the main window, releases the
    // reveal key and empties both records.
    cmd.MostrarTodo();
    EXPECT_FALSE(ws.isVisible(2));
    for (WindowId v : {1u, 3u, 20u, 21u})
        EXPECT_TRUE(ws.isVisible(v)) << v;
    EXPECT_FALSE(ws.isVisible(22));  // was hidden by its own program
    EXPECT_EQ(seg.estado(1), nullptr);
    EXPECT_EQ(seg.estado(3), nullptr);
    EXPECT_THAT(ppal.log, ElementsAre("show app"));
    EXPECT_FALSE(ws.revealKeyGrabbed());
    EXPECT_THAT(cmd.dicOcultosPrevios(), IsEmpty());
    EXPECT_THAT(cmd.dicExeOcultos(), IsEmpty());

    // The main window is visible now: the hot key does nothing.
    ws.clearCommands();
    // Called again with nothing hidden, it commands nothing.
    cmd.MostrarTodo();
    EXPECT_THAT(ws.commandLog(), IsEmpty());
}

TEST_F(TrackerTest, HideAllLeavesStartupProgramsUnlessAsked) {
    ws.addWindows({browser(1), FakeWindow(20, "Editor").withPid(70)});
    ppal.pids = {70};
    rebuild();
    // "0" leaves the startup program's window visible and unrecorded, yet the reveal key is still
    // grabbed.
    cmd.JyC("0");
    EXPECT_TRUE(ws.isVisible(20));
    EXPECT_THAT(cmd.dicExeOcultos(), IsEmpty());
    EXPECT_TRUE(ws.revealKeyGrabbed());
}

}  // namespace
}  // namespace tarvelo::browser::testing
