#pragma once

#include "platform/Shell.h"

namespace tarvelo::platform {

// The freedesktop shell: default applications through GIO (the MIME
// associations of mimeapps.list and the desktop entries), programs started
// with posix_spawn from an argument vector, with no descriptor of ours.
//
// A started program is reaped by a thread of its own that waits for that pid
// alone, so no zombie is left, the pid handed back is the program's own (the
// window follow-up needs it), and the children of other parts of the process
// are never waited for by mistake.
class DesktopShell final : public Shell {
  public:
    std::string defaultHtmlApplication() override;
    std::uint32_t startProcess(const std::vector<std::string>& argv) override;
    bool isRunning(std::uint32_t pid) override;
};

}  // namespace tarvelo::platform
