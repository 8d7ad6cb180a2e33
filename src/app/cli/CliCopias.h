#pragma once

#include "app/cli/CliCommand.h"
#include "tree/CopiasTareas.h"

// The dated backups of Tareas.mwl as tarvelo-cli keeps them.
namespace tarvelo::cli {

// The backups of the data directory, keeping as many as Tarvelo.conf says.
CopiasTareas copiasDe(const CliContext& ctx);

// The day's backup before a command writes Tareas.mwl. A backup that could
// not be made is told on ctx.err as a warning; the command goes on.
void copiaDelDia(const CliContext& ctx, const char* command);

}  // namespace tarvelo::cli
