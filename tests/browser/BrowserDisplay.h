#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "browser/VentanasNavegador.h"
#include "platform/WindowSystem.h"
#include "support/ShellCommand.h"

struct xcb_connection_t;

// Helpers of the browser tests on the test display.
namespace tarvelo::test {

// Makes the desktop entry (of $XDG_DATA_HOME/applications, unless it is a
// system one) the default for HTML and http through $XDG_CONFIG_HOME/mimeapps.list.
void makeDefaultBrowser(const std::string& desktopFile);

// The names of the atoms in the window's _NET_WM_STATE.
std::set<std::string> netWmState(xcb_connection_t* c, std::uint32_t window);
// The window's WM_STATE: 1 normal, 3 iconic, 0 withdrawn, -1 none.
int wmState(xcb_connection_t* c, std::uint32_t window);

// The window ids in `wmctrl -lx` whose class (the part after the instance's
// dot) begins with cls.
std::set<std::uint32_t> wmctrlWindows(const std::string& cls);

// The browser window whose title begins with prefix; 0 when none.
platform::WindowId windowTitled(platform::WindowSystem& ws, const std::string& cls,
                                const std::string& prefix);

// A firefox-esr profile of $HOME's, made the default of every firefox-esr
// started from here on: no first-run pages, no telemetry, no updates,
// nothing fetched from the network.
void prepareFirefoxProfile();

// Ends every firefox-esr of the display: its windows are closed, and a
// process among these or those of its windows that lingers is killed.
void endFirefox(const std::set<pid_t>& pids);

bool processGone(pid_t pid);

}  // namespace tarvelo::test
