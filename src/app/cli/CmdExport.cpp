// tarvelo-cli export-bookmarks FILE [--folder KEY]: the task tree, or one
// folder of it, as a Netscape bookmark file. It only reads the data
// directory.

#include <filesystem>
#include <ostream>
#include <system_error>

#include "app/cli/CliTree.h"
#include "import/ExportarBookmarks.h"
#include "import/VisitDate.h"
#include "programs/ExeIni.h"
#include "tree/TaskStore.h"

namespace fs = std::filesystem;

namespace tarvelo::cli {
namespace {

// The data files themselves are never the target of an export.
bool isDataFile(const fs::path& home, const fs::path& file) {
    // Each of the four names under home is compared with the target. The error_code overload of
    // fs::equivalent reports false instead of throwing when either path does not exist, so a new
    // file is never taken for a data file.
    for (std::string_view name : {kTareasFile, programs::kExeIniFile, std::string_view("Cfg.mwl"),
                                  std::string_view("Tvl.ini")}) {
        std::error_code ec;
        if (fs::equivalent(home / name, file, ec))
            return true;
    }
    return false;
}

}  // namespace

// The folder defaults to kClaveRaiz. A later --folder replaces an earlier one. After "--" the one
// remaining argument is the file, even if it starts with '-'. A lone "-" is taken as a file name,
// not as an option.
int cmdExportBookmarks(const CliContext& ctx, const std::vector<std::string>& args) {
    const char* command = "export-bookmarks";
    const std::string prefix = std::string("tarvelo-cli ") + command + ": ";
    std::string file;
    std::string key(kClaveRaiz);
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--folder") {
            if (i + 1 >= args.size() || args[i + 1].empty())
                throw UsageError{"--folder needs a folder's key"};
            key = args[++i];
        } else if (args[i].rfind("--folder=", 0) == 0) {
            // 9 is the length of "--folder=", so the key is whatever follows the equals sign.
            key = args[i].substr(9);
        } else if (args[i] == "--") {
            // "--" must be the second-to-last argument, and no file may have been given before it.
            if (i + 2 != args.size() || !file.empty())
                throw UsageError{"give exactly one file"};
            file = args[++i];
        } else if (args[i].starts_with("-") && args[i] != "-") {
            throw UsageError{"unknown argument '" + args[i] + "'"};
        } else if (file.empty()) {
            file = args[i];
        } else {
            throw UsageError{"give exactly one file"};
        }
    }
    if (file.empty())
        throw UsageError{"give the bookmark file to write"};

    std::error_code ec;
    // Both checks run before the tree is loaded. is_directory with an error code yields false for
    // a path that does not exist yet, so a new file passes.
    if (fs::is_directory(file, ec)) {
        ctx.err << prefix << file << " is a folder; give the file to write\n";
        return kExitFailure;
    }
    if (isDataFile(ctx.home, file)) {
        ctx.err << prefix << file << " is one of Tarvelo's data files\n";
        return kExitFailure;
    }
    TaskTree tree;
    if (!loadTreeReadOnly(ctx, command, tree))
        return kExitFailure;
    // The key must exist and name a folder; the key of a page gets the same "no folder" message.
    const NodeId folder = tree.find(key);
    if (folder == kNoNode || !tree.node(folder).isFolder()) {
        ctx.err << prefix << "there is no folder with the key " << key << "\n";
        return kExitFailure;
    }
    const ExportResult r = ExportarBookmarks(tree, folder, file, systemDateOrder());
    if (!r.exported()) {
        ctx.err << prefix << "nothing written: " << r.detail << "\n";
        return kExitFailure;
    }
    // Each count picks the singular word only when it equals 1, so 0 prints "0 folders, 0 pages".
    ctx.out << "Exported " << key << " \"" << tree.node(folder).text << "\": " << r.folders
            << (r.folders == 1 ? " folder, " : " folders, ") << r.pages
            << (r.pages == 1 ? " page" : " pages") << " to " << file << "\n";
    return kExitOk;
}

}  // namespace tarvelo::cli
