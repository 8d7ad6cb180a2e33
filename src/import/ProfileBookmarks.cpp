/*
 * Turns a browser profile's bookmark list into tree nodes under a new import folder.
 * addProfileBookmarks checks the tree root and the list, makes the import root from entry 0, then
 * walks the children indexes depth first. Each entry takes a folder or page key from ImportKeys
 * before it is added; entryName cleans every name and pageTag builds each page's tag.
 */
#include "import/ProfileBookmarks.h"

#include <string_view>
#include <utility>

#include "common/Text.h"
#include "import/ImportKeys.h"
#include "import/ImportTag.h"
#include "import/VisitDate.h"
#include "tree/Tag.h"

namespace tarvelo {
namespace {

// Names as a line-by-line reader of the browser's export takes them: blanks
// at either end go, and a line break cannot stand in a name.
std::string entryName(std::string_view name) {
    // Inner CR and LF become one space each, so "A\nB" gives "A B".
    std::string out(text::trimBlanks(name));
    for (char& c : out)
        if (c == '\r' || c == '\n')
            c = ' ';
    return out;
}

std::string pageTag(const ProfileEntry& e) {
    // Each optional field is layered onto the address tag in turn. Empty fields and an unset last
    // visit leave the tag as it was.
    std::string t = importedPageTag(e.address);
    if (!e.description.empty())
        t = withDescription(t, e.description);
    if (!e.keywords.empty())
        t = withKeywords(t, e.keywords);
    if (e.lastVisit)
        t = tag::withLastVisit(t, formatVisitDate(*e.lastVisit));
    return t;
}

}  // namespace

ImportResult addProfileBookmarks(TaskTree& tree, const ProfileBookmarks& bookmarks) {
    ImportResult result;
    const NodeId top = tree.root();
    if (top == kNoNode) {
        result.status = ImportStatus::NoRootFolder;
        result.detail = "the tree has no root folder";
        return result;
    }
    if (bookmarks.entries.empty()) {
        result.status = ImportStatus::NothingFound;
        result.detail = "the profile holds no bookmarks";
        return result;
    }
    ImportKeys keys(tree);
    const ProfileEntry& head = bookmarks.entries[0];
    // The import root takes the first folder key, before any entry it holds, so numbering follows
    // the order entries are met.
    const auto rootKey = keys.nextFolder();
    const NodeId root =
        rootKey ? tree.addChild(top, *rootKey, entryName(head.name), IMG_CARPETA) : kNoNode;
    if (root == kNoNode) {
        result.status = ImportStatus::KeysExhausted;
        result.detail = "no folder key is left for the import";
        return result;
    }
    tree.setTag(root, std::string(tag::kFolderImported));
    if (!head.description.empty())
        tree.setTag(root, withDescription(tree.node(root).tag, head.description));
    result.root = root;
    result.rootKey = *rootKey;
    result.status = ImportStatus::Imported;

    // Depth first with a stack of its own: a deep profile cannot exhaust the
    // call stack. Each entry is visited once, whatever the store's links say.
    std::vector<bool> seen(bookmarks.entries.size(), false);
    seen[0] = true;
    std::vector<std::pair<std::size_t, NodeId>> pending;
    // Children are pushed in reverse so the first child pops first: children [3,4] push 4 then 3,
    // so 3 and all it holds come before 4.
    for (auto it = head.children.rbegin(); it != head.children.rend(); ++it)
        pending.emplace_back(*it, root);
    while (!pending.empty()) {
        const auto [index, parent] = pending.back();
        pending.pop_back();
        // An index past the end, a cycle back to an earlier entry or an entry listed twice is
        // skipped here.
        if (index >= bookmarks.entries.size() || seen[index])
            continue;
        seen[index] = true;
        const ProfileEntry& e = bookmarks.entries[index];
        const auto key = e.folder ? keys.nextFolder() : keys.nextPage();
        // Running out of keys ends the walk, but the status stays Imported and what was added
        // stays.
        if (!key) {
            result.stoppedAtKeyLimit = true;
            result.detail = "the import stopped: every folder or page number is in use";
            break;
        }
        const NodeId id =
            tree.addChild(parent, *key, entryName(e.name), e.folder ? IMG_CARPETA : IMG_PAGINA);
        // A failed add skips the entry, and for a folder everything beneath it, since its children
        // are never pushed.
        if (id == kNoNode)
            continue;
        if (e.folder) {
            tree.setExpandedImage(id, IMG_CARPETA_ABIERTA);
            std::string t(tag::kFolderImported);
            if (!e.description.empty())
                t = withDescription(t, e.description);
            tree.setTag(id, std::move(t));
            ++result.folders;
            for (auto it = e.children.rbegin(); it != e.children.rend(); ++it)
                pending.emplace_back(*it, id);
        } else {
            tree.setTag(id, pageTag(e));
            ++result.pages;
        }
    }
    tree.ordenarHijos(top);
    tree.ordenarHijos(root);
    return result;
}

}  // namespace tarvelo
