#include "import/ImportarBookmarks.h"

#include <algorithm>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "common/SafeFile.h"
#include "common/Text.h"
#include "import/BrowserProfiles.h"
#include "import/CharacterReferences.h"
#include "import/ImportKeys.h"
#include "import/ImportTag.h"
#include "import/TextLines.h"
#include "import/VisitDate.h"
#include "tree/Tag.h"

namespace fs = std::filesystem;

namespace tarvelo {
namespace {

constexpr auto npos = std::string_view::npos;

bool contains(std::string_view line, std::string_view tag) {
    return line.find(tag) != npos;
}

std::string asciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return out;
}

// The ">" that closes the tag opening at from, quoted attribute values
// skipped (an ICON data address or a title may hold a ">"). npos when the
// line ends first.
std::size_t tagEnd(std::string_view line, std::size_t from) {
    bool quoted = false;
    for (std::size_t i = from; i < line.size(); ++i) {
        if (line[i] == '"')
            quoted = !quoted;
        else if (line[i] == '>' && !quoted)
            return i;
    }
    return npos;
}

// "<H3" followed by a blank or ">": a folder line, with or without attributes.
std::size_t folderTag(std::string_view line) {
    for (std::size_t p = line.find("<H3"); p != npos; p = line.find("<H3", p + 3)) {
        const std::size_t next = p + 3;
        if (next < line.size() && (line[next] == ' ' || line[next] == '\t' || line[next] == '>'))
            return p;
    }
    return npos;
}

// The text after the tag that opens at tagStart, up to the next "<" (the
// closing tag) or the line's end. Nothing when the tag is not closed.
std::optional<std::string> textAfterTag(std::string_view line, std::size_t tagStart) {
    const std::size_t g = tagEnd(line, tagStart);
    if (g == npos)
        return std::nullopt;
    std::string_view rest = line.substr(g + 1);
    rest = rest.substr(0, rest.find('<'));
    return decodeCharacterReferences(text::trimBlanks(rest));
}

// The HREF value of the link tag at p ("<A HREF=" with the value after it).
std::optional<std::string> linkAddress(std::string_view line, std::size_t p) {
    std::string_view v = line.substr(p + 8);
    if (!v.empty() && v.front() == '"') {
        v.remove_prefix(1);
        const std::size_t close = v.find('"');
        if (close == npos)
            return std::nullopt;  // the line was cut off
        v = v.substr(0, close);
    } else {
        v = v.substr(0, v.find_first_of(" \t>"));
    }
    return decodeCharacterReferences(v);
}

// The value of the attribute name (with its " =\"") in the tag from p to g,
// decoded; nothing when the tag has none.
std::optional<std::string> attribute(std::string_view line, std::size_t p, std::size_t g,
                                     std::string_view name) {
    const std::string_view tag = line.substr(p, g - p);
    const std::size_t at = tag.find(name);
    if (at == npos)
        return std::nullopt;
    const std::string_view value = tag.substr(at + name.size());
    const std::size_t close = value.find('"');
    if (close == npos)
        return std::nullopt;
    return decodeCharacterReferences(value.substr(0, close));
}

// Seconds since 1970 as a last-visit stamp; nothing for no such number.
std::optional<std::string> visitStamp(std::string_view seconds) {
    if (seconds.empty() || seconds.size() > 12)
        return std::nullopt;
    std::time_t t = 0;
    for (char c : seconds) {
        if (c < '0' || c > '9')
            return std::nullopt;
        t = t * 10 + (c - '0');
    }
    if (t == 0)
        return std::nullopt;
    return formatVisitDate(t);
}

// The first file of folder whose name, letter case ignored, begins with stem.
std::optional<fs::path> firstMatch(const fs::path& folder, std::string_view stem) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        const std::string name = it->path().filename().native();
        std::error_code typeError;
        if (asciiLower(name).starts_with(stem) && it->is_regular_file(typeError))
            names.push_back(name);
    }
    if (names.empty())
        return std::nullopt;
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return asciiLower(a) < asciiLower(b) || (asciiLower(a) == asciiLower(b) && a < b);
    });
    return folder / names.front();
}

