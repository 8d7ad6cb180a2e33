// The X11 backend against a real window manager (openbox on a private Xvfb),
// with windows of our own test client; every effect is read back from the
// X server.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11WindowSystem.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"
#include "support/TestClient.h"

namespace tarvelo::platform {
namespace {

using test::TestClient;
using test::waitUntil;
using namespace std::chrono_literals;

// The first WM_STATE value of a window; ICCCM gives 3 for the iconic state, which a minimised
// window is expected to carry.
constexpr std::uint32_t kIconic = 3;

// Reads window state straight from the server, on a connection of its own.
class XProbe {
  public:
    // root_ is the root of the first screen in the server's setup, where the manager publishes
    // _NET_CLIENT_LIST and _NET_ACTIVE_WINDOW for managed() and activeWindow().
    XProbe() : conn_(xcb_connect(nullptr, nullptr)) {
        root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
    }
    ~XProbe() { xcb_disconnect(conn_); }

    // only_if_exists is 0, so an atom the server lacks is created rather than refused; only a
    // failed reply yields XCB_ATOM_NONE. Each call is a round trip, and hasState pays one per
    // state name.
    xcb_atom_t atom(const char* name) {
        auto* r = xcb_intern_atom_reply(conn_, xcb_intern_atom(conn_, 0, std::strlen(name), name),
                                        nullptr);
        xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(r);
        return a;
    }

    // The 32-bit values of a property; nothing when it or the window is missing.
    std::optional<std::vector<std::uint32_t>> values(std::uint32_t window, const char* property) {
        // Reads up to 1024 32-bit units of any type without deleting the property; a failed reply,
        // an absent property or one of 8 or 16-bit format all give nullopt.
        auto* r = xcb_get_property_reply(
            conn_, xcb_get_property(conn_, 0, window, atom(property), XCB_ATOM_ANY, 0, 1024),
            nullptr);
        if (!r || r->type == XCB_ATOM_NONE || r->format != 32) {
            std::free(r);
            return std::nullopt;
        }
        auto* p = static_cast<std::uint32_t*>(xcb_get_property_value(r));
        // The value length is counted in bytes, so dividing by 4 gives the number of 32-bit items;
        // 12 bytes make 3 values.
        std::vector<std::uint32_t> v(p, p + xcb_get_property_value_length(r) / 4);
        std::free(r);
        return v;
    }

    std::optional<std::uint32_t> wmState(std::uint32_t window) {
        auto v = values(window, "WM_STATE");
        // An empty property is treated like a missing one, so callers never index an empty vector.
        return v && !v->empty() ? std::optional((*v)[0]) : std::nullopt;
    }
    std::optional<std::uint32_t> desktop(std::uint32_t window) {
        auto v = values(window, "_NET_WM_DESKTOP");
        return v && !v->empty() ? std::optional((*v)[0]) : std::nullopt;
    }
    bool hasState(std::uint32_t window, const char* state) {
        auto v = values(window, "_NET_WM_STATE");
        // Any nonzero count converts to true; duplicate entries make no difference.
        return v && std::count(v->begin(), v->end(), atom(state));
    }
    // Both axes are required, so a window maximised only vertically counts as not maximised.
    bool maximised(std::uint32_t window) {
        return hasState(window, "_NET_WM_STATE_MAXIMIZED_VERT") &&
               hasState(window, "_NET_WM_STATE_MAXIMIZED_HORZ");
    }
    // Managed: in the window manager's client list (openbox leaves WM_STATE
    // unset on a window it took on another desktop).
    bool managed(std::uint32_t window) {
        auto v = values(root_, "_NET_CLIENT_LIST");
        return v && std::count(v->begin(), v->end(), window);
    }
    // A window on another desktop still counts as normal here, since only the client list and the
    // hidden state are checked.
    bool normal(std::uint32_t window) { return managed(window) && !minimised(window); }
    bool minimised(std::uint32_t window) {
        return managed(window) && hasState(window, "_NET_WM_STATE_HIDDEN");
    }
    bool withdrawn(std::uint32_t window) {
        // Requires both conditions, so a window the manager dropped but that is still mapped, or
        // one still in the client list while unmapped, is not withdrawn.
        return !managed(window) && mapState(window) == XCB_MAP_STATE_UNMAPPED;
    }
    std::uint8_t mapState(std::uint32_t window) {
        auto* r = xcb_get_window_attributes_reply(conn_, xcb_get_window_attributes(conn_, window),
                                                  nullptr);
        // X defines map states 0 to 2, so 0xff marks a failed reply, as for a destroyed window;
        // exists() depends on this.
        std::uint8_t s = r ? r->map_state : 0xff;
        std::free(r);
        return s;
    }
    bool exists(std::uint32_t window) { return mapState(window) != 0xff; }
    std::uint32_t activeWindow() {
        auto v = values(root_, "_NET_ACTIVE_WINDOW");
        // 0 when the manager has published no active window.
        return v && !v->empty() ? (*v)[0] : 0;
    }

