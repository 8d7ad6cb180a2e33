/*
 * Builds the Tareas.mwl backups of the data directory with the keep count read from the settings,
 * and makes the day's backup before a command writes; a bad setting or a failed backup only prints
 * a warning.
 */
#include "app/cli/CliCopias.h"

#include <ostream>

#include "settings/Ajustes.h"
#include "tree/TaskStore.h"

namespace tarvelo::cli {

CopiasTareas copiasDe(const CliContext& ctx) {
    CopiasTareas copias(ctx.home / kTareasFile);
    const settings::Ajustes ajustes = settings::Ajustes::leer();
    copias.setConservar(ajustes.valor(settings::kCopiasConservadas));
    // The value is applied first; any problem with it is reported afterwards.
    if (const std::string p = ajustes.problema(settings::kCopiasConservadas); !p.empty())
        ctx.err << "tarvelo-cli: warning: " << p << "\n";
    return copias;
}

void copiaDelDia(const CliContext& ctx, const char* command) {
    const InformeCopia r = copiasDe(ctx).copiaDelDia();
    if (r.fallida())
        ctx.err << "tarvelo-cli " << command << ": warning: the day's backup of " << kTareasFile
                << " was not kept: " << r.error << "\n";
}

}  // namespace tarvelo::cli
