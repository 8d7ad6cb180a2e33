// tarvelo-cli check: reads every data file of the data directory and tells
// each problem; with --repair, writes back what could be read of Tareas.mwl
// and ExeIni.mwl, keeping the old files.

#include <ostream>
#include <system_error>

#include "app/cli/CliCopias.h"
#include "app/cli/CliTree.h"
#include "programs/ExeIni.h"
#include "settings/Layout.h"
#include "settings/Opciones.h"

namespace fs = std::filesystem;

namespace tarvelo::cli {
namespace {

// Counts the problems found and the problems covered by a successful repair. cmdCheck's exit
// status compares the two.
struct Tally {
    int problems = 0;
    int repaired = 0;
};

// Returns false when the file is missing, with the note on ctx.out rather than ctx.err. A missing
// file is not counted as a problem, since the program makes it again.
bool present(const CliContext& ctx, std::string_view name) {
    std::error_code ec;
    // A link whose file is missing is there: the readers tell its problem.
    if (fs::exists(fs::symlink_status(ctx.home / name, ec)))
        return true;
    ctx.out << name << ": missing (the program makes it at its next start)\n";
    return false;
}

void checkTareas(const CliContext& ctx, bool repair, Tally& tally) {
    if (!present(ctx, kTareasFile))
        return;
    TaskTree tree;
    TaskStore store(ctx.home / kTareasFile);
    const TareasLoad load = store.cargarTareas(tree, rootName(ctx.home));
    if (load.problems.empty()) {
        ctx.out << kTareasFile << ": ok, " << tree.size() << " entries\n";
        return;
    }
    for (const auto& p : load.problems)
        ctx.out << kTareasFile << ": " << p.message << "\n";
    // Every problem of the file is counted, even when some of them are fixed below.
    tally.problems += static_cast<int>(load.problems.size());
    if (!repair)
        return;
    // copiaDelDia runs before guardarTareas, so its copy is of the file as it was before the
    // repair.
    copiaDelDia(ctx, "check");
    const SaveResult saved = store.guardarTareas(tree);
    if (!saved.ok) {
        ctx.err << "tarvelo-cli check: " << kTareasFile << " was not repaired: " << saved.error
                << "\n";
        return;
    }
    ctx.out << kTareasFile << ": repaired, " << tree.size() << " entries written";
    if (store.backup())
        ctx.out << "; the old file is kept as " << store.backup()->filename().string();
    ctx.out << "\n";
    // A successful save counts every problem of the file as repaired. A failed save adds nothing,
    // which leaves the exit status at failure.
    tally.repaired += static_cast<int>(load.problems.size());
}

void checkExeIni(const CliContext& ctx, bool repair, Tally& tally) {
    using programs::kExeIniFile;
    if (!present(ctx, kExeIniFile))
        return;
    programs::ExeIniStore store(ctx.home / kExeIniFile);
    const programs::ExeIniLoad load = store.leerLista();
    if (load.problems.empty()) {
        ctx.out << kExeIniFile << ": ok, " << load.lista.size() << " programs\n";
        return;
    }
    for (const auto& p : load.problems)
        ctx.out << kExeIniFile << ": " << p << "\n";
    tally.problems += static_cast<int>(load.problems.size());
    if (!repair)
        return;
    const SaveResult saved = store.guardarExeIni(load.lista);
    if (!saved.ok) {
        ctx.err << "tarvelo-cli check: " << kExeIniFile << " was not repaired: " << saved.error
                << "\n";
        return;
    }
    ctx.out << kExeIniFile << ": repaired, " << load.lista.size() << " programs written";
    if (store.backup())
        ctx.out << "; the old file is kept as " << store.backup()->filename().string();
    ctx.out << "\n";
    // This follows checkTareas: every problem counts as repaired only when the list is written
    // back. There is no copiaDelDia here; only the store's own backup, if it has one, is named.
    tally.repaired += static_cast<int>(load.problems.size());
}

// Used for Cfg.mwl and Tvl.ini, whose problems are counted but never repaired here. Any problem in
// them makes the command fail, even with --repair.
void report(const CliContext& ctx, std::string_view name, const std::vector<std::string>& problems,
            bool repair, Tally& tally) {
    if (problems.empty()) {
        ctx.out << name << ": ok\n";
        return;
    }
    for (const auto& p : problems)
        ctx.out << name << ": " << p << "\n";
    tally.problems += static_cast<int>(problems.size());
    if (repair)
        ctx.out << name << ": not repaired here; the program rewrites it when it saves\n";
}

}  // namespace

int cmdCheck(const CliContext& ctx, const std::vector<std::string>& args) {
    bool repair = false;
    for (const auto& a : args) {
        if (a == "--repair")
            repair = true;
        else
            throw UsageError{"unknown argument '" + a + "'"};
    }
    const std::string dirError = checkDataDirectory(ctx.home);
    if (!dirError.empty()) {
        ctx.err << "tarvelo-cli check: " << dirError << "\n";
        return kExitFailure;
    }
    // A repair writes: never while Tarvelo runs, since it would write its
    // own tree over the repaired file.
    platform::InstanceLock lock(ctx.home);
    // The lock is taken only for a repair. A plain check only reads, so it runs even while Tarvelo
    // holds the directory.
    if (repair &&
        !takeDataDirectoryLock(ctx, "check", lock, "Close Tarvelo and run the repair again."))
        return kExitFailure;
    Tally tally;
    checkTareas(ctx, repair, tally);
    checkExeIni(ctx, repair, tally);
    if (present(ctx, "Cfg.mwl"))
        report(ctx, "Cfg.mwl", settings::LeerCfg(ctx.home, false).problems, repair, tally);
    if (present(ctx, "Tvl.ini"))
        report(ctx, "Tvl.ini", settings::LeerIni(ctx.home, false).problems, repair, tally);
    // Fails when any problem is left unrepaired. For example, three problems in Tareas.mwl that
    // were repaired plus one in Cfg.mwl gives 4 > 3, so the command fails.
    return tally.problems > tally.repaired ? kExitFailure : kExitOk;
}

}  // namespace tarvelo::cli