class BookmarkImport {
  public:
    BookmarkImport(TaskTree& tree, ImportResult& result, std::string fallbackName)
        : tree_(tree), keys_(tree), result_(result), fallbackName_(std::move(fallbackName)) {
        // The bottom of the stack stands for the import root: entries outside
        // the heading's folder land there rather than outside the import.
        stack_.push_back(kNoNode);
    }

    bool stopped() const { return stopped_; }

    void line(std::string_view raw) {
        if (stopped_)
            return;
        const std::string decoded = text::decodeFileText(raw);
        const std::string_view line = decoded;
        if (contains(line, "<H1>")) {
            heading(line);
        } else if (contains(line, "</DL>")) {
            if (stack_.size() > 1)
                stack_.pop_back();
        } else if (contains(line, "<DT>")) {
            if (const std::size_t p = folderTag(line); p != npos)
                folder(line, p);
            else if (const std::size_t a = line.find("<A HREF="); a != npos)
                link(line, a);
        } else if (contains(line, "<DD>")) {
            description(line);
        } else if (const std::size_t t = line.find("<TITLE>"); t != npos && title_.empty()) {
            if (auto text = textAfterTag(line, t))
                title_ = std::move(*text);
        }
    }

  private:
    void heading(std::string_view line) {
        const std::size_t p = line.find("<H1>");
        std::string_view text = line.substr(p + 4);
        text = text.substr(0, text.find('<'));
        const NodeId root = importRoot(decodeCharacterReferences(text::trimBlanks(text)));
        if (root != kNoNode)
            stack_.push_back(root);
    }

    void folder(std::string_view line, std::size_t p) {
        auto name = textAfterTag(line, p);
        if (!name)
            return;
        const NodeId parent = currentParent();
        if (parent == kNoNode)
            return;
        const auto key = spent(keys_.nextFolder());
        if (!key)
            return;
        const NodeId id = tree_.addChild(parent, *key, std::move(*name), IMG_CARPETA);
        if (id == kNoNode)
            return;
        tree_.setExpandedImage(id, IMG_CARPETA_ABIERTA);
        tree_.setTag(id, std::string(tag::kFolderImported));
        ++result_.folders;
        stack_.push_back(id);
        lastAdded_ = id;
    }

    void link(std::string_view line, std::size_t p) {
        const auto address = linkAddress(line, p);
        if (!address)
            return;
        const std::size_t g = tagEnd(line, p);
        if (g == npos)
            return;
        std::string_view text = line.substr(g + 1);
        std::size_t close = text.find("</A>");
        if (close == npos)
            close = text.find("</a>");
        text = text.substr(0, close);
        const NodeId parent = currentParent();
        if (parent == kNoNode)
            return;
        const auto key = spent(keys_.nextPage());
        if (!key)
            return;
        const NodeId id = tree_.addChild(
            parent, *key, decodeCharacterReferences(text::trimBlanks(text)), IMG_PAGINA);
        if (id == kNoNode)
            return;
        tree_.setTag(id, pageTag(line, p, g, *address));
        ++result_.pages;
        lastAdded_ = id;
    }

    // The address, and the keywords and last visit the link's tag carries:
    // tags and keyword shortcut as a browser writes them, the last visit in
    // seconds since 1970.
    static std::string pageTag(std::string_view line, std::size_t p, std::size_t g,
                               const std::string& address) {
        std::string t = importedPageTag(address);
        const auto tags = attribute(line, p, g, " TAGS=\"");
        const auto shortcut = attribute(line, p, g, " SHORTCUTURL=\"");
        if (tags || shortcut)
            t = withKeywords(t, keywordsOfBookmark(tags.value_or(""), shortcut.value_or("")));
        if (const auto visit = attribute(line, p, g, " LAST_VISIT=\""))
            if (const auto stamp = visitStamp(*visit))
                t = tag::withLastVisit(t, *stamp);
        return t;
    }

