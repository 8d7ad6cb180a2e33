#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/Shell.h"

namespace tarvelo::test {

// A shell that records what it is asked to start and hands out pids.
class FakeShell : public platform::Shell {
  public:
    std::string browser;
    std::uint32_t nextPid = 100;  // 0: every start fails
    std::vector<std::vector<std::string>> started;
    // Runs at each start, e.g. to make the program's window appear.
    std::function<void(std::uint32_t pid)> onStart;
    std::set<std::uint32_t> running;  // pids that have not ended

    std::string defaultHtmlApplication() override { return browser; }
    std::uint32_t startProcess(const std::vector<std::string>& argv) override {
        started.push_back(argv);
        if (nextPid == 0)
            return 0;
        const auto pid = nextPid++;
        running.insert(pid);
        if (onStart)
            onStart(pid);
        return pid;
    }
    bool isRunning(std::uint32_t pid) override { return running.count(pid) > 0; }
};

}  // namespace tarvelo::test
