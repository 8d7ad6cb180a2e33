#pragma once

#include <filesystem>
#include <vector>

#include "import/ImportResult.h"
#include "tree/TaskTree.h"

// Browser profiles as a source of bookmarks: a Firefox-family profile holds
// places.sqlite, a Chromium-family one a "Bookmarks" file.
namespace tarvelo {

enum class ProfileKind { None, Firefox, Chromium };

ProfileKind profileKindOf(const std::filesystem::path& folder);

// The profiles directly below folder (as in ~/.mozilla/firefox or
// ~/.config/chromium), by name.
std::vector<std::filesystem::path> profilesBelow(const std::filesystem::path& folder);

// Imports the bookmarks of the profile in folder, or of the one profile
// below it. Several profiles below it import nothing and are listed in the
// result to choose from; a damaged or unknown store imports nothing and
// leaves the tree as it was.
ImportResult importBrowserProfile(TaskTree& tree, const std::filesystem::path& folder);

}  // namespace tarvelo
