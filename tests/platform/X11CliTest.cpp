// tarvelo-cli desktop, windows --all and window ACTION on X11 (a private Xvfb
// with openbox) agree with what wmctrl and the window manager's properties
// say.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <tuple>

#include "browser/BrowserDisplay.h"
#include "platform/x11/X11Connection.h"
#include "support/ShellCommand.h"
#include "support/TempDir.h"
#include "support/TestClient.h"

namespace tarvelo {
namespace {

using Window = std::tuple<std::uint32_t, std::uint32_t, std::string>;  // id, pid, title

// wmctrl -lp: every managed window with its pid and title.
std::set<Window> wmctrl() {
    // Parses each line of "wmctrl -lp" as a hex id, the desktop, the pid and the host, and takes
    // the rest of the line as the title.
    std::set<Window> out;
    std::istringstream lines(test::run("wmctrl -lp").output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string id, desktop, pid, host;
        fields >> id >> desktop >> pid >> host;
        std::string title;
        std::getline(fields, title);
        // getline leaves the one separating space in front of the title, which substr(1) drops:
        // "0x00400001  0 1234 host Alpha" gives id 0x400001, pid 1234 and title "Alpha".
        out.emplace(std::stoul(id, nullptr, 16), std::stoul(pid), title.substr(1));
    }
    return out;
}

// Reads the hex id that follows "# " in the xprop output; when there is no "# ", as with no active
// window, it returns 0.
std::uint32_t activeWindow() {
    const auto r = test::run("xprop -root _NET_ACTIVE_WINDOW");
    const auto hash = r.output.find("# ");
    return hash == std::string::npos ? 0 : std::stoul(r.output.substr(hash + 2), nullptr, 16);
}

class X11Cli : public ::testing::Test {
  protected:
    // Opens two client windows with known classes and titles, then waits until the window manager
    // lists both, because mapping is not immediate.
    void SetUp() override {
        ASSERT_TRUE(x11_.ok());
        a_ = client_.open("a", "TvlCliA", "Alpha");
        b_ = client_.open("b", "TvlCliB", "Beta");
        ASSERT_NE(a_, 0u);
        ASSERT_NE(b_, 0u);
        ASSERT_TRUE(test::waitUntil([&] { return wmctrl().size() >= 2; }));
    }

    test::CliRun cli(const std::vector<std::string>& args) {
        return test::runCli(TARVELO_CLI, home_.path(), args);
    }
    // Turns the JSON listing into the same (id, pid, title) set that wmctrl() builds, so the two
    // can be compared directly.
    std::set<Window> listed() {
        std::set<Window> out;
        const auto r = cli({"windows", "--all", "--json"});
        EXPECT_EQ(r.status, 0) << r.err;
        for (const auto& w : nlohmann::json::parse(r.out))
            out.emplace(w["window"].get<std::uint32_t>(), w["pid"].get<std::uint32_t>(),
                        w["title"].get<std::string>());
        return out;
    }
    // The _NET_WM_STATE atom names currently set on window w.
    std::set<std::string> state(std::uint32_t w) { return test::netWmState(x11_.get(), w); }

    test::TempDir home_;
    platform::X11Connection x11_;
    // The client destroys a window when it is asked to close, so a close command really removes it
    // from the lists.
    test::TestClient client_{test::TestClient::Options{.closeOnRequest = true}};
    std::uint32_t a_ = 0, b_ = 0;
};

// Openbox supports every action: all 12 are listed under "can", none under "cannot", and hiding is
// done by withdrawing the window.
TEST_F(X11Cli, DesktopCanDoEverything) {
    const auto r = cli({"desktop", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto d = nlohmann::json::parse(r.out);
    EXPECT_EQ(d["backend"], "x11");
    EXPECT_EQ(d["desktop"], "Openbox");
    EXPECT_EQ(d["session"], "x11");
    EXPECT_EQ(d["can"].size(), 12u) << r.out;
    EXPECT_TRUE(d["cannot"].empty()) << r.out;
    EXPECT_EQ(d["hide"], "withdraw");
}

TEST_F(X11Cli, WindowsAndCommandsAgreeWithWmctrl) {
    EXPECT_EQ(listed(), wmctrl());

    const std::string a = std::to_string(a_);
    // A window counts as maximised only once both the vertical and the horizontal states are set.
    ASSERT_EQ(cli({"window", "maximise", "--id", a}).status, 0);
    EXPECT_TRUE(test::waitUntil([&] {
        return state(a_).count("_NET_WM_STATE_MAXIMIZED_VERT") &&
               state(a_).count("_NET_WM_STATE_MAXIMIZED_HORZ");
    }));
    ASSERT_EQ(cli({"window", "minimise", "--class", "TvlCliA"}).status, 0);
    EXPECT_TRUE(test::waitUntil([&] { return state(a_).count("_NET_WM_STATE_HIDDEN") > 0; }));
    // The first restore only clears the minimised state; the second removes the maximised one.
    ASSERT_EQ(cli({"window", "restore", "--id", a}).status, 0);
    EXPECT_TRUE(test::waitUntil([&] { return state(a_).count("_NET_WM_STATE_HIDDEN") == 0; }));
    ASSERT_EQ(cli({"window", "restore", "--id", a}).status, 0);
    EXPECT_TRUE(
        test::waitUntil([&] { return state(a_).count("_NET_WM_STATE_MAXIMIZED_VERT") == 0; }));

    ASSERT_EQ(cli({"window", "front", "--title", "Beta"}).status, 0);
    EXPECT_TRUE(test::waitUntil([&] { return activeWindow() == b_; }));
    ASSERT_EQ(cli({"window", "front", "--id", a}).status, 0);
    EXPECT_TRUE(test::waitUntil([&] { return activeWindow() == a_; }));

    // Hidden: gone from the window manager's list; shown by another run.
    const std::string b = std::to_string(b_);
    // A hidden window is withdrawn, so wmctrl drops it, and the CLI's --all listing is expected to
    // match.
    ASSERT_EQ(cli({"window", "hide", "--id", b}).status, 0);
    EXPECT_TRUE(test::waitUntil([&] { return wmctrl().size() == 1; }));
    EXPECT_EQ(listed(), wmctrl());
    ASSERT_EQ(cli({"window", "show", "--id", b}).status, 0);
    EXPECT_TRUE(test::waitUntil([&] { return wmctrl().size() == 2; }));

    ASSERT_EQ(cli({"window", "close", "--class", "TvlCliA", "--title", "Alpha"}).status, 0);
    EXPECT_TRUE(test::waitUntil([&] { return wmctrl().size() == 1; }));
    EXPECT_EQ(listed(), wmctrl());
    // Exit status 1 means no window matched, since Alpha was closed above.
    EXPECT_EQ(cli({"window", "close", "--title", "Alpha"}).status, 1) << "no such window";
}

// Each row must be rejected with exit status 2: a missing selector, a missing action, an unknown
// action, a non-numeric id, --id combined with --title, and --class given to "windows".
TEST_F(X11Cli, WrongArgumentsAreUsageErrors) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"window", "front"},
                                               {"window", "--id", "5"},
                                               {"window", "wiggle", "--id", "5"},
                                               {"window", "front", "--id", "x5"},
                                               {"window", "front", "--id", "5", "--title", "Beta"},
                                               {"windows", "--all", "--class", "X"}}) {
        const auto r = cli(args);
        // args[1] and the error text label which row failed.
        EXPECT_EQ(r.status, 2) << args[1] << r.err;
    }
}

}  // namespace
}  // namespace tarvelo