    // Asks the window manager to move a window to another desktop.
    void moveToDesktop(std::uint32_t window, std::uint32_t desktop) {
        // The client message is sent to the root with the substructure masks, so the manager
        // rather than the window receives it; the second data word is the EWMH source indication.
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = window;
        ev.type = atom("_NET_WM_DESKTOP");
        ev.data.data32[0] = desktop;
        ev.data.data32[1] = 2;
        xcb_send_event(conn_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&ev));
        // No reply is awaited here, so the flush pushes the request out at once instead of leaving
        // it buffered.
        xcb_flush(conn_);
    }

  private:
    xcb_connection_t* conn_;
    xcb_window_t root_;
};

// Each test gets a fresh connection, backend and probe. conn_ is declared before ws_, so it is
// constructed first and ws_ can take its handle; x_ reads the results on a separate connection.
class X11WindowSystemTest : public ::testing::Test {
  protected:
    // An assertion failing in SetUp skips the test body, so no test runs without a display.
    void SetUp() override { ASSERT_TRUE(conn_.ok()) << "no X display"; }

    void TearDown() override {
        // Nothing a test did may leave an X error behind (BadWindow and the
        // like would be printed by a toolkit owning the connection).
        while (auto* ev = xcb_poll_for_event(conn_.get())) {
            // XCB delivers errors of unchecked requests as events whose response_type is 0. Any
            // such event left on the backend's connection fails the test and prints the error
            // code.
            EXPECT_NE(ev->response_type, 0)
                << "X error " << int(reinterpret_cast<xcb_generic_error_t*>(ev)->error_code);
            std::free(ev);
        }
        // The backend must not have decided that its own connection is gone.
        EXPECT_FALSE(ws_.connectionLost());
    }

    // Takes a fresh listing on each call, so the result matches the server at that moment; nullopt
    // when the id is absent.
    std::optional<WindowInfo> listed(WindowId id) {
        for (auto& w : ws_.topLevelWindows()) {
            if (w.id == id) {
                return w;
            }
        }
        return std::nullopt;
    }
    // Waits until the window is listed and the check holds for its entry.
    template <typename Check>
    bool listedSuch(WindowId id, Check check) {
        // The listing and the check are repeated on every poll; false when waitUntil gives up
        // before both hold.
        return waitUntil([&] {
            auto w = listed(id);
            return w && check(*w);
        });
    }
    ::testing::AssertionResult managed(WindowId id) {
        // Waits for normal, not merely managed, so a minimised window fails. The message shows
        // WM_STATE (-1 when it is absent) and the map state (255 when the attributes could not be
        // read).
        if (waitUntil([&] { return x_.normal(id); })) {
            return ::testing::AssertionSuccess();
        }
        auto s = x_.wmState(id);
        return ::testing::AssertionFailure()
               << "window " << id << " not managed: WM_STATE " << (s ? int(*s) : -1)
               << ", map state " << int(x_.mapState(id));
    }
    // The position of a window in the listing, -1 when absent.
    int position(WindowId id) {
        // Index 0 is the top of the stacking order: after bringToTop a window is expected to come
        // before the others.
        auto all = ws_.topLevelWindows();
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i].id == id) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    X11Connection conn_;
    X11WindowSystem ws_{conn_.get(), conn_.screen()};
    XProbe x_;
};

