#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tree/TaskTree.h"

// What an import did, for the window that started it: which folder to select
// and list, and how much was added, or why nothing was.
namespace tarvelo {

enum class ImportStatus {
    Imported,        // the import root was added (it may be empty)
    NotAFolder,      // the chosen path is missing or no folder
    NoBookmarkFile,  // no "bookmark.ht*" / "bookmarks.ht*" nor a browser profile (message 104)
    Unreadable,      // the bookmark file could not be read
    NothingFound,    // the bookmark file holds no heading and no entry
    NoRootFolder,    // the tree has no root "CR"
    KeysExhausted,   // no folder number is left for the import root
    // A browser profile's bookmark store (places.sqlite, Bookmarks) is
    // damaged or of a kind not known here (message 132).
    ProfileUnreadable,
    // The folder holds no profile but several profiles below it; profiles
    // lists them, to choose one, and detail names them a line each (message 133).
    SeveralProfiles,
};

struct ImportResult {
    ImportStatus status = ImportStatus::NothingFound;
    NodeId root = kNoNode;  // the import root: select it and list its contents
    std::string rootKey;
    int folders = 0;  // folders added below the import root (the root not counted)
    int pages = 0;
    // The 16-bit key counters ran out: the import stopped there and holds
    // what was added before.
    bool stoppedAtKeyLimit = false;
    std::filesystem::path bookmarkFile;  // the file read, for the bookmark import
    std::string detail;                  // a line for the user, in English
    // The language's message that says why nothing was imported, field 0 the
    // text and field 1 the title; 0 when detail alone says it.
    int message = 0;
    std::vector<std::filesystem::path> profiles;  // for SeveralProfiles

    bool imported() const { return status == ImportStatus::Imported; }
};

}  // namespace tarvelo
