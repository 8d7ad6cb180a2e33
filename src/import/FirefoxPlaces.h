#pragma once

#include <filesystem>
#include <string_view>

#include "import/ProfileBookmarks.h"

// The bookmarks of a Firefox-family profile, from its places.sqlite.
namespace tarvelo {

inline constexpr std::string_view kFirefoxPlacesFile = "places.sqlite";

// Reads a private copy of places.sqlite and its write-ahead log, so that a
// running browser is neither locked nor changed and the bookmarks still in
// the log are included. The tree is the one the browser's own HTML export
// gives: the menu's entries in the import root "Bookmarks Menu", the toolbar
// and the other bookmarks as folders in it when they hold anything, and the
// mobile bookmarks too (which that export leaves out); separators and
// place: queries are left out. Tags and the keyword shortcut make the
// keywords field; descriptions and last visits come where the profile has
// them.
ProfileRead readFirefoxPlaces(const std::filesystem::path& profile);

}  // namespace tarvelo