TEST_F(X11WindowSystemTest, ListsClassTitleAndPidFromTheTopDown) {
    TestClient client;
    const auto a = client.open("a", "Navi", "Ärger – Seite ✓");
    // A program may claim any pid; the server's own knowledge wins.
    const auto b = client.open("b", "Navi", "Café", "latin1 pid=1");
    // Window ids convert to bool, so an id of 0 from open stops the test here.
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(managed(a));
    ASSERT_TRUE(managed(b));

    auto wa = listed(a);
    auto wb = listed(b);
    ASSERT_TRUE(wa && wb);
    EXPECT_EQ(wa->className, "Navi");
    EXPECT_EQ(wa->title, "Ärger – Seite ✓");
    EXPECT_EQ(wb->title, "Café");  // Latin-1 WM_NAME read as such
    EXPECT_TRUE(wa->visible);
    EXPECT_FALSE(wa->minimised);
    // Both windows belong to the same client process, so both must report its pid, b despite the
    // pid it claims.
    EXPECT_EQ(wa->pid, static_cast<std::uint32_t>(client.pid()));
    EXPECT_EQ(wb->pid, static_cast<std::uint32_t>(client.pid()));

    // Whichever was raised last comes first.
    ws_.bringToTop(a);
    // position(b) is -1 while b is absent, so the comparison also requires b to be listed, not
    // only a.
    EXPECT_TRUE(waitUntil([&] { return position(a) >= 0 && position(a) < position(b); }));
    // The manager may restack before it publishes the new active window.
    EXPECT_TRUE(waitUntil([&] { return x_.activeWindow() == a; }));
    // Raising the other window reverses the order, so the first check was not a fixed listing
    // order.
    ws_.bringToTop(b);
    EXPECT_TRUE(waitUntil([&] { return position(b) >= 0 && position(b) < position(a); }));
}

// Five windows are enough to show that the cost of a listing does not grow with the number of
// windows.
TEST_F(X11WindowSystemTest, ListingCostsTwoRoundTripsWhateverTheNumberOfWindows) {
    TestClient client;
    std::vector<WindowId> ids;
    for (int i = 0; i < 5; ++i) {
        ids.push_back(client.open("w" + std::to_string(i), "Navi", "w"));
    }
    for (auto id : ids) {
        ASSERT_TRUE(managed(id));
    }
    auto all = ws_.topLevelWindows();
    // At least five, because the listing may also hold windows that are not the client's.
    EXPECT_GE(all.size(), ids.size());
    EXPECT_EQ(ws_.lastListingRoundTrips(), 2);
}

struct HideCase {
    const char* name;
    bool maximise;
    // An EWMH desktop index counted from 0; the cases below use 1u, the second desktop, as the
    // case name says.
    std::optional<std::uint32_t> desktop;
    bool minimise;
    bool waitForWithdrawal;  // false: show right after hide, before the manager caught up
};

// Runs the hide-and-show test once for each HideCase given below.
class HideTest : public X11WindowSystemTest, public ::testing::WithParamInterface<HideCase> {};

TEST_P(HideTest, HiddenWindowStaysListedAndComesBackAsItWas) {
    const HideCase& c = GetParam();
    TestClient client;
    const auto w = client.open("w", "Navi", "page");
    ASSERT_TRUE(managed(w));
    if (c.maximise) {
        ws_.sendSystemCommand(w, SystemCommand::Maximize);
        ASSERT_TRUE(waitUntil([&] { return x_.maximised(w); }));
    }
    if (c.desktop) {
        x_.moveToDesktop(w, *c.desktop);
        ASSERT_TRUE(waitUntil([&] { return x_.desktop(w) == c.desktop; }));
        // The manager handles windows on other desktops differently (see XProbe::managed), yet the
        // listing must not report such a window as hidden or minimised.
        EXPECT_TRUE(listedSuch(w, [](const WindowInfo& i) { return i.visible && !i.minimised; }))
            << "a window on another desktop is not minimised";
    }
    if (c.minimise) {
        ws_.sendSystemCommand(w, SystemCommand::Minimize);
        ASSERT_TRUE(waitUntil([&] { return x_.minimised(w); }));
    }

    // In the quick case the show follows at once, so the backend must bring the state back even
    // when the manager has not yet acted on the hide.
    ws_.setHidden(w, true);
    if (c.waitForWithdrawal) {
        ASSERT_TRUE(waitUntil([&] { return x_.withdrawn(w); }));
        auto hidden = listed(w);
        ASSERT_TRUE(hidden) << "a hidden window stays listed";
        EXPECT_FALSE(hidden->visible);
        EXPECT_EQ(hidden->title, "page");
        EXPECT_FALSE(ws_.isVisible(w));
        // Hiding again must not forget what it was.
        ws_.setHidden(w, true);
    }

    ws_.setHidden(w, false);
    // A window hidden while minimised comes back minimised; managed() waits for a normal window
    // and would fail here.
    if (c.minimise) {
        ASSERT_TRUE(waitUntil([&] { return x_.minimised(w); }));
    } else {
        ASSERT_TRUE(managed(w));
    }
    // The maximised state must equal the case's flag, so a window that was not maximised must not
    // come back maximised either.
    EXPECT_TRUE(waitUntil([&] { return x_.maximised(w) == c.maximise; }));
    if (c.desktop) {
        EXPECT_TRUE(waitUntil([&] { return x_.desktop(w) == c.desktop; }));
    }
    EXPECT_TRUE(listedSuch(w, [](const WindowInfo& i) { return i.visible; }));
}

