// tarvelo-cli on a headless sway (with-test-wayland): what the desktop allows,
// the listing against sway's own tree, each command read back from sway, and
// a page opened in a native-Wayland firefox-esr.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>

#include "browser/BrowserDisplay.h"
#include "support/ChildProcess.h"
#include "support/ShellCommand.h"
#include "support/SwayTree.h"
#include "support/TempDir.h"

namespace tarvelo {
namespace {

using namespace std::chrono_literals;
using test::SwayWindow;

// firefox starts slowly on a loaded machine.
constexpr auto kFirefoxDeadline = 120s;

class WlrootsCli : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        test::prepareFirefoxProfile();
        test::makeDefaultBrowser("firefox-esr.desktop");
        ::setenv("MOZ_ENABLE_WAYLAND", "1", 1);
        for (const char* title : {"uno", "dos"})
            foot(title);
    }
    static void TearDownTestSuite() {
        feet().clear();
        for (const auto& w : test::swayWindows())
            if (w.appId == "firefox-esr")
                ::kill(static_cast<pid_t>(w.pid), SIGTERM);
    }

    // A foot terminal titled title, kept for the whole program.
    static SwayWindow foot(const std::string& title) {
        feet().push_back(std::make_unique<test::ChildProcess>(
            std::vector<std::string>{"foot", "--title", title, "sleep", "600"}));
        std::optional<SwayWindow> shown;
        EXPECT_TRUE(test::waitUntil([&] {
            for (const auto& w : test::swayWindows())
                if (w.title == title && w.pid == static_cast<std::uint32_t>(feet().back()->pid()))
                    shown = w;
            return shown.has_value();
        }));
        return shown.value_or(SwayWindow{});
    }
    static std::vector<std::unique_ptr<test::ChildProcess>>& feet() {
        static std::vector<std::unique_ptr<test::ChildProcess>> f;
        return f;
    }

    test::CliRun cli(const std::vector<std::string>& args) {
        return test::runCli(TARVELO_CLI, home_.path(), args);
    }

    // tarvelo-cli windows --all --json, as sway's tree would say it.
    std::set<std::tuple<std::uint32_t, std::string, std::string, std::uint32_t, bool>> listed() {
        std::set<std::tuple<std::uint32_t, std::string, std::string, std::uint32_t, bool>> out;
        const auto r = cli({"windows", "--all", "--json"});
        EXPECT_EQ(r.status, 0) << r.err;
        for (const auto& w : nlohmann::json::parse(r.out))
            out.emplace(w["window"].get<std::uint32_t>(), w["class"].get<std::string>(),
                        w["title"].get<std::string>(), w["pid"].get<std::uint32_t>(),
                        w["visibility"] == "I");
        return out;
    }
    static std::set<std::tuple<std::uint32_t, std::string, std::string, std::uint32_t, bool>>
    swayListing() {
        std::set<std::tuple<std::uint32_t, std::string, std::string, std::uint32_t, bool>> out;
        for (const auto& w : test::swayWindows())
            out.emplace(w.id, w.appId, w.title, w.pid, w.hidden());
        return out;
    }

    test::TempDir home_;
};

