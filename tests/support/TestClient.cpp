/*
 * Starts the test client as a ChildProcess and talks to it one line at a time. `open` sends an
 * open request and reads the window id from the reply; `command` sends a line and waits for "ok".
 * `commandLine` chooses between running the client directly and running it under /bin/sh.
 */
#include "support/TestClient.h"

#include <vector>

namespace tarvelo::test {

namespace {

std::vector<std::string> commandLine(const TestClient::Options& options) {
    std::string client = TARVELO_TEST_CLIENT;
    // The shell form needs the flag inside a single string; the direct form passes it as its own
    // argument.
    if (options.closeOnRequest) {
        client += " --close-on-request";
    }
    if (options.asChildOfShell) {
        // "; exit" keeps the shell from replacing itself with the client.
        return {"/bin/sh", "-c", client + "; exit $?"};
    }
    std::vector<std::string> argv{TARVELO_TEST_CLIENT};
    if (options.closeOnRequest) {
        argv.push_back("--close-on-request");
    }
    return argv;
}

}  // namespace

TestClient::TestClient(Options options) : ChildProcess(commandLine(options)) {}

std::uint32_t TestClient::open(std::string_view name, std::string_view className,
                               std::string_view title, std::string_view options) {
    // Options go between the class and the title; for example open("a", "B", "t", "pid=1") sends
    // "open a B pid=1 title=t".
    std::string line = "open " + std::string(name) + " " + std::string(className);
    if (!options.empty()) {
        line += " " + std::string(options);
    }
    line += " title=" + std::string(title);
    send(line);
    auto reply = waitForLine("opened " + std::string(name) + " ");
    if (!reply) {
        return 0;
    }
    // The id is the last space-separated word of the reply, so "opened a 12345" gives 12345. stoul
    // throws if that word is not a number.
    return static_cast<std::uint32_t>(std::stoul(reply->substr(reply->rfind(' ') + 1)));
}

bool TestClient::command(std::string_view line) {
    send(line);
    return waitForLine("ok").has_value();
}

}  // namespace tarvelo::test
