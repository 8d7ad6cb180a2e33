#include "platform/x11/DesktopShell.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace tarvelo::platform {
namespace {

// Full path of the executable of the default application for a content type;
// empty when there is none or it cannot be found.
std::string defaultExecutableFor(const char* contentType) {
    GAppInfo* app = g_app_info_get_default_for_type(contentType, FALSE);
    if (!app)
        return {};
    std::string path;
    if (const char* exe = g_app_info_get_executable(app); exe && *exe) {
        if (gchar* found = g_find_program_in_path(exe)) {
            path = found;
            g_free(found);
        }
    }
    g_object_unref(app);
    return path;
}

void reapWhenDone(pid_t pid) {
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

}  // namespace

std::string DesktopShell::defaultHtmlApplication() {
    if (auto path = defaultExecutableFor("text/html"); !path.empty())
        return path;
    return defaultExecutableFor("x-scheme-handler/http");
}

std::uint32_t DesktopShell::startProcess(const std::vector<std::string>& argv) {
    if (argv.empty() || argv[0].empty())
        return 0;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // None of our descriptors: not even our output, which a long-lived
    // browser would otherwise hold open (a script reading our output would
    // wait for the browser to end).
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    // A clean signal state, and a process group of its own, so that a Ctrl+C
    // meant for us does not end the browser.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(
        &attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    pid_t pid = 0;
    // posix_spawnp searches PATH only when argv[0] holds no "/".
    const int error = ::posix_spawnp(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (error != 0 || pid <= 0)
        return 0;
    reapWhenDone(pid);
    return static_cast<std::uint32_t>(pid);
}

bool DesktopShell::isRunning(std::uint32_t pid) {
    // Our reaper has collected the process once it ended, so the pid is free.
    return pid != 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

}  // namespace tarvelo::platform
