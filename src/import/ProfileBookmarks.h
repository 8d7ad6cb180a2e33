#pragma once

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "import/ImportResult.h"
#include "tree/TaskTree.h"

// The bookmarks of a browser profile as read from its own files, before they
// enter the tree: entry 0 is the import root, every folder lists its entries
// in the browser's order.
namespace tarvelo {

struct ProfileEntry {
    bool folder = false;
    std::string name;
    std::string address;
    std::string description;
    std::string keywords;
    std::optional<std::time_t> lastVisit;
    std::vector<std::size_t> children;  // indexes into ProfileBookmarks::entries
};

struct ProfileBookmarks {
    std::vector<ProfileEntry> entries;

    std::size_t add(ProfileEntry entry) {
        entries.push_back(std::move(entry));
        return entries.size() - 1;
    }
};

// What reading a profile's bookmark store gave: the bookmarks, or why not.
struct ProfileRead {
    std::optional<ProfileBookmarks> bookmarks;
    std::string error;  // the store is damaged or of a kind not known here
};

// Adds the bookmarks to the tree as a new folder under the root, numbered as
// the bookmark-file import numbers the same entries read from the browser's
// own export: folders and pages in the order met, each folder before what it
// holds. The root's and the import root's children are ordered afterwards.
ImportResult addProfileBookmarks(TaskTree& tree, const ProfileBookmarks& bookmarks);

}  // namespace tarvelo
