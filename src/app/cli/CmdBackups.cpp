// tarvelo-cli backups: the dated backups of Tareas.mwl, the newest first.
// tarvelo-cli restore FILE: a backup (or any task file) in place of
// Tareas.mwl, the tree it replaces kept as a backup of its own first.

#include <ostream>
#include <system_error>

#include "app/cli/CliCopias.h"
#include "app/cli/CliTree.h"
#include "common/DataDir.h"
#include "common/SafeFile.h"
#include "tree/TaskStore.h"

namespace fs = std::filesystem;

namespace tarvelo::cli {
namespace {

// Writes one JSON object per line. The first flag puts a comma before every object but the first,
// so no comma trails the last one. A missing time is null, not "", and "readable" is the negation
// of ilegible.
void listarJson(std::ostream& out, const std::vector<CopiaListada>& copias) {
    out << "[";
    bool first = true;
    for (const CopiaListada& c : copias) {
        out << (first ? "\n" : ",\n")
            << "  {\"file\": " << jsonString(c.archivo.filename().string())
            << ", \"path\": " << jsonString(c.archivo.string())
            << ", \"date\": " << jsonString(c.fecha)
            << ", \"time\": " << (c.hora.empty() ? "null" : jsonString(c.hora))
            << ", \"beforeRestore\": " << (c.antesDeRestaurar ? "true" : "false")
            << ", \"bytes\": " << c.bytes << ", \"folders\": " << c.carpetas
            << ", \"pages\": " << c.paginas << ", \"damaged\": " << (c.danada ? "true" : "false")
            << ", \"readable\": " << (c.ilegible ? "false" : "true") << ", \"problems\": [";
        for (std::size_t i = 0; i < c.problemas.size(); ++i)
            out << (i ? ", " : "") << jsonString(c.problemas[i]);
        out << "]}";
        first = false;
    }
    // With no entry written, first is still true and the array closes right after it opened, as
    // "[]".
    out << (first ? "]\n" : "\n]\n");
}

// Writes one line per backup: date, the time or nine blanks in its place, the file name, then the
// size and counts or "unreadable". Each problem follows on its own line, indented by four spaces.
// Counts take the singular for exactly 1.
void listarTexto(std::ostream& out, const CopiasTareas& copias,
                 const std::vector<CopiaListada>& lista) {
    if (lista.empty()) {
        out << "No backups in " << copias.carpeta().string() << "\n";
        return;
    }
    for (const CopiaListada& c : lista) {
        out << c.fecha << (c.hora.empty() ? std::string(9, ' ') : " " + c.hora) << "  "
            << c.archivo.filename().string() << "  ";
        if (c.ilegible) {
            out << "unreadable\n";
        } else {
            out << c.bytes << " bytes, " << c.carpetas
                << (c.carpetas == 1 ? " folder, " : " folders, ") << c.paginas
                << (c.paginas == 1 ? " page" : " pages") << (c.danada ? ", damaged" : "") << "\n";
        }
        for (const std::string& p : c.problemas)
            out << "    " << p << "\n";
    }
}

// FILE as given, or the backup of that name when FILE is a bare name that
// names no file here.
fs::path elegida(const CliContext& ctx, const std::string& arg) {
    const fs::path p = arg;
    std::error_code ec;
    // A path that exists, or one with a folder part such as ./x or backups/x, is taken as given.
    // Only a bare name is looked up in the backups folder. If neither place has it, the name as
    // given comes back, so the read in cmdRestore reports it as missing.
    if (fs::exists(fs::symlink_status(p, ec)) || p.has_parent_path())
        return p;
    const fs::path enCopias = ctx.home / kCarpetaCopias / p;
    return fs::exists(fs::symlink_status(enCopias, ec)) ? enCopias : p;
}

}  // namespace

// --json is the only argument, and it may be repeated. Listing needs the directory to exist but
// takes no lock, since it writes nothing.
int cmdBackups(const CliContext& ctx, const std::vector<std::string>& args) {
    bool json = false;
    for (const auto& a : args) {
        if (a == "--json")
            json = true;
        else
            throw UsageError{"unknown argument '" + a + "'"};
    }
    if (const std::string error = checkDataDirectory(ctx.home); !error.empty()) {
        ctx.err << "tarvelo-cli backups: " << error << "\n";
        return kExitFailure;
    }
    const CopiasTareas copias = copiasDe(ctx);
    const std::vector<CopiaListada> lista = copias.listar();
    if (json)
        listarJson(ctx.out, lista);
    else
        listarTexto(ctx.out, copias, lista);
    return kExitOk;
}

int cmdRestore(const CliContext& ctx, const std::vector<std::string>& args) {
    // An empty argument counts as no argument at all.
    if (args.size() != 1 || args[0].empty())
        throw UsageError{"give exactly one backup file"};
    const char* const prefix = "tarvelo-cli restore: ";
    const fs::path copia = elegida(ctx, args[0]);
    if (const std::string error = ensureDataDirectory(ctx.home); !error.empty()) {
        ctx.err << prefix << error << "\n";
        return kExitFailure;
    }
    // Held from reading the tree to writing it: a running Tarvelo would
    // write its own tree over the restored one at its next save.
    platform::InstanceLock lock(ctx.home);
    if (!takeDataDirectoryLock(ctx, "restore", lock, "Close Tarvelo and run the command again."))
        return kExitFailure;

    // The backup is read whole, up to kMaxTareasSize. A missing file gets its own message; any
    // other failure prints the reader's error. Nothing has been written at this point.
    const FileRead leida = readRegularFile(copia, kMaxTareasSize);
    if (!leida) {
        ctx.err << prefix << "nothing restored: "
                << (leida.missing ? "there is no file " + copia.string() : leida.error) << "\n";
        return kExitFailure;
    }
    TaskTree tree;
    const TareasLoad carga = decodeTareas(*leida.bytes, tree, rootName(ctx.home));
    // A file with no record at all is not a task tree, and nothing is touched. A file with records
    // but with problems is still restored, and its problems are printed as warnings.
    if (carga.records == 0) {
        ctx.err << prefix << "nothing restored: " << copia.string() << " holds no task tree\n";
        return kExitFailure;
    }
    for (const TareasProblem& p : carga.problems)
        ctx.err << prefix << "warning: " << copia.filename().string() << ": " << p.message << "\n";
    // A backup read whole is put back byte for byte; of a damaged one, what
    // could be read (the file itself stays as it is).
    std::string error;
    // When encodeTareas fails, bytes stays empty and error holds the reason printed below.
    std::optional<std::string> bytes = carga.damaged() ? encodeTareas(tree, &error) : leida.bytes;
    if (!bytes) {
        ctx.err << prefix << "nothing restored: " << error << "\n";
        return kExitFailure;
    }

    const fs::path archivo = ctx.home / kTareasFile;
    const FileRead actual = readRegularFile(archivo, kMaxTareasSize);
    // A missing Tareas.mwl is fine, since there is just no tree to keep. Any other read failure
    // stops the restore before anything is written.
    if (!actual && !actual.missing) {
        ctx.err << prefix << "nothing restored: " << actual.error << "\n";
        return kExitFailure;
    }
    CopiasTareas copias = copiasDe(ctx);
    InformeCopia previa;
    // An empty current file is not kept. Otherwise its copy must be made before the write below;
    // if the copy fails, the restore stops, so the replaced tree is never lost without a copy.
    if (actual && !actual.bytes->empty()) {
        previa = copias.copiaAntesDeRestaurar(*actual.bytes);
        if (previa.fallida()) {
            ctx.err << prefix << "nothing restored: the tree as it is could not be kept first: "
                    << previa.error << "\n";
            return kExitFailure;
        }
    }
    // This is the first and only write to Tareas.mwl. Every check and the copy of the old tree
    // come before it.
    const SaveResult guardado = saveFileAtomically(archivo, *bytes, OldTemporary::Remove);
    if (!guardado.ok) {
        ctx.err << prefix << "nothing restored: " << guardado.error << "\n";
        return kExitFailure;
    }
    std::size_t carpetas = 0, paginas = 0;
    // The counts come from the tree as decoded. The root is not counted as a folder, so a root
    // holding one folder and two pages prints "1 folder, 2 pages".
    tree.forEachInCollectionOrder([&](NodeId id) {
        if (tree.node(id).isPage())
            ++paginas;
        else if (id != tree.root())
            ++carpetas;
    });
    ctx.out << "Restored " << copia.filename().string() << ": " << carpetas
            << (carpetas == 1 ? " folder, " : " folders, ") << paginas
            << (paginas == 1 ? " page" : " pages") << "\n";
    // This is reported only when a copy was made. When the old file was missing or empty, previa
    // stays default-built and nothing is printed.
    if (previa.resultado == InformeCopia::Resultado::Hecha)
        ctx.out << "The tree it replaced is kept as " << previa.copia.string() << "\n";
    return kExitOk;
}

}  // namespace tarvelo::cli
