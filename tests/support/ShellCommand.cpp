/*
 * Runs shell commands for tests. `run` captures a command line's combined output through popen.
 * `runCli` builds a quoted command line for the CLI, sends its output streams to files in a
 * TempDir, and reads them back. `shellWord` does the quoting for both.
 */
#include "support/ShellCommand.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include "support/TempDir.h"

namespace tarvelo::test {

namespace {

// A child that did not exit normally, for example one killed by a signal, gives -1.
int exitStatus(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// Wraps the text in single quotes and turns each ' into '\'' (close, escaped quote, reopen); for
// example it's becomes 'it'\''s'.
std::string shellWord(std::string_view s) {
    std::string out = "'";
    for (const char ch : s) {
        if (ch == '\'')
            out += "'\\''";
        else
            out += ch;
    }
    return out + "'";
}

CommandResult run(const std::string& commandLine) {
    CommandResult out;
    FILE* p = ::popen((commandLine + " 2>&1").c_str(), "r");
    // If popen fails, status stays -1 and output stays empty.
    if (!p)
        return out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.output.append(buf, n);
    out.status = exitStatus(::pclose(p));
    return out;
}

CliRun runCli(const std::string& cli, const std::filesystem::path& home,
              const std::vector<std::string>& args) {
    // `io` lives until the return, so out and err are read before its destructor deletes them.
    const TempDir io;
    std::string cmd = shellWord(cli) + " --home " + shellWord(home.string());
    // Appended piece by piece: GCC 12 at -O3 takes " " + a temporary for an
    // overlapping copy (-Wrestrict).
    for (const auto& a : args) {
        cmd += ' ';
        cmd += shellWord(a);
    }
    cmd += " >" + shellWord((io / "out").string()) + " 2>" + shellWord((io / "err").string());
    CliRun r;
    r.status = exitStatus(std::system(cmd.c_str()));
    r.out = io.read("out");
    r.err = io.read("err");
    return r;
}

}  // namespace tarvelo::test
