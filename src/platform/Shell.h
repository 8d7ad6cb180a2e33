#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Starting programs and asking the desktop for its default applications.
namespace tarvelo::platform {

// Show states of a started program's first window (the Windows SW_ values
// that the stored digits map to: digit + 1).
enum ShowState : int {
    SW_SHOWNORMAL = 1,
    SW_SHOWMINIMIZED = 2,
    SW_SHOWMAXIMIZED = 3,
    SW_SHOWNOACTIVATE = 4,
    SW_SHOW = 5,
    SW_MINIMIZE = 6,
};

class Shell {
  public:
    virtual ~Shell() = default;
    // Full path of the executable of the desktop's default application for
    // text/html (x-scheme-handler/http when none); empty when there is none.
    virtual std::string defaultHtmlApplication() = 0;
    // Starts argv[0] with the arguments, never through a shell. Returns the
    // new process's id, 0 when it could not be started.
    virtual std::uint32_t startProcess(const std::vector<std::string>& argv) = 0;
    // True while a process started here has not ended.
    virtual bool isRunning(std::uint32_t /*pid*/) { return false; }
};

}  // namespace tarvelo::platform
