/*
 * Checks the fake window system that stands in for a real window manager in tests. It keeps a
 * stacking list in which mapped windows come before withdrawn ones, and it applies commands by
 * changing the state of each window. It also keeps a text log of every command, which the first
 * test compares in full, so a new logged call changes that expected list. Further tests cover
 * lookup by class, title and process tree, and the reveal key, which is only seen while it is
 * grabbed.
 */
#include "support/FakeWindowSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace tarvelo::platform;
using ::testing::ElementsAre;

namespace {

// Reduces a window list to its ids in order, so whole stacking orders can be compared with
// ElementsAre.
std::vector<WindowId> ids(const std::vector<WindowInfo>& list) {
    std::vector<WindowId> out;
    for (const auto& w : list)
        out.push_back(w.id);
    return out;
}

}  // namespace

TEST(FakeWindowSystem, CommandsChangeStateLikeAWindowManager) {
    FakeWindowSystem ws;
    // Window 4 is owned by 2 and window 5 by 4, forming a chain of popups used by showOwnedPopups
    // below.
    ws.addWindows({FakeWindow(1, "B"), FakeWindow(2, "B").withPid(7), FakeWindow(3, "C").withPid(8),
                   FakeWindow(4, "B").ownedBy(2), FakeWindow(5, "B").ownedBy(4)});
    // The starting stack order is the order the windows were added.
    EXPECT_THAT(ids(ws.topLevelWindows()), ElementsAre(1, 2, 3, 4, 5));

    ws.setHidden(1, true);  // withdrawn windows come after the mapped ones
    EXPECT_THAT(ids(ws.topLevelWindows()), ElementsAre(2, 3, 4, 5, 1));
    EXPECT_FALSE(ws.isVisible(1));
    ws.setHidden(1, false);  // mapped again on top
    EXPECT_THAT(ids(ws.topLevelWindows()), ElementsAre(1, 2, 3, 4, 5));

    // Minimising a maximised window keeps the maximised flag, so the two restores below undo one
    // state each.
    ws.sendSystemCommand(2, SystemCommand::Maximize);
    ws.sendSystemCommand(2, SystemCommand::Minimize);
    EXPECT_TRUE(ws.isMinimised(2));
    EXPECT_TRUE(ws.isVisible(2));  // a minimised window is still visible
    ws.sendSystemCommand(2, SystemCommand::Restore);
    EXPECT_FALSE(ws.isMinimised(2));
    EXPECT_TRUE(ws.find(2)->maximised);  // first restore de-iconifies only
    ws.sendSystemCommand(2, SystemCommand::Restore);
    EXPECT_FALSE(ws.find(2)->maximised);

    ws.showOwnedPopups(2, false);  // the popup's own popup goes too
    EXPECT_FALSE(ws.isVisible(4));
    EXPECT_FALSE(ws.isVisible(5));
    EXPECT_TRUE(ws.isVisible(2));

    // bringToTop moves window 3 to the front of the stack from third place.
    ws.bringToTop(3);
    EXPECT_EQ(ws.topLevelWindows().front().id, 3u);
    ws.setTopmost(3, true);
    EXPECT_TRUE(ws.find(3)->topmost);

    ws.close(1);  // a close is only a request by default
    EXPECT_TRUE(ws.window(1).has_value());
    ws.setCloseRemoves(true);
    ws.close(1);
    EXPECT_FALSE(ws.window(1).has_value());
    ws.close(99);  // a vanished window is tolerated and still recorded

    // The log holds one entry per command, in order, including "hide" and "show" from setHidden
    // and the close of the missing window 99; queries and setCloseRemoves add nothing.
    EXPECT_THAT(ws.commandLog(), ElementsAre("hide 1", "show 1", "maximize 2", "minimize 2",
                                             "restore 2", "restore 2", "popups 2 off", "top 3",
                                             "topmost 3 on", "close 1", "close 1", "close 99"));
}

// findWindow returns 0 when nothing matches; a given title must match exactly within the class
// ("three" belongs to class "Bx").
TEST(FakeWindowSystem, FindsWindowsByClassTitleAndProcess) {
    FakeWindowSystem ws;
    ws.addWindows({FakeWindow(1, "B", "one").hidden(), FakeWindow(2, "B", "two").withPid(10),
                   FakeWindow(3, "Bx", "three").withPid(11),
                   FakeWindow(4, "C", "two").withPid(12)});
    // Window 1 was added first but is hidden, so the mapped window 2 is found instead.
    EXPECT_EQ(ws.findWindow("B", std::nullopt), 2u);  // mapped ones come first
    EXPECT_EQ(ws.findWindow("B", "one"), 1u);
    EXPECT_EQ(ws.findWindow("B", "three"), 0u);
    EXPECT_EQ(ws.findWindow("D", std::nullopt), 0u);

    // Making process 11 a child of 10 adds its window 3 to the windows of process 10.
    ws.setParentProcess(11, 10);
    EXPECT_THAT(ids(ws.windowsOfProcess(10)), ElementsAre(2, 3));
    EXPECT_THAT(ids(ws.windowsOfProcess(12)), ElementsAre(4));
    EXPECT_TRUE(ws.windowsOfProcess(99).empty());
}

// keysDown is true only when every key in the combination is down. A reveal-key press is kept only
// while the key is grabbed, and each press can be taken just once.
TEST(FakeWindowSystem, RevealKeyPressIsSeenOnlyWhileGrabbed) {
    FakeWindowSystem ws;
    const Key combo[] = {Key::Control, Key::Shift, Key::X};
    ws.setKeysDown({Key::Control, Key::X});
    EXPECT_FALSE(ws.keysDown(combo));
    ws.setKeysDown({Key::Control, Key::Shift, Key::X});
    EXPECT_TRUE(ws.keysDown(combo));

    ws.pressRevealKey();
    EXPECT_FALSE(ws.takeRevealKeyPress());
    ws.grabRevealKey(true);
    ws.pressRevealKey();
    EXPECT_TRUE(ws.takeRevealKeyPress());
    EXPECT_FALSE(ws.takeRevealKeyPress());
    ws.grabRevealKey(false);
    EXPECT_FALSE(ws.revealKeyGrabbed());
}
