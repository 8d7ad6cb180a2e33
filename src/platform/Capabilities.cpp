/*
 * Gives each Capability and HideMethod value a fixed lowercase name, such as "keep-on-top" or
 * "scratchpad", through a switch with one case per listed enumerator.
 */
#include "platform/WindowSystem.h"

namespace tarvelo::platform {

std::string_view capabilityName(Capability c) {
    switch (c) {
        case Capability::List:
            return "list";
        case Capability::Front:
            return "front";
        case Capability::Minimise:
            return "minimise";
        case Capability::Maximise:
            return "maximise";
        case Capability::Restore:
            return "restore";
        case Capability::Hide:
            return "hide";
        case Capability::Show:
            return "show";
        case Capability::Close:
            return "close";
        case Capability::KeepOnTop:
            return "keep-on-top";
        case Capability::RevealKey:
            return "reveal-key";
        case Capability::Stacking:
            return "stacking";
        case Capability::ProcessIds:
            return "process-ids";
    }
    // Reached only for a value that is none of the listed enumerators, which gets an empty name.
    return "";
}

std::string_view hideMethodName(HideMethod m) {
    switch (m) {
        case HideMethod::None:
            return "none";
        case HideMethod::Withdraw:
            return "withdraw";
        case HideMethod::Scratchpad:
            return "scratchpad";
        case HideMethod::Minimise:
            return "minimise";
    }
    // A HideMethod value outside the four listed ones likewise gets an empty name.
    return "";
}

}  // namespace tarvelo::platform
