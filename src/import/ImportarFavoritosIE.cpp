#include "import/ImportarFavoritosIE.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/SafeFile.h"
#include "common/Text.h"
#include "import/ImportKeys.h"
#include "import/ImportTag.h"
#include "import/ShortcutFile.h"
#include "tree/SortKey.h"
#include "tree/Tag.h"

namespace fs = std::filesystem;

namespace tarvelo {
namespace {

bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// A shortcut or channel file holds a few hundred bytes. Anything but a
// regular file of a sensible size (a FIFO, a device, a link to one, a huge
// file) is skipped like a file that cannot be read.
constexpr std::size_t kMaxShortcutSize = std::size_t{1} << 20;

std::optional<std::string> readShortcut(const fs::path& path) {
    return readRegularFile(path, kMaxShortcutSize).bytes;
}

struct Entry {
    std::string diskName;  // the bytes on disk, to build paths from
    std::string text;      // the decoded name, shown in the tree
    std::string sortKey;
    bool isDirectory = false;
};

// One directory's entries in the order the tree shows a sorted folder:
// alphabetical as the tree orders names, folders and pages mixed. Numbering in
// this order keeps the keys the same from one run to the next, whatever order
// the file system lists in. A directory that cannot be listed gives nothing,
// and a listing that fails half-way gives what was read.
std::vector<Entry> listSorted(const fs::path& dir) {
    std::vector<Entry> entries;
    const SortKeyMaker& sortKeys = SortKeyMaker::forUserLocale();
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        Entry e;
        e.diskName = it->path().filename().native();
        e.text = text::decodeFileText(e.diskName);
        e.sortKey = sortKeys.keyFor(e.text);
        std::error_code typeError;
        e.isDirectory = it->is_directory(typeError);
        entries.push_back(std::move(e));
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.sortKey != b.sortKey)
            return a.sortKey < b.sortKey;
        return a.text < b.text;
    });
    return entries;
}

class FavouritesImport {
  public:
    FavouritesImport(TaskTree& tree, ImportResult& result)
        : tree_(tree), keys_(tree), result_(result) {}

    std::optional<std::string> nextFolderKey() { return spent(keys_.nextFolder()); }

    // ImportarCarpetaIE: one directory into the children of parent, then the
    // folders it made, depth first.
    void importFolder(const fs::path& dir, NodeId parent) {
        if (stopped_ || !firstVisit(dir))
            return;
        std::vector<std::pair<fs::path, NodeId>> subfolders;
        for (const Entry& e : listSorted(dir)) {
            if (stopped_)
                return;
            if (e.isDirectory) {
                const NodeId id = addFolder(parent, e.text);
                if (id != kNoNode)
                    subfolders.emplace_back(dir / e.diskName, id);
            } else if (endsWith(e.diskName, ".url")) {
                const auto bytes = readShortcut(dir / e.diskName);
                if (!bytes)
                    continue;
                const auto address = shortcutAddress(text::decodeFileText(*bytes));
                if (!address)
                    continue;
                std::string name = e.text;
                name.resize(name.size() - 4);
                addPage(parent, std::move(name), *address);
            } else if (endsWith(e.diskName, ".ini")) {
                const auto bytes = readShortcut(dir / e.diskName);
                if (!bytes)
                    continue;
                const auto address = channelAddress(text::decodeFileText(*bytes));
                if (!address)
                    continue;
                addPage(parent, tree_.node(parent).text, *address);
            }
        }
        for (const auto& [path, id] : subfolders)
            importFolder(path, id);
    }

  private:
    std::optional<std::string> spent(std::optional<std::string> key) {
        if (!key) {
            stopped_ = true;
            result_.stoppedAtKeyLimit = true;
        }
        return key;
    }

    // A folder reached twice (a symbolic link back into the tree, or two links
    // to one place) is read only the first time.
    bool firstVisit(const fs::path& dir) {
        struct stat st {};
        if (::stat(dir.c_str(), &st) != 0)
            return false;
        return visited_.emplace(st.st_dev, st.st_ino).second;
    }

    NodeId addFolder(NodeId parent, const std::string& text) {
        const auto key = spent(keys_.nextFolder());
        if (!key)
            return kNoNode;
        const NodeId id = tree_.addChild(parent, *key, text, IMG_CARPETA);
        if (id == kNoNode)
            return kNoNode;
        tree_.setExpandedImage(id, IMG_CARPETA_ABIERTA);
        tree_.setTag(id, std::string(tag::kFolderImported));
        ++result_.folders;
        return id;
    }

    void addPage(NodeId parent, std::string text, std::string_view address) {
        const auto key = spent(keys_.nextPage());
        if (!key)
            return;
        const NodeId id = tree_.addChild(parent, *key, std::move(text), IMG_PAGINA);
        if (id == kNoNode)
            return;
        tree_.setTag(id, importedPageTag(address));
        ++result_.pages;
    }

    TaskTree& tree_;
    ImportKeys keys_;
    ImportResult& result_;
    std::set<std::pair<dev_t, ino_t>> visited_;
    bool stopped_ = false;
};

}  // namespace

std::string importRootName(const fs::path& folder) {
    std::string p = folder.native();
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const std::size_t slash = p.rfind('/');
    if (slash != std::string::npos && p.size() > 1)
        p.erase(0, slash + 1);
    return text::decodeFileText(p);
}

ImportResult ImportarFavoritosIE(TaskTree& tree, const fs::path& folder) {
    ImportResult result;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        result.status = ImportStatus::NotAFolder;
        result.detail = folder.string() + " is not a folder";
        return result;
    }
    const NodeId top = tree.root();
    if (top == kNoNode) {
        result.status = ImportStatus::NoRootFolder;
        result.detail = "the tree has no root folder";
        return result;
    }

    FavouritesImport import(tree, result);
    const auto rootKey = import.nextFolderKey();
    const NodeId root =
        rootKey ? tree.addChild(top, *rootKey, importRootName(folder), IMG_CARPETA) : kNoNode;
    if (root == kNoNode) {
        result.status = ImportStatus::KeysExhausted;
        result.stoppedAtKeyLimit = false;
        result.detail = "no folder key is left for the import";
        return result;
    }
    tree.setExpandedImage(root, IMG_CARPETA_ABIERTA);
    tree.setTag(root, std::string(tag::kFolderImported));
    result.status = ImportStatus::Imported;
    result.root = root;
    result.rootKey = *rootKey;

    import.importFolder(folder, root);

    tree.ordenarHijos(top);
    tree.ordenarHijos(root);
    if (result.stoppedAtKeyLimit)
        result.detail = "the import stopped: every folder or page number is in use";
    return result;
}

}  // namespace tarvelo
