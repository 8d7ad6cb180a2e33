#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "support/ChildProcess.h"

namespace tarvelo::test {

// tools/test-client driven from a test: opens windows of its own on $DISPLAY
// and reports the close requests it receives.
class TestClient : public ChildProcess {
  public:
    struct Options {
        bool closeOnRequest = false;
        // Started by a shell that stays its parent, for the windows of a
        // process's descendants.
        bool asChildOfShell = false;
    };
    TestClient() : TestClient(Options{}) {}
    explicit TestClient(Options options);

    // Opens a top-level window; options as the client takes them ("pid=1",
    // "owner=NAME", "latin1"). Returns its XID, 0 on failure.
    std::uint32_t open(std::string_view name, std::string_view className, std::string_view title,
                       std::string_view options = {});
    // withdraw / map / destroy NAME; true once the client has done it.
    bool command(std::string_view line);
};

}  // namespace tarvelo::test
