#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>

// The real firefox-esr on the test display, on a profile of the test's own.
namespace tarvelo::test {

// A fresh profile that imports bookmarksHtml at its first start, and writes
// its bookmarks to bookmarks.html at every exit; nothing in it asks the user
// anything before the window closes.
void seedFirefoxProfile(const std::filesystem::path& profile, std::string_view bookmarksHtml);

class FirefoxRun {
  public:
    // Starts firefox-esr on the profile with the page, its output going to
    // log. The prefs.js of an earlier run is removed first: it would say that
    // the start's import is done already (user.js gives every pref a test needs).
    FirefoxRun(const std::filesystem::path& profile, const std::filesystem::path& log,
               const std::string& page = "about:blank");
    // Kills the browser if it still runs.
    ~FirefoxRun();
    FirefoxRun(const FirefoxRun&) = delete;
    FirefoxRun& operator=(const FirefoxRun&) = delete;

    bool started() const { return pid_ > 0; }
    // Polls until the browser's bookmarks have started: the import of
    // bookmarks.html asked for at every start is done, or found no file (the
    // browser turns its switch off), and the export at exit is set up. False
    // when the browser ended or the deadline passed.
    bool waitForSeedImport();
    // Polls for the browser's window; its id, or empty.
    std::string waitForWindow();
    // Presses keys (xdotool names, "ctrl+d") in the browser's window.
    bool press(const std::string& keys);
    // Closes the window as a user does and waits for the browser to end.
    bool closeAndWait();
    // Ends the browser at once (SIGKILL), as a crash or a power cut would.
    void kill();

  private:
    bool ended();

    std::filesystem::path profile_;
    pid_t pid_ = -1;
    bool ended_ = false;
};

}  // namespace tarvelo::test
