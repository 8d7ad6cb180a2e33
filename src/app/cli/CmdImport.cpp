// tarvelo-cli import-favorites DIR / import-bookmarks DIR: the importers on
// the data directory's task tree, saved through the safe save.

#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "app/cli/CliCommand.h"
#include "app/cli/CliCopias.h"
#include "app/cli/CliTree.h"
#include "common/DataDir.h"
#include "import/ImportarBookmarks.h"
#include "import/ImportarFavoritosIE.h"
#include "lang/Messages.h"
#include "settings/Layout.h"
#include "tree/TaskStore.h"

namespace fs = std::filesystem;

namespace tarvelo::cli {
namespace {

using Importer = ImportResult (*)(TaskTree&, const fs::path&);

// A path as one word for the shell, so that the line can be run as it stands.
std::string shellQuoted(const std::string& s) {
    if (!s.empty() && s.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                          "0123456789/._-+=,:@") == std::string::npos)
        return s;
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The root's name for a tree that starts here, as the program names it.
std::string rootFolderName(const fs::path& home) {
    const auto layout = settings::LeerIni(home, false);
    const lang::Mensaje m = lang::LeerMensaje(home, layout.layout.idiomaActual, 109);
    return m.encontrado && !m.campo(0).empty() ? m.campo(0) : std::string(kClaveRaiz);
}

int runImport(const CliContext& ctx, const std::vector<std::string>& args, const char* command,
              Importer importer) {
    if (args.size() != 1 || args[0].empty())
        throw UsageError{"give exactly one folder"};
    const std::string prefix = std::string("tarvelo-cli ") + command + ": ";
    const fs::path folder = args[0];
    std::error_code ec;
    const auto st = fs::status(folder, ec);
    if (!fs::exists(st)) {
        ctx.err << prefix << folder.string() << ": no such folder\n";
        return kExitFailure;
    }
    if (!fs::is_directory(st)) {
        ctx.err << prefix << folder.string() << ": not a folder\n";
        return kExitFailure;
    }
    if (const std::string error = ensureDataDirectory(ctx.home); !error.empty()) {
        ctx.err << prefix << error << "\n";
        return kExitFailure;
    }
    if (!fs::is_directory(ctx.home, ec)) {
        ctx.err << prefix << "the data directory " << ctx.home.string() << " is no folder\n";
        return kExitFailure;
    }

    // Held from the load to the save: Tarvelo, while it runs, writes its own
    // tree at its next save and would lose the import; two imports at once
    // would each save the tree without the other's.
    platform::InstanceLock lock(ctx.home);
    if (!takeDataDirectoryLock(ctx, command, lock,
                               "Close Tarvelo and run the command again, or import with "
                               "Tarvelo's Import command."))
        return kExitFailure;
    copiaDelDia(ctx, command);

    TaskStore store(ctx.home / kTareasFile);
    TaskTree tree;
    const TareasLoad load = store.cargarTareas(tree, rootFolderName(ctx.home));
    for (const auto& p : load.problems)
        ctx.err << prefix << "warning: " << kTareasFile << ": " << p.message << "\n";
    for (const auto& p : load.problems) {
        if (p.kind == TareasProblem::Kind::Unreadable) {
            ctx.err << prefix << "nothing imported: " << kTareasFile << " cannot be read\n";
            return kExitFailure;
        }
    }

    // The import root is named after the folder: "." names it too.
    const ImportResult r = importer(tree, fs::absolute(folder, ec).lexically_normal());
    if (r.status == ImportStatus::SeveralProfiles) {
        ctx.err << prefix << "nothing imported: " << folder.string()
                << " holds several browser profiles; import one of them:\n";
        for (const auto& p : r.profiles)
            ctx.err << "  tarvelo-cli " << command << " " << shellQuoted(p.string()) << "\n";
        return kExitFailure;
    }
    if (!r.imported()) {
        ctx.err << prefix << "nothing imported: " << r.detail << "\n";
        return kExitFailure;
    }
    const SaveResult saved = store.guardarTareas(tree);
    if (store.backup())
        ctx.err << prefix << "kept a copy of the damaged " << kTareasFile << " as "
                << store.backup()->string() << "\n";
    if (!saved.ok) {
        ctx.err << prefix << "nothing saved: " << saved.error << "\n";
        return kExitFailure;
    }

    const TaskNode& root = tree.node(r.root);
    ctx.out << "Imported " << r.rootKey << " \"" << root.text << "\": " << r.folders
            << (r.folders == 1 ? " folder, " : " folders, ") << r.pages
            << (r.pages == 1 ? " page" : " pages");
    if (!r.bookmarkFile.empty())
        ctx.out << " from " << r.bookmarkFile.string();
    ctx.out << "\n";
    if (r.stoppedAtKeyLimit) {
        ctx.err << prefix << r.detail << "; the entries above were saved, the rest not\n";
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace

int cmdImportFavorites(const CliContext& ctx, const std::vector<std::string>& args) {
    return runImport(ctx, args, "import-favorites", &ImportarFavoritosIE);
}

int cmdImportBookmarks(const CliContext& ctx, const std::vector<std::string>& args) {
    return runImport(ctx, args, "import-bookmarks", &ImportarBookmarks);
}

}  // namespace tarvelo::cli
