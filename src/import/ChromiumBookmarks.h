#pragma once

#include <filesystem>
#include <string_view>

#include "import/ProfileBookmarks.h"

// The "Bookmarks" file of a Chromium-family profile (Chromium, Chrome, Brave,
// Edge, Vivaldi): JSON whose roots bookmark_bar, other and synced hold the
// folders ("type": "folder", "children") and links ("type": "url", "url").
// Times are microseconds since 1601-01-01 UTC, written as decimal strings.
namespace tarvelo {

inline constexpr std::string_view kChromiumBookmarksFile = "Bookmarks";

// The import root "Bookmarks" holds the non-empty roots as folders named by
// their "name", in the order bookmark bar, other, synced. A page's last visit
// is its date_last_used, else its date_added (it was open when it was added).
ProfileRead parseChromiumBookmarks(std::string_view json);

ProfileRead readChromiumBookmarks(const std::filesystem::path& file);

}  // namespace tarvelo
