#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "import/ImportResult.h"
#include "tree/TaskTree.h"

namespace tarvelo {

// Reads the bookmark file of a folder into the tree as a new folder under the
// root: the heading becomes the import root, every bookmark folder a folder,
// every link a page, and a description line the description of the entry
// before it. Entries are added in the file's order; the root's children and
// the import root's are ordered afterwards, folders first. Nothing already in
// the tree changes, whatever the file holds. A folder without a bookmark
// file may be a Firefox or Chromium profile, or hold one (importBrowserProfile).
// The folder dialog is the caller's; a result that names a message
// (ImportResult::message, 104 when there is neither file nor profile) is
// shown with it.
ImportResult ImportarBookmarks(TaskTree& tree, const std::filesystem::path& folder);

// ImportarBookmarks on the bytes of a bookmark file already read; file names
// the import root and the messages. The tree must have its root.
void importBookmarkText(TaskTree& tree, std::string_view bytes, const std::filesystem::path& file,
                        ImportResult& result);

// The bookmark file of a folder: the first file whose name matches
// "bookmark.ht*", else "bookmarks.ht*" (the name modern browsers export
// under), letter case ignored as on the system the format comes from.
std::optional<std::filesystem::path> findBookmarkFile(const std::filesystem::path& folder);

}  // namespace tarvelo
