#pragma once

#include <memory>
#include <string>

#include "platform/DesktopSession.h"
#include "platform/WindowSystem.h"

namespace tarvelo::platform {

// The session's facts: the environment, and in a Wayland session the
// interfaces its compositor offers.
SessionFacts gatherSessionFacts();

// The compositor's window system for a Wayland desktop kind. Nothing, with
// the reason in why (English, for tarvelo-cli), when there is none for it or
// it cannot be reached.
std::unique_ptr<WindowSystem> openCompositorWindowSystem(DesktopKind kind,
                                                         const SessionFacts& facts,
                                                         std::string& why);

}  // namespace tarvelo::platform
