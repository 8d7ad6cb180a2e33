#pragma once

#include <optional>
#include <string>

#include "app/cli/CliCommand.h"
#include "app/cli/CliPlataforma.h"
#include "browser/Navegador.h"

namespace tarvelo::cli {

// The pause of the command-line polls: a short sleep, then the events waiting.
browser::Espera esperaCli(CliPlataforma& plataforma);

// The browser as start-up finds it: the executable, then the class learned
// from the test page in the data directory. The class learnt is remembered
// in the user's cache for the executable as it is, and taken from there while
// the executable stays the same; after learning it, the test window is waited
// for until it is gone. Nothing, with the reason printed to ctx.err, when
// there is no default browser or the test page cannot be written; the class
// is empty when the browser showed no test window in time.
std::optional<browser::Navegador> detectarNavegador(const CliContext& ctx,
                                                    CliPlataforma& plataforma, bool learnClass);

// How to make a browser the default one, for the messages.
extern const char* const kComoElegirNavegador;

}  // namespace tarvelo::cli
