#pragma once

#include <filesystem>

#include "import/ImportResult.h"
#include "tree/TaskTree.h"

namespace tarvelo {

// Copies a favourites folder into the tree as a new folder under the root:
// every subfolder becomes a folder, every Internet shortcut (".url") and
// every channel description (".ini" with a "[Channel]" section) a page.
// Nothing on disk changes and nothing already in the tree is touched; the
// root's children and the import root's are ordered afterwards, folders first.
// The folder dialog is the caller's: it passes the chosen path.
ImportResult ImportarFavoritosIE(TaskTree& tree, const std::filesystem::path& folder);

// The text of an import root: the last component of the chosen path, decoded.
std::string importRootName(const std::filesystem::path& folder);

}  // namespace tarvelo