// The generator uses each case's name as the test's suffix, so a failure names its case; gtest
// accepts only letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(States, HideTest,
                         ::testing::Values(HideCase{"plain", false, std::nullopt, false, true},
                                           HideCase{"maximisedOnDesktop2", true, 1u, false, true},
                                           HideCase{"minimised", false, std::nullopt, true, true},
                                           HideCase{"maximisedQuickShow", true, 1u, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(X11WindowSystemTest, MinimisedCountsAsVisibleAndRestoreUndoesEachState) {
    TestClient client;
    const auto w = client.open("w", "Navi", "page");
    ASSERT_TRUE(managed(w));

    ws_.sendSystemCommand(w, SystemCommand::Maximize);
    ASSERT_TRUE(waitUntil([&] { return x_.maximised(w); }));
    ws_.sendSystemCommand(w, SystemCommand::Minimize);
    ASSERT_TRUE(waitUntil([&] { return x_.minimised(w); }));
    // While the window is minimised the manager marks it iconic, and the backend still lists it as
    // visible.
    EXPECT_EQ(x_.wmState(w), kIconic);
    EXPECT_TRUE(listedSuch(w, [](const WindowInfo& i) { return i.visible && i.minimised; }));
    EXPECT_TRUE(ws_.isMinimised(w));

    // From the icon a window comes back as it was: still maximised.
    ws_.sendSystemCommand(w, SystemCommand::Restore);
    ASSERT_TRUE(waitUntil([&] { return x_.normal(w); }));
    EXPECT_TRUE(x_.maximised(w));
    EXPECT_FALSE(ws_.isMinimised(w));

    // The second Restore removes the maximise. Each Restore undoes one state, starting with the
    // icon.
    ws_.sendSystemCommand(w, SystemCommand::Restore);
    EXPECT_TRUE(waitUntil([&] { return !x_.maximised(w) && x_.normal(w); }));
}

TEST_F(X11WindowSystemTest, CloseAsksTheProgramAndDestroysNothing) {
    TestClient client;
    const auto w = client.open("w", "Navi", "page");
    ASSERT_TRUE(managed(w));
    // This client only reports the request and ignores it, so the window must still exist and stay
    // listed as visible.
    ws_.close(w);
    EXPECT_TRUE(client.waitForLine("delete w"));
    EXPECT_TRUE(x_.exists(w));
    EXPECT_TRUE(listedSuch(w, [](const WindowInfo& i) { return i.visible; }));

    // A program that obeys goes, and leaves the listing.
    TestClient obeying({.closeOnRequest = true});
    const auto v = obeying.open("v", "Navi", "page");
    ASSERT_TRUE(managed(v));
    ws_.close(v);
    EXPECT_TRUE(obeying.waitForLine("closed v"));
    EXPECT_TRUE(waitUntil([&] { return !listed(v); }));
}

TEST_F(X11WindowSystemTest, WindowWithdrawnByItsProgramIsListedHiddenUntilItGoes) {
    TestClient client;
    const auto w = client.open("w", "Navi", "page");
    ASSERT_TRUE(managed(w));
    // Listing it once first lets the backend see it as a client before its program withdraws it.
    ASSERT_TRUE(listed(w));  // seen once as a client

    ASSERT_TRUE(client.command("withdraw w"));
    EXPECT_TRUE(listedSuch(w, [](const WindowInfo& i) { return !i.visible; }));
    // Shown from Tarvelo although Tarvelo did not hide it.
    ws_.setHidden(w, false);
    // setHidden(false) must bring back a window the backend never hid.
    EXPECT_TRUE(managed(w));

    ASSERT_TRUE(client.command("withdraw w"));
    ASSERT_TRUE(listedSuch(w, [](const WindowInfo& i) { return !i.visible; }));
    ASSERT_TRUE(client.command("destroy w"));
    // Once the window is destroyed it leaves the listing, even though it was kept there while
    // withdrawn.
    EXPECT_TRUE(waitUntil([&] { return !listed(w); }));
}

// The windows a run withdrew are kept in the session's file: a later run
// (a backend of its own) lists them as hidden by Tarvelo and shows them with
// their state; an entry of a window that is gone, or not withdrawn, is not
// taken, and a window shown again leaves the file.
TEST_F(X11WindowSystemTest, HiddenWindowsAreKeptForALaterRunOfTheSession) {
    test::TempDir dir;
    // Each row of the file begins with a window id followed by a tab, as the rows written below
    // and the checks at the end rely on.
    const auto file = dir / "hidden-windows-0";
    ws_.keepHiddenWindowsIn(file, true);
    TestClient client;
    const auto a = client.open("a", "Navi", "page a");
    const auto b = client.open("b", "Navi", "page b");
    const auto c = client.open("c", "Navi", "page c");
    ASSERT_TRUE(managed(a) && managed(b) && managed(c));
    ws_.sendSystemCommand(a, SystemCommand::Maximize);
    ASSERT_TRUE(waitUntil([&] { return x_.maximised(a); }));
    // a is hidden while maximised, so a later run can be checked to restore that state.
    ws_.setHidden(a, true);
    ws_.setHidden(b, true);
    // Hidden in this run: the run's own list knows why.
    ASSERT_TRUE(listedSuch(b, [](const WindowInfo& i) { return !i.visible && !i.heldHidden; }));
    // An entry for a window shown meanwhile by others, and one for a window gone.
    dir.write("hidden-windows-0", dir.read("hidden-windows-0") + std::to_string(c) +
                                      "\t0\t-\t0\t\tNavi\n" + "4194303\t0\t-\t0\t\tNavi\n");

    // A second connection and backend stand for a later run. It knows of the hidden windows only
    // through the file.
    X11Connection otra;
    X11WindowSystem despues(otra.get(), otra.screen());
    despues.keepHiddenWindowsIn(file, true);
    std::map<WindowId, WindowInfo> vistas;
    // Keyed by id, so each window can be looked up directly in the checks below.
    for (const auto& w : despues.topLevelWindows())
        vistas[w.id] = w;
    for (WindowId id : {a, b}) {
        ASSERT_TRUE(vistas.count(id)) << id;
        EXPECT_FALSE(vistas[id].visible);
        EXPECT_TRUE(vistas[id].heldHidden);
    }
    // c's entry is not taken, because c was never withdrawn.
    EXPECT_FALSE(vistas[c].heldHidden);
    // The entry for a window that no longer exists gives no listed window.
    EXPECT_FALSE(vistas.count(4194303));

    // Shown by the later backend, a returns maximised and its row leaves the file. b's row stays
    // because b is still hidden, and c's row, which was never taken, is gone too.
    despues.setHidden(a, false);
    EXPECT_TRUE(managed(a));
    EXPECT_TRUE(waitUntil([&] { return x_.maximised(a); })) << "the state it was hidden in";
    const std::string kept = dir.read("hidden-windows-0");
    EXPECT_EQ(kept.find(std::to_string(a) + "\t"), std::string::npos);
    EXPECT_NE(kept.find(std::to_string(b) + "\t"), std::string::npos);
    EXPECT_EQ(kept.find(std::to_string(c) + "\t"), std::string::npos);
    // Leaves b shown when the test ends.
    despues.setHidden(b, false);
}

// X hands the ids of a client that left to the next one, and a client may
// reuse its own: a window born under the id of a window Tarvelo hid is a new
// window, neither listed as hidden before it is shown nor given the old one's
// state.
TEST_F(X11WindowSystemTest, WindowBornUnderAFormerWindowsIdIsANewWindow) {
    // A raw connection lets the test pick a window id itself and create a second window under the
    // same id.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(c), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_window_t id = xcb_generate_id(c);
    auto create = [&](bool map) {
        xcb_create_window(c, XCB_COPY_FROM_PARENT, id, root, 0, 0, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        // WM_CLASS holds two NUL-terminated strings, instance then class; sizeof counts the final
        // NUL, so the property is 10 bytes and both strings end in one.
        constexpr char kClass[] = "page\0Navi";
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            sizeof kClass, kClass);
        if (map) {
            xcb_map_window(c, id);
        }
        // A request that needs a reply returns only after the server has handled every earlier
        // request, so the window exists, and is mapped when asked, before create returns.
        std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    };
    create(true);
    ASSERT_TRUE(managed(id));
    ws_.sendSystemCommand(id, SystemCommand::Maximize);
    ASSERT_TRUE(waitUntil([&] { return x_.maximised(id); }));
    ws_.setHidden(id, true);
    ASSERT_TRUE(listedSuch(id, [](const WindowInfo& i) { return !i.visible; }));

    // Destroying the window frees the id, which the second call then reuses for an unmapped
    // window.
    xcb_destroy_window(c, id);
    create(false);
    EXPECT_FALSE(listed(id)) << "a window never mapped is no hidden window";
    // Showing the new window must map it, and without the maximise the old window was hidden with.
    ws_.setHidden(id, false);
    ASSERT_TRUE(managed(id));
    EXPECT_FALSE(x_.maximised(id)) << "the old window's state stays with it";
    xcb_disconnect(c);
}

TEST_F(X11WindowSystemTest, OwnedPopupsFollowTheirOwnerDownTheChain) {
    TestClient client;
    const auto owner = client.open("o", "Navi", "owner");
    const auto popup = client.open("p", "Navi", "popup", "owner=o");
    const auto nested = client.open("n", "Navi", "nested", "owner=p");
    const auto closedByProgram = client.open("c", "Navi", "closed", "owner=o");
    const auto other = client.open("u", "Navi", "unrelated");
    for (auto id : {owner, popup, nested, closedByProgram, other}) {
        ASSERT_TRUE(managed(id));
    }
    // Listing it before its program withdraws it lets the backend see it as a client first.
    ASSERT_TRUE(listed(closedByProgram));
    ASSERT_TRUE(client.command("withdraw c"));
    ASSERT_TRUE(waitUntil([&] { return x_.withdrawn(closedByProgram); }));

    // Hiding the owner's popups also takes the nested one, which is owned through the popup; the
    // owner and the unrelated window stay as they are.
    ws_.showOwnedPopups(owner, false);
    EXPECT_TRUE(waitUntil([&] { return x_.withdrawn(popup) && x_.withdrawn(nested); }));
    EXPECT_TRUE(x_.normal(owner));
    EXPECT_TRUE(x_.normal(other));

    // Showing the popups brings back both levels of the chain.
    ws_.showOwnedPopups(owner, true);
    EXPECT_TRUE(managed(popup));
    EXPECT_TRUE(managed(nested));
    // Only what was hidden here comes back.
    EXPECT_TRUE(x_.withdrawn(closedByProgram));
}

TEST_F(X11WindowSystemTest, TopmostOnAndOff) {
    TestClient client;
    const auto w = client.open("w", "Navi", "page");
    ASSERT_TRUE(managed(w));
    // Topmost is read back as _NET_WM_STATE_ABOVE, both set and cleared.
    ws_.setTopmost(w, true);
    EXPECT_TRUE(waitUntil([&] { return x_.hasState(w, "_NET_WM_STATE_ABOVE"); }));
    ws_.setTopmost(w, false);
    EXPECT_TRUE(waitUntil([&] { return !x_.hasState(w, "_NET_WM_STATE_ABOVE"); }));
}

TEST_F(X11WindowSystemTest, FindWindowByClassAndExactTitle) {
    TestClient client;
    const auto first = client.open("a", "Navi", "Tarvelo");
    const auto second = client.open("b", "Navi", "Tarvelo 2");
    const auto other = client.open("c", "Other", "Tarvelo 2");
    for (auto id : {first, second, other}) {
        ASSERT_TRUE(managed(id));
    }
    // first and second share the class Navi. Raising first gives the class-only search below a
    // definite answer: the window higher in the listing.
    ws_.bringToTop(first);
    ASSERT_TRUE(
        waitUntil([&] { return position(first) >= 0 && position(first) < position(second); }));

    EXPECT_EQ(ws_.findWindow("Navi", std::nullopt), first);
    EXPECT_EQ(ws_.findWindow("Navi", "Tarvelo 2"), second);
    EXPECT_EQ(ws_.findWindow("Other", "Tarvelo 2"), other);
    // The title must match exactly: "Tarvelo" does not match "Tarvelo 2". When nothing matches the
    // result is 0.
    EXPECT_EQ(ws_.findWindow("Other", "Tarvelo"), 0u);
    EXPECT_EQ(ws_.findWindow("Nav", std::nullopt), 0u);  // no prefix match
    // The class comparison is also exact and case-sensitive.
    EXPECT_EQ(ws_.findWindow("navi", std::nullopt), 0u);
}

TEST_F(X11WindowSystemTest, WindowsOfProcessIncludeItsDescendantsVisibleOnly) {
    TestClient child({.asChildOfShell = true});
    TestClient stranger;
    const auto a = child.open("a", "Prog", "a");
    const auto b = child.open("b", "Prog", "b");
    const auto hidden = child.open("h", "Prog", "h");
    const auto foreign = stranger.open("f", "Prog", "f");
    for (auto id : {a, b, hidden, foreign}) {
        ASSERT_TRUE(managed(id));
    }
    // Listed before withdrawal, so the backend saw it as a client; it must still be left out once
    // it is withdrawn.
    ASSERT_TRUE(listed(hidden));
    ASSERT_TRUE(child.command("withdraw h"));
    ASSERT_TRUE(waitUntil([&] { return x_.withdrawn(hidden); }));

    std::vector<WindowId> ids;
    // The order of the result is not part of the check, so the ids are sorted before comparing.
    // The stranger's window and the withdrawn one must be absent.
    for (const auto& w : ws_.windowsOfProcess(static_cast<std::uint32_t>(child.pid()))) {
        ids.push_back(w.id);
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<WindowId>{a, b}));
    // Pid 0 matches no window.
    EXPECT_TRUE(ws_.windowsOfProcess(0).empty());
}

TEST_F(X11WindowSystemTest, VanishedWindowIsIgnoredQuietly) {
    TestClient client;
    const auto gone = client.open("g", "Navi", "gone");
    const auto bystander = client.open("b", "Navi", "bystander");
    ASSERT_TRUE(managed(gone) && managed(bystander));
    ASSERT_TRUE(listed(gone));
    // The window is destroyed after the backend has listed it, so the backend still knows its id.
    ASSERT_TRUE(client.command("destroy g"));

    // Every call on the vanished id must return without effect and without leaving an X error.
    ws_.sendSystemCommand(gone, SystemCommand::Minimize);
    ws_.sendSystemCommand(gone, SystemCommand::Maximize);
    ws_.sendSystemCommand(gone, SystemCommand::Restore);
    ws_.setHidden(gone, true);
    ws_.setHidden(gone, false);
    ws_.close(gone);
    ws_.bringToTop(gone);
    ws_.setTopmost(gone, true);
    ws_.showOwnedPopups(gone, false);
    EXPECT_FALSE(ws_.window(gone));
    EXPECT_FALSE(ws_.isVisible(gone));
    EXPECT_FALSE(listed(gone));

    EXPECT_TRUE(x_.normal(bystander));
    EXPECT_FALSE(x_.maximised(bystander));
    EXPECT_FALSE(x_.hasState(bystander, "_NET_WM_STATE_ABOVE"));
    // No request to delete a window may have reached the client, so closing the vanished id
    // touched no other window.
    EXPECT_TRUE(client.waitForLine("delete", 200ms) == std::nullopt);
    // TearDown checks that no X error reached the connection.
}

// xdotool presses keys through XTest, as a user would.
void xdotool(const std::vector<std::string>& args) {
    // The program name comes first, followed by the caller's arguments; every caller here passes
    // at least one, which the failure message uses.
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    test::ChildProcess p(argv);
    EXPECT_EQ(p.stop(0), 0) << "xdotool " << args.front();
}

TEST_F(X11WindowSystemTest, KeyStateAndTheGrabbedRevealKey) {
    const std::array<Key, 3> reveal{Key::Control, Key::Shift, Key::X};
    // The chord must not read as down before any key is pressed.
    EXPECT_FALSE(ws_.keysDown(reveal));
    xdotool({"keydown", "ctrl+shift+x"});
    EXPECT_TRUE(waitUntil([&] { return ws_.keysDown(reveal); }));
    xdotool({"keyup", "x"});
    EXPECT_TRUE(waitUntil([&] { return !ws_.keysDown(reveal); }));
    // With only x released, Control and Shift are still held and must read as down.
    EXPECT_TRUE(ws_.keysDown(std::array{Key::Control, Key::Shift}));
    xdotool({"keyup", "ctrl+shift"});
    EXPECT_TRUE(waitUntil([&] { return !ws_.keysDown(std::array{Key::Control}); }));

    // The backend handles key presses only when processPendingEvents runs, so each poll handles
    // events before taking the press.
    auto pressed = [&] {
        ws_.processPendingEvents();
        return ws_.takeRevealKeyPress();
    };
    ws_.grabRevealKey(true);
    xdotool({"key", "ctrl+shift+x"});
    EXPECT_TRUE(waitUntil(pressed));
    EXPECT_FALSE(ws_.takeRevealKeyPress()) << "a press is taken once";

    // With NumLock on, the press still arrives.
    xdotool({"key", "Num_Lock"});
    xdotool({"key", "ctrl+shift+x"});
    EXPECT_TRUE(waitUntil(pressed));
    xdotool({"key", "Num_Lock"});

    ws_.grabRevealKey(false);
    xdotool({"key", "ctrl+shift+x"});
    // With the grab released, no press may arrive within 500ms.
    EXPECT_FALSE(waitUntil(pressed, 500ms));
}

TEST(X11ConnectionLostTest, CallsReturnNothingOnceTheServerIsGone) {
    // A server of its own, so the shared one stays up.
    test::TempDir dir;
    const auto displayFile = dir / "display";
    // -displayfd 3 makes Xvfb write its display number to descriptor 3, which the shell points at
    // the file. exec replaces the shell, so stopping the child stops the server itself.
    test::ChildProcess server(
        {"/bin/sh", "-c",
         "exec Xvfb -displayfd 3 -nolisten tcp 3>'" + displayFile.string() + "' 2>/dev/null"});
    std::string display;
    // The file may still be empty while the server starts, so it is read again until a number
    // comes through.
    ASSERT_TRUE(waitUntil([&] {
        std::ifstream in(displayFile);
        return static_cast<bool>(in >> display);
    }));
    X11Connection conn(":" + display);
    ASSERT_TRUE(conn.ok());
    X11WindowSystem ws(conn.get(), conn.screen(), conn.displayName());
    EXPECT_FALSE(ws.connectionLost());

    server.stop(SIGTERM);
    // Each poll sends a listing request, which gives the backend a chance to notice that the
    // server is gone.
    EXPECT_TRUE(waitUntil([&] {
        ws.topLevelWindows();
        return ws.connectionLost();
    }));
    // After the loss every query returns empty, 0 or false, and the commands below must simply
    // return.
    EXPECT_TRUE(ws.topLevelWindows().empty());
    EXPECT_FALSE(ws.window(1));
    EXPECT_EQ(ws.findWindow("Navi", std::nullopt), 0u);
    EXPECT_FALSE(ws.keysDown(std::array{Key::Control}));
    ws.bringToTop(1);  // must not block or crash
    ws.setHidden(1, true);
}

}  // namespace
}  // namespace tarvelo::platform
