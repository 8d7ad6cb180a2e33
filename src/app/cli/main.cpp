// tarvelo-cli: Tarvelo's data directory without a window, for scripting,
// diagnosis and tests.

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "app/cli/CliCommand.h"
#include "common/DataDir.h"

namespace tarvelo::cli {
// Sub-commands, each defined in its own file.
// (declarations are added here as commands arrive; the table below is the one
// list of commands: --help prints it, and the manual page and the bash
// completion are made from --help)
int cmdDump(const CliContext&, const std::vector<std::string>&);
int cmdSearch(const CliContext&, const std::vector<std::string>&);
int cmdCheck(const CliContext&, const std::vector<std::string>&);
int cmdBrowser(const CliContext&, const std::vector<std::string>&);
int cmdWindows(const CliContext&, const std::vector<std::string>&);
int cmdDesktop(const CliContext&, const std::vector<std::string>&);
int cmdWindow(const CliContext&, const std::vector<std::string>&);
int cmdOpen(const CliContext&, const std::vector<std::string>&);
int cmdImportFavorites(const CliContext&, const std::vector<std::string>&);
int cmdImportBookmarks(const CliContext&, const std::vector<std::string>&);
int cmdExportBookmarks(const CliContext&, const std::vector<std::string>&);
int cmdBackups(const CliContext&, const std::vector<std::string>&);
int cmdRestore(const CliContext&, const std::vector<std::string>&);
}  // namespace tarvelo::cli

namespace {

using namespace tarvelo::cli;

// The single command table. main looks up a command by exact name in this order, and printUsage
// lists the commands in the same order. Each entry holds a name, a synopsis (possibly empty), a
// summary and its handler.
const CliCommand kCommands[] = {
    {"dump", "[--json]", "print the task tree (JSON: every entry in the order of adding)", cmdDump},
    {"search", "[--json] [--] TEXT", "list the entries holding TEXT, as the search window does",
     cmdSearch},
    {"check", "[--repair]", "check the data files; --repair rewrites what Tareas.mwl still holds",
     cmdCheck},
    {"browser", "", "show the default browser and the class of its windows", cmdBrowser},
    {"desktop", "[--json]", "show the window system in use and what it can do", cmdDesktop},
    {"windows", "[--json] [--class NAME | --all]",
     "list the browser windows (--all: every top-level window)", cmdWindows},
    {"window",
     "front|minimise|maximise|restore|hide|show|close [--id ID] [--class NAME] "
     "[--title TEXT]",
     "command one window, chosen by its id or by its class and exact title (exit 3: the "
     "desktop cannot do it)",
     cmdWindow},
    {"open", "[--state 0|1|2] [--class NAME] [--] ADDRESS",
     "open an address in the browser (state: normal, minimised, maximised)", cmdOpen},
    {"import-favorites", "DIR", "import a favourites folder (Internet shortcuts, channels)",
     cmdImportFavorites},
    {"import-bookmarks", "DIR",
     "import the bookmark file (bookmark.htm, bookmarks.html) of DIR, else the bookmarks of the "
     "Firefox or Chromium profile DIR (or of the one profile in DIR)",
     cmdImportBookmarks},
    {"export-bookmarks", "FILE [--folder KEY]",
     "write the tree, or the folder KEY, as a bookmark file browsers import", cmdExportBookmarks},
    {"backups", "[--json]", "list the dated backups of the tree, the newest first", cmdBackups},
    {"restore", "FILE",
     "put a backup (a name that backups lists, or a file) in place of the tree, keeping the "
     "tree it replaces as a backup first",
     cmdRestore},
};

// The column where every summary starts in the usage listing.
constexpr std::size_t kSummaryColumn = 36;

void printUsage(std::ostream& os) {
    os << "Usage: tarvelo-cli [--home DIR] COMMAND [ARGS...]\n"
          "       tarvelo-cli --help | --version\n\n"
          "Works on Tarvelo's data directory: --home DIR, else $TARVELO_HOME, else\n"
          "$XDG_DATA_HOME/tarvelo (~/.local/share/tarvelo).\n\nCommands:\n";
    for (const auto& c : kCommands) {
        // The head is a two-space indent plus the name, followed by a space and the synopsis only
        // when the synopsis is not empty. "browser" therefore gets no trailing space.
        std::string head = std::string("  ") + c.name + (*c.synopsis ? " " : "") + c.synopsis;
        // Two spaces at least between the synopsis and the summary: the manual
        // page and the shell completion read this list.
        os << head;
        // If the head leaves room for at least two spaces, it is padded out to column 36. "  dump
        // [--json]" is 15 characters and gets 21 spaces. A longer head puts the summary on the
        // next line, indented 36 spaces.
        if (head.size() + 2 <= kSummaryColumn)
            os << std::string(kSummaryColumn - head.size(), ' ');
        else
            os << "\n" << std::string(kSummaryColumn, ' ');
        os << c.summary << "\n";
    }
}

}  // namespace

// Global options are read only until the first argument that is not one, and that argument is the
// command. --help and --version end the run at once, even after --home. Any options after the
// command go to the command itself.
int main(int argc, char** argv) {
    // Under a file-size limit a write fails (EFBIG) and the save says so,
    // rather than the process ending without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::filesystem::path home;
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            printUsage(std::cout);
            return kExitOk;
        }
        if (a == "--version" || a == "-V") {
            std::cout << "tarvelo-cli " << TARVELO_VERSION << "\n";
            return kExitOk;
        }
        if (a == "--home") {
            if (i + 1 >= args.size()) {
                std::cerr << "tarvelo-cli: --home needs a directory\n";
                printUsage(std::cerr);
                return kExitUsage;
            }
            home = args[++i];
            continue;
        }
        if (a.rfind("--home=", 0) == 0) {
            home = a.substr(7);
            continue;
        }
        // An unknown leading option such as "-x" stops the scan here, becomes the command name,
        // and is rejected as an unknown command.
        break;
    }
    if (i >= args.size()) {
        std::cerr << "tarvelo-cli: no command given\n";
        printUsage(std::cerr);
        return kExitUsage;
    }
    // The default directory applies only when no home was given. "--home=" with nothing after it
    // also leaves home empty and falls back to the default.
    if (home.empty())
        home = tarvelo::defaultDataDirectory();

    const std::string name = args[i];
    // The command receives only the arguments after its name.
    std::vector<std::string> rest(args.begin() + static_cast<long>(i) + 1, args.end());
    for (const auto& c : kCommands) {
        if (name != c.name)
            continue;
        CliContext ctx{home, std::cout, std::cerr};
        // A UsageError thrown by a command prints its message and the usage, then exits with
        // kExitUsage. No other exception is caught here.
        try {
            return c.run(ctx, rest);
        } catch (const UsageError& e) {
            std::cerr << "tarvelo-cli " << name << ": " << e.message << "\n";
            printUsage(std::cerr);
            return kExitUsage;
        }
    }
    // No entry in kCommands had this name.
    std::cerr << "tarvelo-cli: unknown command '" << name << "'\n";
    printUsage(std::cerr);
    return kExitUsage;
}
