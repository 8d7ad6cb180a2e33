/*
 * Checks the lock that lets one process per directory hold an instance. tryInOtherProcess forks a
 * child that tries the lock and returns its Result as the exit status, so each check really comes
 * from another process. becomesFree repeats that check until it succeeds or a deadline passes. The
 * tests cover refusal while the lock is held and release when its holder goes out of scope. They
 * also cover release when the holder is killed while a program it started keeps running, and
 * failure on a missing directory.
 */
#include "platform/InstanceLock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/TempDir.h"

namespace tarvelo::platform {
namespace {

using Result = InstanceLock::Result;

// What another process gets when it tries the lock now.
Result tryInOtherProcess(const std::filesystem::path& dir) {
    // The child ends with _exit, so the parent's copied gtest state and destructors never run in
    // it; a Result must fit in the 0–255 exit status.
    pid_t pid = ::fork();
    if (pid == 0) {
        InstanceLock lock(dir);
        ::_exit(static_cast<int>(lock.tryAcquire()));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // WEXITSTATUS gives back the value that the child passed to _exit.
    return static_cast<Result>(WEXITSTATUS(status));
}

// Polls for the lock with a generous deadline.
bool becomesFree(const std::filesystem::path& dir) {
    // Release after a kill may not be seen at once, so this polls every 20 ms for up to 20
    // seconds, forking one process per try.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        if (tryInOtherProcess(dir) == Result::Acquired) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Leaving the inner scope destroys first, and the lock is expected to be free after that.
TEST(InstanceLockTest, SecondInstanceIsRefusedUntilTheFirstReleases) {
    test::TempDir dir;
    {
        InstanceLock first(dir.path());
        ASSERT_EQ(first.tryAcquire(), Result::Acquired);
        EXPECT_TRUE(first.held());
        // Trying again while already holding the lock is expected to succeed, not to refuse
        // itself.
        EXPECT_EQ(first.tryAcquire(), Result::Acquired);  // asking again is harmless
        EXPECT_EQ(tryInOtherProcess(dir.path()), Result::HeldByAnother);
    }
    EXPECT_EQ(tryInOtherProcess(dir.path()), Result::Acquired);
}

TEST(InstanceLockTest, FreedWhenTheHolderDiesEvenIfItsChildrenLiveOn) {
    test::TempDir dir;
    // The pipe makes the parent wait until the holder has the lock and has started its child.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t holder = ::fork();
    // The holder takes the lock, starts a long sleep that will outlive it, sends that sleep's pid,
    // then waits for signals until it is killed.
    if (holder == 0) {
        InstanceLock lock(dir.path());
        if (lock.tryAcquire() != Result::Acquired) {
            ::_exit(1);
        }
        // A program it started (a browser, say) outlives it.
        pid_t child = 0;
        // The strings are not changed by the spawn; the casts only satisfy posix_spawnp's char*
        // argv.
        char* argv[] = {const_cast<char*>("sleep"), const_cast<char*>("60"), nullptr};
        ::posix_spawnp(&child, "sleep", nullptr, nullptr, argv, nullptr);
        // A short write leaves the parent's read below also short, so that assertion fails rather
        // than hanging.
        if (::write(ready[1], &child, sizeof child) != sizeof child) {
            ::_exit(1);
        }
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    // The pid of the sleep is read here so it can be killed once the check is done.
    pid_t sleeper = 0;
    ASSERT_EQ(::read(ready[0], &sleeper, sizeof sleeper), static_cast<ssize_t>(sizeof sleeper));
    ::close(ready[0]);
    // While the holder lives, another process is refused.
    EXPECT_EQ(tryInOtherProcess(dir.path()), Result::HeldByAnother);

    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    // SIGKILL runs no destructor, yet the lock is expected to free while the sleep it started
    // still runs.
    EXPECT_TRUE(becomesFree(dir.path()));
    ::kill(sleeper, SIGKILL);
}

// A directory that does not exist makes tryAcquire fail; the lock is then not held, and the error
// text names the path.
TEST(InstanceLockTest, UnusableDirectoryIsAFailureWithAReason) {
    test::TempDir dir;
    InstanceLock lock(dir / "missing");
    EXPECT_EQ(lock.tryAcquire(), Result::Failed);
    EXPECT_FALSE(lock.held());
    EXPECT_NE(lock.error().find("missing"), std::string::npos);
}

}  // namespace
}  // namespace tarvelo::platform
