#pragma once

#include <memory>
#include <string>

#include "platform/Shell.h"
#include "platform/WindowSystem.h"

namespace tarvelo::cli {

// The window system and shell for the commands that need a display.
class CliPlataforma {
  public:
    virtual ~CliPlataforma() = default;
    virtual platform::WindowSystem& windows() = 0;
    virtual platform::Shell& shell() = 0;
    // Reads the events waiting on our own connection, between polls.
    virtual void processEvents() = 0;
};

// Connects to $DISPLAY. Nothing, and the reason in why, when there is no
// display or this build has no X11 support.
std::unique_ptr<CliPlataforma> abrirPlataforma(std::string& why);

}  // namespace tarvelo::cli
