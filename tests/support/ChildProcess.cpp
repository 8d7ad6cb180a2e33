/*
 * Runs a test's helper program with its standard input and output on pipes. The constructor spawns
 * it, and send writes a line. readLine collects output in buffered_ and hands it out one line at a
 * time, while waitForLine reads on until a prefix matches. stop signals the child and reaps it;
 * the destructor stops a child still running with SIGTERM, then closes both pipe ends.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

// Passed to the child so it inherits the test's environment, including variables set with setenv
// just before.
extern char** environ;

namespace tarvelo::test {

void pollPause() {
    std::this_thread::sleep_for(20ms);
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
    int toChild[2];
    int fromChild[2];
    // Both pipes are close-on-exec, so the child keeps only the copies dup2 places on descriptors
    // 0 and 1, which do not carry the flag.
    if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    // posix_spawnp looks argv[0] up in PATH; the pointers refer into argv's strings, which outlive
    // the call.
    const int rc = ::posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    // The child's ends were closed just above; otherwise reading out_ would never see end of file
    // once the child exits.
    in_ = toChild[1];
    out_ = fromChild[0];
    if (rc != 0) {
        throw std::runtime_error("cannot start " + argv[0]);
    }
    // A child that died must not end the test with SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        stop(SIGTERM);
    }
    ::close(in_);
    ::close(out_);
}

// Partial writes are continued until the line and its newline are out; a write error, such as
// EPIPE once SIGPIPE is ignored, ends the send silently.
void ChildProcess::send(std::string_view line) {
    std::string data(line);
    data += '\n';
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(in_, data.data() + done, data.size() - done);
        if (n <= 0) {
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

// Lines already in buffered_ are returned before any new read, so one read that brings several
// lines serves several calls.
std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        if (auto nl = buffered_.find('\n'); nl != std::string::npos) {
            std::string line = buffered_.substr(0, nl);
            buffered_.erase(0, nl + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return std::nullopt;
        }
        pollfd fd{out_, POLLIN, 0};
        // A poll that times out or is interrupted loops back, and the deadline check above then
        // decides.
        if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        char buf[4096];
        ssize_t n = ::read(out_, buf, sizeof buf);
        // End of file or a read error ends reading; bytes after the last newline stay in
        // buffered_.
        if (n <= 0) {
            return std::nullopt;
        }
        buffered_.append(buf, static_cast<std::size_t>(n));
    }
}

// One deadline covers every line skipped; rfind at position 0 is a starts-with test, and std::max
// keeps the time left from going negative.
std::optional<std::string> ChildProcess::waitForLine(std::string_view prefix,
                                                     std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        auto line = readLine(std::max(left, 0ms));
        if (!line) {
            return std::nullopt;
        }
        if (line->rfind(prefix, 0) == 0) {
            return line;
        }
    }
}

// waitUntil polls waitpid without blocking every 20 ms; past the deadline the child is killed and
// waited for so no zombie remains, and pid_ set to -1 makes a later stop or the destructor do
// nothing. The result is the raw wait status, to be read with WIFEXITED and the like.
int ChildProcess::stop(int signal, std::chrono::milliseconds deadline) {
    if (pid_ <= 0) {
        return -1;
    }
    ::kill(pid_, signal);
    int status = 0;
    const bool ended =
        waitUntil([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, deadline);
    if (!ended) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
    }
    pid_ = -1;
    return ended ? status : -1;
}

}  // namespace tarvelo::test
