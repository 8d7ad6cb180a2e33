/*
 * Runs firefox-esr as a child process on a test profile and drives it from outside. posix_spawn
 * starts it with its output in a log, the profile's prefs.js shows when the start's bookmark
 * import is done, wmctrl finds and closes its window, and xdotool presses keys in it. ended()
 * reaps the child without blocking and latches the result in ended_, which closeAndWait,
 * waitForSeedImport, kill and the destructor all rely on. Each poll checks every 100 ms until one
 * shared deadline.
 */
#include "FirefoxRun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <system_error>
#include <thread>
#include <vector>

#include "common/SafeFile.h"
#include "support/ShellCommand.h"
#include "support/TempDir.h"

extern char** environ;

namespace fs = std::filesystem;

namespace tarvelo::test {
namespace {

using Clock = std::chrono::steady_clock;
// Shared by every poll here: a call blocks for at most this long plus one last check.
constexpr auto kDeadline = std::chrono::seconds(120);

bool pollFor(const std::function<bool()>& done) {
    const auto end = Clock::now() + kDeadline;
    while (Clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Checked once more after the deadline, so a condition met during the last sleep still counts.
    return done();
}

// The window id (hex) of a top-level window of pid, from the window manager's list.
std::string windowOf(pid_t pid) {
    const std::string list = run("wmctrl -l -p").output;
    std::size_t start = 0;
    while (start < list.size()) {
        const std::size_t end = list.find('\n', start);
        const std::string line = list.substr(start, end - start);
        char id[64] = {};
        int desktop = 0;
        long windowPid = 0;
        // Each wmctrl line starts with the window id, its desktop and the owner's pid; the first
        // matching line wins. %63s keeps the id inside its buffer.
        if (std::sscanf(line.c_str(), "%63s %d %ld", id, &desktop, &windowPid) == 3 &&
            windowPid == pid)
            return id;
        // The last line may have no newline.
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {};
}

}  // namespace

void seedFirefoxProfile(const fs::path& profile, std::string_view bookmarksHtml) {
    fs::create_directories(profile);
    // importBookmarksHTML makes the start import bookmarks.html; the browser then writes it into
    // prefs.js as false, which waitForSeedImport looks for. autoExportHTML writes bookmarks.html
    // back at exit.
    saveFileAtomically(profile / "user.js",
                       "user_pref(\"browser.bookmarks.autoExportHTML\", true);\n"
                       "user_pref(\"browser.places.importBookmarksHTML\", true);\n"
                       "user_pref(\"browser.shell.checkDefaultBrowser\", false);\n"
                       "user_pref(\"datareporting.policy.dataSubmissionEnabled\", false);\n"
                       "user_pref(\"browser.startup.homepage_override.mstone\", \"ignore\");\n"
                       "user_pref(\"app.update.enabled\", false);\n"
                       "user_pref(\"browser.tabs.warnOnClose\", false);\n"
                       "user_pref(\"browser.warnOnQuit\", false);\n"
                       "user_pref(\"browser.aboutwelcome.enabled\", false);\n");
    saveFileAtomically(profile / "bookmarks.html", bookmarksHtml);
}

FirefoxRun::FirefoxRun(const fs::path& profile, const fs::path& log, const std::string& page)
    : profile_(profile) {
    std::error_code ec;
    // The error_code form: on a first run there is no prefs.js, and that is fine.
    fs::remove(profile / "prefs.js", ec);
    const std::string profileArg = profile.string();
    std::vector<const char*> argv = {"firefox-esr",      "--no-remote", "--profile",
                                     profileArg.c_str(), page.c_str(),  nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in order: stdout is opened on the log first, then stderr is made a copy of
    // it.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "firefox-esr", &actions, nullptr, const_cast<char* const*>(argv.data()),
                     environ) == 0)
        pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
}

FirefoxRun::~FirefoxRun() {
    if (started() && !ended())
        kill();
}

bool FirefoxRun::ended() {
    int status = 0;
    // Once reaped, the pid cannot be waited for again, so ended_ keeps the answer.
    if (!ended_ && pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_)
        ended_ = true;
    return ended_;
}

bool FirefoxRun::waitForSeedImport() {
    return pollFor([&] {
               const auto prefs = readWholeFile(profile_ / "prefs.js");
               return ended() || (prefs && prefs->find("\"browser.places.importBookmarksHTML\", "
                                                       "false") != std::string::npos);
           }) &&
           !ended();
}

std::string FirefoxRun::waitForWindow() {
    std::string window;
    pollFor([&] { return ended() || !(window = windowOf(pid_)).empty(); });
    return window;
}

bool FirefoxRun::press(const std::string& keys) {
    const std::string window = waitForWindow();
    if (window.empty() || run("xdotool windowactivate --sync " + shellWord(window)).status != 0)
        return false;
    // Modifiers held down by themselves around the key: Firefox drops a
    // combination sent at once.
    std::vector<std::string> modifiers;
    std::string key = keys;
    // "ctrl+d" gives the modifier ctrl and the key d; "Return" gives no modifiers.
    for (std::size_t plus; (plus = key.find('+')) != std::string::npos;) {
        modifiers.push_back(key.substr(0, plus));
        key.erase(0, plus + 1);
    }
    bool ok = true;
    for (const auto& m : modifiers)
        ok = run("xdotool keydown " + shellWord(m)).status == 0 && ok;
    ok = run("xdotool key " + shellWord(key)).status == 0 && ok;
    // Released in reverse order of pressing.
    for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it)
        ok = run("xdotool keyup " + shellWord(*it)).status == 0 && ok;
    return ok;
}

bool FirefoxRun::closeAndWait() {
    const std::string window = waitForWindow();
    if (window.empty())
        return false;
    // wmctrl's status is ignored: success is the browser ending.
    run("wmctrl -i -c " + shellWord(window));
    return pollFor([&] { return ended(); });
}

void FirefoxRun::kill() {
    // Never signals a pid already reaped.
    if (pid_ <= 0 || ended_)
        return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    ended_ = true;
}

}  // namespace tarvelo::test
