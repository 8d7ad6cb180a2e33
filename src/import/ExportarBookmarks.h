#pragma once

#include <filesystem>
#include <string>

#include "import/VisitDate.h"
#include "tree/TaskTree.h"

// The tree, or one folder of it, as a Netscape bookmark file, as browsers
// write it: UTF-8, one tag to a line. Folders keep their names and
// descriptions, pages their names, addresses, descriptions, keywords (as
// tags) and last visits (as dates, where the field reads as one).
namespace tarvelo {

enum class ExportStatus {
    Exported,
    NotAFolder,  // the key names no folder of the tree
    NotWritten,  // the file could not be written; detail says why
};

struct ExportResult {
    ExportStatus status = ExportStatus::NotAFolder;
    int folders = 0;  // folders written below the exported one
    int pages = 0;
    std::string detail;  // a line for the user, in English, when not exported

    bool exported() const { return status == ExportStatus::Exported; }
};

// The file's text for folder and everything below it: the folder is the
// heading, its entries the file's entries. Last-visit fields are read as
// dates in the given order (the order the program stamped them in).
std::string bookmarkFileText(const TaskTree& tree, NodeId folder, DateOrder order,
                             ExportResult* counts = nullptr);

// Writes the file for folder through the safe save, replacing file whole or
// leaving it as it was. Reads the tree only.
ExportResult ExportarBookmarks(const TaskTree& tree, NodeId folder,
                               const std::filesystem::path& file, DateOrder order);

}  // namespace tarvelo