TEST_F(WlrootsCli, DesktopNamesSwayAndWhatItCanDo) {
    const auto r = cli({"desktop", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto d = nlohmann::json::parse(r.out);
    EXPECT_EQ(d["backend"], "wlroots");
    EXPECT_EQ(d["desktop"], "sway");
    EXPECT_EQ(d["session"], "wlroots");
    EXPECT_EQ(d["can"], nlohmann::json({"list", "front", "hide", "show", "close", "reveal-key",
                                        "stacking", "process-ids"}));
    EXPECT_EQ(d["cannot"], nlohmann::json({{"minimise", "ignored"},
                                           {"maximise", "ignored"},
                                           {"restore", "ignored"},
                                           {"keep-on-top", "not-offered"}}));
    EXPECT_EQ(d["hide"], "scratchpad");
    EXPECT_EQ(d["stableIds"], true);
}

// Two windows of one program with the same title are told apart too.
TEST_F(WlrootsCli, ListingEqualsSwaysTree) {
    foot("uno");
    std::set<std::tuple<std::uint32_t, std::string, std::string, std::uint32_t, bool>> mine;
    EXPECT_TRUE(test::waitUntil([&] { return (mine = listed()) == swayListing(); }))
        << "tarvelo-cli and sway differ";
    // Each of them is commanded as itself: the one sway focuses is the one asked for.
    std::vector<std::uint32_t> unos;
    for (const auto& w : mine)
        if (std::get<2>(w) == "uno")
            unos.push_back(std::get<0>(w));
    ASSERT_GE(unos.size(), 2u);
    for (std::uint32_t id : unos) {
        ASSERT_EQ(cli({"window", "front", "--id", std::to_string(id)}).status, 0);
        EXPECT_TRUE(test::waitUntil([&] { return test::swayWindow(id)->focused; })) << id;
    }
}

TEST_F(WlrootsCli, EachCommandChangesWhatSwayReports) {
    const SwayWindow w = foot("tres");
    const std::string id = std::to_string(w.id);

    // Front: another window first has the focus, then this one.
    ASSERT_EQ(cli({"window", "front", "--title", "dos"}).status, 0);
    EXPECT_TRUE(test::waitUntil([&] { return !test::swayWindow(w.id)->focused; }));
    ASSERT_EQ(cli({"window", "front", "--id", id}).status, 0);
    EXPECT_TRUE(test::waitUntil([&] { return test::swayWindow(w.id)->focused; }));

    // Hide: into the scratchpad; show: back on its workspace, tiled as it was.
    ASSERT_EQ(cli({"window", "hide", "--id", id}).status, 0);
    EXPECT_TRUE(test::waitUntil([&] { return test::swayWindow(w.id)->hidden(); }));
    EXPECT_EQ(listed(), swayListing());
    ASSERT_EQ(cli({"window", "show", "--class", "foot", "--title", "tres"}).status, 0);
    EXPECT_TRUE(test::waitUntil([&] {
        const auto s = test::swayWindow(w.id);
        return s->workspace == w.workspace && !s->floating;
    }));

    // What sway ignores is refused, naming what it can do.
    for (const char* action : {"minimise", "maximise", "restore"}) {
        const auto r = cli({"window", action, "--id", id});
        EXPECT_EQ(r.status, 3) << action;
        EXPECT_NE(r.err.find("It can: list, front, hide, show, close"), std::string::npos) << r.err;
    }

    // Close: gone from sway.
    ASSERT_EQ(cli({"window", "close", "--id", id}).status, 0);
    EXPECT_TRUE(test::waitUntil([&] { return !test::swayWindow(w.id); }));
    EXPECT_EQ(cli({"window", "front", "--id", id}).status, 1) << "no such window any more";
}

// sway reached through the protocol alone (SWAYSOCK unset): what needs its
// IPC is declared missing, and what the protocol gives still works.
TEST_F(WlrootsCli, WithoutSwaysIpcTheProtocolAlone) {
    const std::string cli = "env -u SWAYSOCK " + test::shellWord(TARVELO_CLI) + " --home " +
                            test::shellWord(home_.path().string()) + " ";
    const auto desktop = test::run(cli + "desktop --json");
    ASSERT_EQ(desktop.status, 0) << desktop.output;
    const auto d = nlohmann::json::parse(desktop.output);
    EXPECT_EQ(d["desktop"], "sway");
    EXPECT_EQ(d["can"], nlohmann::json({"list", "front", "close"}));
    EXPECT_EQ(d["cannot"]["hide"], "needs-ipc");
    EXPECT_EQ(d["cannot"]["reveal-key"], "needs-ipc");
    EXPECT_EQ(d["cannot"]["process-ids"], "needs-ipc");
    EXPECT_EQ(d["cannot"]["minimise"], "ignored");
    EXPECT_EQ(d["hide"], "none");
    EXPECT_EQ(d["stableIds"], false);

    // The same windows by app id and title as sway's tree.
    std::multiset<std::pair<std::string, std::string>> mine, sways;
    for (const auto& w : test::swayWindows())
        sways.emplace(w.appId, w.title);
    EXPECT_TRUE(test::waitUntil([&] {
        mine.clear();
        const auto listed = test::run(cli + "windows --all --json");
        for (const auto& w : nlohmann::json::parse(listed.output))
            mine.emplace(w["class"].get<std::string>(), w["title"].get<std::string>());
        return mine == sways;
    }));

    const auto hide = test::run(cli + "window hide --title dos");
    EXPECT_EQ(hide.status, 3) << hide.output;
    EXPECT_NE(hide.output.find("only through its own IPC"), std::string::npos) << hide.output;
    EXPECT_EQ(test::run(cli + "window front --id 5").status, 1) << "ids last one run";
    ASSERT_EQ(test::run(cli + "window front --title dos").status, 0);
    EXPECT_TRUE(test::waitUntil([&] {
        for (const auto& w : test::swayWindows())
            if (w.title == "dos")
                return w.focused;
        return false;
    }));
}

// A page opened by Tarvelo in a native-Wayland firefox-esr: its new window is
// recognised by the browser's app id, and listed with the page's title.
TEST_F(WlrootsCli, OpenedPageIsRecognisedInANativeWaylandFirefox) {
    const auto page = home_.write("page.html", "<title>Tarvelo on sway</title><p>hi</p>");
    const auto r = test::runCli(TARVELO_CLI, home_.path(),
                                {"open", "--state", "2", "file://" + page.string()});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // sway cannot maximise: the window is taken as sway placed it.
    const auto at = r.out.find("window ");
    ASSERT_NE(at, std::string::npos) << r.out;
    const auto id = static_cast<std::uint32_t>(std::stoul(r.out.substr(at + 7)));
    EXPECT_NE(r.out.find("as the desktop placed it"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("cannot make a window maximised"), std::string::npos) << r.err;

    std::optional<SwayWindow> shown;
    EXPECT_TRUE(test::waitUntil(
        [&] {
            shown = test::swayWindow(id);
            return shown && shown->title.starts_with("Tarvelo on sway");
        },
        kFirefoxDeadline));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->appId, "firefox-esr") << "a native Wayland window, not an Xwayland one";
    EXPECT_FALSE(shown->hidden());

    const auto windows = cli({"windows", "--json"});
    ASSERT_EQ(windows.status, 0) << windows.err;
    std::set<std::uint32_t> browser;
    for (const auto& w : nlohmann::json::parse(windows.out)) {
        browser.insert(w["window"].get<std::uint32_t>());
        if (w["window"] == id) {
            EXPECT_TRUE(w["title"].get<std::string>().starts_with("Tarvelo on sway"));
        }
    }
    std::set<std::uint32_t> firefox;
    for (const auto& w : test::swayWindows())
        if (w.appId == "firefox-esr")
            firefox.insert(w.id);
    EXPECT_EQ(browser, firefox) << "exactly firefox's windows, the test page's gone";
    EXPECT_TRUE(browser.count(id));

    ASSERT_EQ(cli({"window", "close", "--id", std::to_string(id)}).status, 0);
    EXPECT_TRUE(test::waitUntil([&] { return !test::swayWindow(id); }, kFirefoxDeadline));
}

}  // namespace
}  // namespace tarvelo
