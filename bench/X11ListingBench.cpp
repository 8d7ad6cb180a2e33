// Listing 100 top-level windows on X, beside `wmctrl -lx` listing the same
// windows. Needs a display with an EWMH window manager: scripts/bench runs it
// under tests/support/with-test-display.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11WindowSystem.h"

// Spawned programs get this process's environment, the one the benchmark's own connection runs in.
extern char** environ;

namespace {

using tarvelo::platform::X11Connection;
using tarvelo::platform::X11WindowSystem;

// main waits until this many client windows are listed before any benchmark runs.
constexpr int kWindows = 100;
// Class of the test client's windows; countOurs matches on it, so other windows on the display are
// left out.
constexpr const char* kClass = "TarveloBench";

// Set by main only once every window is managed; BM_ListWindows dereferences it.
X11WindowSystem* windowSystem = nullptr;

int countOurs(const std::vector<tarvelo::platform::WindowInfo>& all) {
    int n = 0;
    for (const auto& w : all) {
        // The bool adds 1 for a visible window of class kClass and 0 for any other.
        n += w.className == kClass && w.visible;
    }
    return n;
}

void BM_ListWindows(benchmark::State& state) {
    int listed = 0;
    for (auto _ : state) {
        auto all = windowSystem->topLevelWindows();
        listed = countOurs(all);
        benchmark::DoNotOptimize(all);
    }
    // Taken from the last iteration; windows reads 100 when every client window was listed.
    state.counters["windows"] = listed;
    state.counters["round_trips"] = windowSystem->lastListingRoundTrips();
    state.counters["replies"] = windowSystem->lastListingReplies();
}
BENCHMARK(BM_ListWindows)->Unit(benchmark::kMicrosecond);

// What a separate program pays as well: connecting and naming the atoms.
void BM_ListWindowsFreshConnection(benchmark::State& state) {
    int listed = 0;
    for (auto _ : state) {
        // Made and destroyed within each iteration, so both count in the timed work.
        X11Connection c;
        X11WindowSystem ws(c.get(), c.screen());
        listed = countOurs(ws.topLevelWindows());
    }
    state.counters["windows"] = listed;
}
BENCHMARK(BM_ListWindowsFreshConnection)->Unit(benchmark::kMicrosecond);

// wmctrl -lx: the usual tool for the same listing, output thrown away.
void BM_WmctrlLx(benchmark::State& state) {
    char arg0[] = "wmctrl";
    char arg1[] = "-lx";
    char* argv[] = {arg0, arg1, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output goes to /dev/null; standard error is still inherited.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = 0;
        // posix_spawnp searches PATH; a failed start marks the benchmark errored and leaves the
        // loop.
        if (posix_spawnp(&pid, "wmctrl", &actions, nullptr, argv, environ) != 0) {
            state.SkipWithError("wmctrl cannot be started");
            break;
        }
        int status = 0;
        // Waiting inside the loop puts the child's whole run in the timed iteration.
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("wmctrl failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}
BENCHMARK(BM_WmctrlLx)->Unit(benchmark::kMicrosecond);

// The test client with its windows; its standard input stays open for as
// long as it should live.
struct Client {
    pid_t pid = -1;
    // in is the write end to the child's standard input; out is the read end of its standard
    // output.
    int in = -1;
    int out = -1;

    bool start() {
        int toChild[2];
        int fromChild[2];
        // O_CLOEXEC keeps the parent's pipe ends out of the child; the copies adddup2 makes on
        // descriptors 0 and 1 do not carry the flag.
        if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0) {
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        char path[] = TARVELO_TEST_CLIENT;
        char* argv[] = {path, nullptr};
        const int rc = posix_spawn(&pid, path, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        // With the child's ends closed here, a read on out sees end of file once the child exits.
        close(toChild[0]);
        close(fromChild[1]);
        in = toChild[1];
        out = fromChild[0];
        return rc == 0;
    }

    // Sends a command and waits (generously) for the answer line.
    bool ask(const std::string& command, const std::string& answer) {
        const std::string line = command + "\n";
        if (write(in, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            return false;
        }
        std::string got;
        pollfd fd{out, POLLIN, 0};
        // Each poll waits up to 60 s for the next byte; lines other than the answer are dropped.
        while (poll(&fd, 1, 60000) > 0) {
            char ch = 0;
            // Zero means end of file, when the child has closed its output, and gives false.
            if (read(out, &ch, 1) != 1) {
                return false;
            }
            if (ch == '\n') {
                if (got == answer) {
                    return true;
                }
                got.clear();
            } else {
                got += ch;
            }
        }
        return false;
    }

    ~Client() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        close(in);
        close(out);
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    X11Connection conn;
    if (!conn.ok()) {
        std::fprintf(stderr, "bench_x11_listing: no X display (run it under with-test-display)\n");
        return 1;
    }
    X11WindowSystem ws(conn.get(), conn.screen());
    Client client;
    if (!client.start() ||
        !client.ask("many " + std::to_string(kWindows) + " " + kClass + " w", "opened-many")) {
        std::fprintf(stderr, "bench_x11_listing: the test client did not open its windows\n");
        return 1;
    }
    // The window manager takes the windows one by one; wait until it has all.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // Lists every 50 ms until all 100 windows are counted, giving up after 60 s.
    while (countOurs(ws.topLevelWindows()) < kWindows) {
        if (std::chrono::steady_clock::now() > end) {
            std::fprintf(stderr, "bench_x11_listing: the windows were not all managed in time\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    windowSystem = &ws;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // On return client is destroyed before ws and conn, which ends the client with SIGTERM.
    return 0;
}
