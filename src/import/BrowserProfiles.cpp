/*
 * Finds the browser profile a chosen folder stands for and imports its bookmarks into the task
 * tree. profileKindOf tells a profile by the bookmark store it holds; importBrowserProfile tries
 * the folder itself, then the profiles one level below it through profilesBelow, hands the store
 * to the Firefox or Chromium reader, and lets addProfileBookmarks add the entries to the tree.
 */
#include "import/BrowserProfiles.h"

#include <algorithm>
#include <system_error>

#include "import/ChromiumBookmarks.h"
#include "import/FirefoxPlaces.h"
#include "import/ProfileBookmarks.h"

namespace fs = std::filesystem;

namespace tarvelo {
namespace {

// Any filesystem error counts as no regular file, so an unreadable folder simply has no profile
// kind.
bool isRegularFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

}  // namespace

ProfileKind profileKindOf(const fs::path& folder) {
    // Firefox is checked first, so a folder holding both stores is taken as a Firefox profile.
    if (isRegularFile(folder / kFirefoxPlacesFile))
        return ProfileKind::Firefox;
    if (isRegularFile(folder / kChromiumBookmarksFile))
        return ProfileKind::Chromium;
    return ProfileKind::None;
}

std::vector<fs::path> profilesBelow(const fs::path& folder) {
    std::vector<fs::path> found;
    std::error_code ec;
    // The loop ends at the first error of the walk and keeps the profiles found so far; a folder
    // that cannot be opened gives an empty list.
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        std::error_code typeError;
        if (it->is_directory(typeError) && profileKindOf(it->path()) != ProfileKind::None)
            found.push_back(it->path());
    }
    // Sorted by path so the list offered to choose from does not depend on the order the directory
    // gives.
    std::sort(found.begin(), found.end());
    return found;
}

ImportResult importBrowserProfile(TaskTree& tree, const fs::path& folder) {
    ImportResult result;
    fs::path profile = folder;
    ProfileKind kind = profileKindOf(folder);
    if (kind == ProfileKind::None) {
        const auto below = profilesBelow(folder);
        if (below.empty()) {
            result.status = ImportStatus::NoBookmarkFile;
            result.message = 104;
            result.detail =
                "no bookmark file (bookmark.htm, bookmarks.html) nor browser profile "
                "(places.sqlite, Bookmarks) in " +
                folder.string();
            return result;
        }
        if (below.size() > 1) {
            result.status = ImportStatus::SeveralProfiles;
            result.message = 133;
            result.profiles = below;
            for (const auto& p : below)
                result.detail += (result.detail.empty() ? "" : "\n") + p.string();
            return result;
        }
        profile = below.front();
        kind = profileKindOf(profile);
    }
    const bool firefox = kind == ProfileKind::Firefox;
    result.bookmarkFile = profile / (firefox ? kFirefoxPlacesFile : kChromiumBookmarksFile);
    const ProfileRead read =
        firefox ? readFirefoxPlaces(profile) : readChromiumBookmarks(result.bookmarkFile);
    if (!read.bookmarks) {
        result.status = ImportStatus::ProfileUnreadable;
        result.message = 132;
        result.detail = read.error;
        return result;
    }
    // addProfileBookmarks makes a whole new result, so the store's path is kept here and set again
    // afterwards.
    const fs::path file = result.bookmarkFile;
    result = addProfileBookmarks(tree, *read.bookmarks);
    result.bookmarkFile = file;
    return result;
}

}  // namespace tarvelo
