#pragma once

#include <sys/types.h>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelo::test {

using namespace std::chrono_literals;

// A program run by a test, with its standard input and output on pipes so the
// test can drive it line by line. Ended (and waited for) with the object.
class ChildProcess {
  public:
    explicit ChildProcess(const std::vector<std::string>& argv);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    void send(std::string_view line);
    // The next line of output, or nothing at the deadline or at its end.
    std::optional<std::string> readLine(std::chrono::milliseconds deadline = 20s);
    // Reads on until a line starts with prefix; that line, or nothing.
    std::optional<std::string> waitForLine(std::string_view prefix,
                                           std::chrono::milliseconds deadline = 20s);
    // Sends a signal and waits for the end; the exit status (-1 at the deadline).
    int stop(int signal, std::chrono::milliseconds deadline = 20s);

  private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string buffered_;
};

// The short pause between two polls.
void pollPause();

// Polls the condition until it holds or the deadline passes.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds deadline = 20s) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        pollPause();
    }
}

}  // namespace tarvelo::test