    // The description of the entry added last, taken after the "<DD>" tag
    // wherever the tag stands; a folder keeps its window-state digit.
    void description(std::string_view line) {
        if (lastAdded_ == kNoNode)
            return;
        const std::string_view text = line.substr(line.find("<DD>") + 4);
        tree_.setTag(lastAdded_,
                     withDescription(tree_.node(lastAdded_).tag,
                                     decodeCharacterReferences(text::trimBlanks(text))));
    }

    NodeId currentParent() {
        if (stack_.back() != kNoNode)
            return stack_.back();
        return importRoot(title_.empty() ? fallbackName_ : title_);
    }

    // The import root, added on first need: at the heading, or at the first
    // entry of a file that has none.
    NodeId importRoot(std::string name) {
        if (result_.root != kNoNode)
            return result_.root;
        if (rootRefused_)
            return kNoNode;
        const NodeId top = tree_.root();
        const auto key = keys_.nextFolder();
        const NodeId root = key ? tree_.addChild(top, *key, std::move(name), IMG_CARPETA) : kNoNode;
        if (root == kNoNode) {
            rootRefused_ = true;
            stopped_ = true;
            return kNoNode;
        }
        tree_.setTag(root, std::string(tag::kFolderImported));
        result_.root = root;
        result_.rootKey = *key;
        return root;
    }

    std::optional<std::string> spent(std::optional<std::string> key) {
        if (!key) {
            stopped_ = true;
            result_.stoppedAtKeyLimit = true;
        }
        return key;
    }

    TaskTree& tree_;
    ImportKeys keys_;
    ImportResult& result_;
    std::string fallbackName_;
    std::string title_;
    std::vector<NodeId> stack_;
    NodeId lastAdded_ = kNoNode;
    bool rootRefused_ = false;
    bool stopped_ = false;
};

// A bookmark file of a hundred thousand bookmarks takes some 30 MB.
constexpr std::size_t kMaxBookmarkFileSize = std::size_t{256} << 20;

}  // namespace

std::optional<fs::path> findBookmarkFile(const fs::path& folder) {
    if (auto p = firstMatch(folder, "bookmark.ht"))
        return p;
    return firstMatch(folder, "bookmarks.ht");
}

ImportResult ImportarBookmarks(TaskTree& tree, const fs::path& folder) {
    ImportResult result;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        result.status = ImportStatus::NotAFolder;
        result.detail = folder.string() + " is not a folder";
        return result;
    }
    const auto file = findBookmarkFile(folder);
    if (!file)
        return importBrowserProfile(tree, folder);
    result.bookmarkFile = *file;
    const NodeId top = tree.root();
    if (top == kNoNode) {
        result.status = ImportStatus::NoRootFolder;
        result.detail = "the tree has no root folder";
        return result;
    }
    const FileRead read = readRegularFile(*file, kMaxBookmarkFileSize);
    if (!read) {
        result.status = ImportStatus::Unreadable;
        result.detail = read.missing ? "cannot read " + file->string() : read.error;
        return result;
    }
    importBookmarkText(tree, *read.bytes, *file, result);
    return result;
}

void importBookmarkText(TaskTree& tree, std::string_view bytes, const fs::path& file,
                        ImportResult& result) {
    const NodeId top = tree.root();
    BookmarkImport import(tree, result, text::decodeFileText(file.filename().native()));
    forEachLine(bytes, [&](std::string_view line) { import.line(line); });

    if (result.root == kNoNode) {
        if (result.stoppedAtKeyLimit || import.stopped()) {
            result.status = ImportStatus::KeysExhausted;
            result.detail = "no folder key is left for the import";
        } else {
            result.status = ImportStatus::NothingFound;
            result.detail = file.string() + " holds no bookmarks";
        }
        return;
    }
    result.status = ImportStatus::Imported;
    tree.ordenarHijos(top);
    tree.ordenarHijos(result.root);
    if (result.stoppedAtKeyLimit)
        result.detail = "the import stopped: every folder or page number is in use";
}

}  // namespace tarvelo
