#include "app/cli/CliPlataforma.h"

namespace tarvelo::cli {

// A build of the core alone has no window system to offer.
std::unique_ptr<CliPlataforma> abrirPlataforma(std::string& why) {
    why = "this tarvelo-cli was built without window-system support";
    return nullptr;
}

}  // namespace tarvelo::cli
