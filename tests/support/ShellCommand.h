#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// Running commands from tests through the shell, and the built tarvelo-cli.
namespace tarvelo::test {

// The text as one word of a POSIX shell.
std::string shellWord(std::string_view s);

struct CommandResult {
    int status = -1;
    std::string output;  // standard output and error
};
// Runs a shell command line and collects its output.
CommandResult run(const std::string& commandLine);

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};
// Runs the tarvelo-cli at cli on the data directory home with the arguments.
CliRun runCli(const std::string& cli, const std::filesystem::path& home,
              const std::vector<std::string>& args);

}  // namespace tarvelo::test
