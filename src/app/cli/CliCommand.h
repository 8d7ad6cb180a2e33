#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

// One sub-command of tarvelo-cli. Each lives in a file of its own and is
// listed in the table of main.cpp.
namespace tarvelo::cli {

struct CliContext {
    std::filesystem::path home;  // the data directory
    std::ostream& out;
    std::ostream& err;
};

// Exit statuses, as Linux tools have them.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the command ran and found a problem
inline constexpr int kExitUsage = 2;    // wrong arguments

// A wrong argument: the caller prints the message and the usage, exits 2.
struct UsageError {
    std::string message;
};

using CommandFunction = int (*)(const CliContext&, const std::vector<std::string>& args);

struct CliCommand {
    const char* name;
    const char* synopsis;  // arguments, for the usage text
    const char* summary;   // one line
    CommandFunction run;
};

}  // namespace tarvelo::cli
