// Starting programs: one argument per vector entry, no descriptor of ours
// passed on, no zombie left behind.

#include "platform/x11/DesktopShell.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace tarvelo::platform {
namespace {

using namespace std::chrono_literals;

TEST(DesktopShellTest, StartsTheProgramWithItsArgumentsAndNothingElseOfOurs) {
    test::TempDir dir;
    const auto args = dir / "args";
    const auto fds = dir / "fds";
    // A descriptor of ours that is not close-on-exec, numbered apart from
    // those the shell keeps for itself.
    const int opened = ::open("/dev/null", O_RDONLY);
    const int leaked = ::fcntl(opened, F_DUPFD, 57);
    ::close(opened);
    ASSERT_GE(leaked, 57);
    DesktopShell shell;
    const auto pid = shell.startProcess(
        {"sh", "-c", "ls /proc/$$/fd > \"$0.fds\"; printf '%s\\n' \"$@\" > \"$0\"", args.string(),
         "a b", "-x", ""});
    ::close(leaked);
    ASSERT_NE(pid, 0u);
    ASSERT_TRUE(test::waitUntil([&] { return !shell.isRunning(pid); }));
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(pid))) << "left a zombie";

    EXPECT_EQ(dir.read("args"), "a b\n-x\n\n");
    std::istringstream listed(dir.read("args.fds"));
    std::vector<std::string> open;
    for (std::string fd; listed >> fd;)
        open.push_back(fd);
    EXPECT_EQ(std::count(open.begin(), open.end(), std::to_string(leaked)), 0) << "inherited";
    for (const char* standard : {"0", "1", "2"})
        EXPECT_EQ(std::count(open.begin(), open.end(), standard), 1) << standard;
}

TEST(DesktopShellTest, AProgramThatCannotStartGivesNoPid) {
    DesktopShell shell;
    EXPECT_EQ(shell.startProcess({"/nonexistent/browser", "x"}), 0u);
    EXPECT_EQ(shell.startProcess({"tarvelo-no-such-program-anywhere"}), 0u);
    EXPECT_EQ(shell.startProcess({}), 0u);
    EXPECT_FALSE(shell.isRunning(0));
}

}  // namespace
}  // namespace tarvelo::platform
