#include "tree/TaskStore.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "common/Text.h"

namespace fs = std::filesystem;

namespace tarvelo {
namespace {

// Type codes of the tagged values (OLE Automation variant types).
enum : std::uint16_t {
    kEmpty = 0,
    kNull = 1,
    kInt16 = 2,
    kInt32 = 3,
    kSingle = 4,
    kDouble = 5,
    kText = 8,
    kBool = 11,
    kByte = 17,
};

constexpr std::size_t kMaxText = 0xFFFF;

// --- reading -------------------------------------------------------------------

enum class Read { Ok, End, Bad };

class Reader {
  public:
    explicit Reader(std::string_view b) : b_(b) {}
    std::size_t pos() const { return pos_; }
    bool atEnd() const { return pos_ >= b_.size(); }

    bool take(std::size_t n, std::string_view& out) {
        if (b_.size() - pos_ < n)
            return false;
        out = b_.substr(pos_, n);
        pos_ += n;
        return true;
    }
    bool u16(std::uint16_t& v) {
        std::string_view s;
        if (!take(2, s))
            return false;
        v = static_cast<std::uint16_t>(static_cast<unsigned char>(s[0]) |
                                       (static_cast<unsigned char>(s[1]) << 8));
        return true;
    }
    bool i16(std::int16_t& v) {
        std::uint16_t u;
        if (!u16(u))
            return false;
        v = static_cast<std::int16_t>(u);
        return true;
    }
    bool i32(std::int32_t& v) {
        std::string_view s;
        if (!take(4, s))
            return false;
        std::uint32_t u = 0;
        for (int k = 3; k >= 0; --k)
            u = (u << 8) | static_cast<unsigned char>(s[k]);
        v = static_cast<std::int32_t>(u);
        return true;
    }
    bool text(std::string_view& out) {
        std::uint16_t n;
        return u16(n) && take(n, out);
    }

  private:
    std::string_view b_;
    std::size_t pos_ = 0;
};

struct Tagged {
    std::uint16_t code = kEmpty;
    double number = 0;
    std::string_view text;
    bool isNone() const { return code == kEmpty || code == kNull; }
    bool isNumber() const { return !isNone() && code != kText; }
};

Read readTagged(Reader& r, Tagged& t) {
    if (!r.u16(t.code))
        return Read::End;
    std::string_view s;
    switch (t.code) {
        case kEmpty:
        case kNull:
            return Read::Ok;
        case kInt16:
        case kBool: {
            std::int16_t v;
            if (!r.i16(v))
                return Read::End;
            t.number = v;
            return Read::Ok;
        }
        case kInt32: {
            std::int32_t v;
            if (!r.i32(v))
                return Read::End;
            t.number = v;
            return Read::Ok;
        }
        case kByte:
            if (!r.take(1, s))
                return Read::End;
            t.number = static_cast<unsigned char>(s[0]);
            return Read::Ok;
        case kSingle: {
            if (!r.take(4, s))
                return Read::End;
            float f;
            std::memcpy(&f, s.data(), 4);
            t.number = f;
            return Read::Ok;
        }
        case kDouble:
            if (!r.take(8, s))
                return Read::End;
            std::memcpy(&t.number, s.data(), 8);
            return Read::Ok;
        case kText:
            return r.text(t.text) ? Read::Ok : Read::End;
        default:
            return Read::Bad;
    }
}

struct Record {
    std::size_t offset = 0;
    bool hasParent = false;
    std::string parentKey;
    std::string key;
    std::string text;
    std::string tag;
    int image = 0;
    std::optional<int> expandedImage;
    bool checked = false;
    bool expanded = false;
    bool badImage = false;
};

// An image index from a tagged value; a text holding a number is taken too.
std::optional<int> imageOf(const Tagged& t, bool& bad) {
    if (t.isNone())
        return std::nullopt;
    if (t.isNumber()) {
        if (t.number >= INT16_MIN && t.number <= INT16_MAX)
            return static_cast<int>(t.number);
        bad = true;
        return 0;
    }
    int v = 0;
    auto [p, ec] = std::from_chars(t.text.data(), t.text.data() + t.text.size(), v);
    if (ec != std::errc() || p != t.text.data() + t.text.size()) {
        bad = true;
        return 0;
    }
    return v;
}

std::string numberText(double v) {
    char buf[32];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, p) : std::string();
}

Read readRecord(Reader& r, Record& rec) {
    Tagged parent, relation, image, selected, expandedImage;
    std::string_view key, text, tag;
    std::int16_t checked = 0, expanded = 0;
    Read st;
    if ((st = readTagged(r, parent)) != Read::Ok)
        return st;
    if ((st = readTagged(r, relation)) != Read::Ok)
        return st;
    if (!r.text(key) || !r.text(text))
        return Read::End;
    if ((st = readTagged(r, image)) != Read::Ok)
        return st;
    if ((st = readTagged(r, selected)) != Read::Ok)
        return st;
    if ((st = readTagged(r, expandedImage)) != Read::Ok)
        return st;
    if (!r.i16(checked) || !r.i16(expanded) || !r.text(tag))
        return Read::End;

    rec.hasParent = !parent.isNone();
    if (parent.code == kText)
        rec.parentKey = text::decodeFileText(parent.text);
    else if (rec.hasParent)
        rec.parentKey = numberText(parent.number);
    rec.key = text::decodeFileText(key);
    rec.text = text::decodeFileText(text);
    rec.tag = text::decodeFileText(tag);
    rec.image = imageOf(image, rec.badImage).value_or(0);
    rec.expandedImage = imageOf(expandedImage, rec.badImage);
    rec.checked = checked != 0;
    rec.expanded = expanded != 0;
    return Read::Ok;
}

std::string describeRecord(const Record& rec) {
    return "record at byte " + std::to_string(rec.offset) + " (key \"" + rec.key + "\", name \"" +
           rec.text + "\")";
}

// Places the records in the tree, keeping every record whose content could be
// read: out-of-order records wait for their parent, records whose parent is
// nowhere go under the root, a repeated key is replaced by a free one.
class Builder {
  public:
    Builder(TaskTree& tree, std::vector<Record>& records, TareasLoad& result)
        : tree_(tree), records_(records), result_(result), placed_(records.size(), false) {}

    void build(const std::string& rootName) {
        std::size_t first = 0;
        if (!records_.empty() && !records_[0].hasParent && !records_[0].key.empty() &&
            records_[0].key[0] == 'C') {
            Record& rec = records_[0];
            const NodeId root = tree_.addRoot(rec.key, std::move(rec.text), rec.image);
            setAttributes(root, rec);
            placed_[0] = true;
            first = 1;
        } else {
            tree_.addRoot(std::string(kClaveRaiz), rootName, IMG_RAIZ);
            if (!records_.empty())
                problem(TareasProblem::Kind::NoRoot, records_[0], {},
                        "cannot be the root folder; a root folder was made");
        }
        for (std::size_t i = first; i < records_.size(); ++i) {
            placeInFileOrder(i);
            settle();
        }
        resolveWaiting();
    }

  private:
    void problem(TareasProblem::Kind kind, const Record& rec, std::string keptAs,
                 const std::string& what) {
        TareasProblem p;
        p.kind = kind;
        p.offset = rec.offset;
        p.key = rec.key;
        p.text = rec.text;
        p.parentKey = rec.parentKey;
        p.keptAs = std::move(keptAs);
        p.message = describeRecord(rec) + " " + what;
        result_.problems.push_back(std::move(p));
    }

    void setAttributes(NodeId id, Record& rec) {
        if (rec.expandedImage)
            tree_.setExpandedImage(id, rec.expandedImage);
        tree_.setChecked(id, rec.checked);
        tree_.setExpanded(id, rec.expanded);
        tree_.setTag(id, std::move(rec.tag));
        if (rec.badImage)
            problem(TareasProblem::Kind::BadImage, rec, {}, "has an image that is no number");
    }

    NodeId parentOf(const Record& rec) {
        if (rec.parentKey != lastParentKey_ || !tree_.contains(lastParent_)) {
            lastParentKey_ = rec.parentKey;
            lastParent_ = tree_.find(rec.parentKey);
        }
        return lastParent_;
    }

    // A key for a record whose own is taken: free in the tree and used by no
    // other record of the file, so that no later record loses its key in turn.
    std::string freeKeyLike(const std::string& key) {
        if (fileKeys_.empty())
            for (const Record& rec : records_)
                fileKeys_.insert(rec.key);
        const char kind = key.empty() ? 'P' : key[0];
        for (int n = 2; n <= 0x7FFF; ++n) {
            std::string k = hexKey(kind, n);
            if (tree_.find(k) == kNoNode && !fileKeys_.count(k))
                return k;
        }
        for (int n = 2;; ++n) {
            std::string k = (key.empty() ? "P" : key) + "." + std::to_string(n);
            if (tree_.find(k) == kNoNode && !fileKeys_.count(k))
                return k;
        }
    }

    void add(std::size_t i, NodeId parent) {
        Record& rec = records_[i];
        std::string key = rec.key;
        if (key.empty() || tree_.find(key) != kNoNode) {
            key = freeKeyLike(rec.key);
            problem(TareasProblem::Kind::RepeatedKey, rec, key,
                    rec.key.empty() ? "has no key; kept as " + key
                                    : "repeats a key in use; kept as " + key);
        }
        // A page cannot hold children; what names a page as parent goes to its folder.
        if (tree_.node(parent).isPage()) {
            problem(TareasProblem::Kind::PageParent, rec, {},
                    "names the page \"" + tree_.node(parent).key +
                        "\" as its parent; kept in that page's folder");
            parent = tree_.node(parent).parent;
        }
        const NodeId id = tree_.addChild(parent, key, std::move(rec.text), rec.image);
        placed_[i] = true;
        setAttributes(id, rec);
        if (!waiting_.empty())
            added_.emplace_back(std::move(key), i);
    }

    // Lets the records that waited for the keys just added follow them, without
    // recursion: a long chain of out-of-order records cannot exhaust the stack.
    void settle() {
        while (!added_.empty()) {
            auto [key, record] = std::move(added_.back());
            added_.pop_back();
            drainWaiters(key, record);
        }
    }

    void placeInFileOrder(std::size_t i) {
        const Record& rec = records_[i];
        if (!rec.hasParent) {
            problem(TareasProblem::Kind::SecondRoot, rec, {},
                    "has no parent but is not the first; kept under the root");
            add(i, tree_.root());
            return;
        }
        const NodeId parent = parentOf(rec);
        if (parent == kNoNode) {
            waiting_[rec.parentKey].push_back(i);
            return;
        }
        add(i, parent);
    }

    // Records that waited for a key now in the tree go under it.
    void drainWaiters(const std::string& key, std::size_t parentRecord) {
        if (waiting_.empty())
            return;
        auto it = waiting_.find(key);
        if (it == waiting_.end())
            return;
        std::vector<std::size_t> ready = std::move(it->second);
        waiting_.erase(it);
        const NodeId parent = tree_.find(key);
        for (std::size_t i : ready) {
            if (parentRecord > i)
                problem(TareasProblem::Kind::ParentLater, records_[i], {},
                        "comes before its parent \"" + records_[i].parentKey + "\"; kept under it");
            add(i, parent);
        }
    }

    void resolveWaiting() {
        if (waiting_.empty())
            return;
        std::vector<std::size_t> rest;
        for (const auto& [key, list] : waiting_)
            rest.insert(rest.end(), list.begin(), list.end());
        std::sort(rest.begin(), rest.end());
        std::unordered_set<std::string> waitingKeys;
        for (std::size_t i : rest)
            waitingKeys.insert(records_[i].key);
        // The tops of orphaned branches first, so that their children follow
        // them; then whatever waits in a circle.
        for (int pass = 0; pass < 2; ++pass) {
            for (std::size_t i : rest) {
                if (placed_[i])
                    continue;
                if (pass == 0 && waitingKeys.count(records_[i].parentKey))
                    continue;
                auto it = waiting_.find(records_[i].parentKey);
                if (it != waiting_.end()) {
                    auto& list = it->second;
                    list.erase(std::find(list.begin(), list.end(), i));
                    if (list.empty())
                        waiting_.erase(it);
                }
                problem(TareasProblem::Kind::UnknownParent, records_[i], {},
                        "names a parent \"" + records_[i].parentKey +
                            "\" that is in no record; kept under the root");
                add(i, tree_.root());
                settle();
            }
        }
    }

    TaskTree& tree_;
    std::vector<Record>& records_;
    TareasLoad& result_;
    std::vector<bool> placed_;
    std::unordered_map<std::string, std::vector<std::size_t>> waiting_;
    std::vector<std::pair<std::string, std::size_t>> added_;  // key, record
    std::unordered_set<std::string> fileKeys_;
    std::string lastParentKey_;
    NodeId lastParent_ = kNoNode;
};

// --- writing -------------------------------------------------------------------

class Writer {
  public:
    explicit Writer(std::string& out) : out_(out) {}
    void u16(std::uint16_t v) {
        out_ += static_cast<char>(v & 0xFF);
        out_ += static_cast<char>(v >> 8);
    }
    void i32(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        for (int k = 0; k < 4; ++k)
            out_ += static_cast<char>((u >> (8 * k)) & 0xFF);
    }
    void text(std::string_view s) {
        u16(static_cast<std::uint16_t>(s.size()));
        out_ += s;
    }
    void image(std::optional<int> v) {
        if (!v) {
            u16(kEmpty);
        } else if (*v >= INT16_MIN && *v <= INT16_MAX) {
            u16(kInt16);
            u16(static_cast<std::uint16_t>(*v));
        } else {
            u16(kInt32);
            i32(*v);
        }
    }

  private:
    std::string& out_;
};

bool fits(const TaskNode& n, std::string* error) {
    const std::pair<const char*, const std::string*> fields[] = {
        {"key", &n.key}, {"name", &n.text}, {"data", &n.tag}};
    for (const auto& [what, value] : fields) {
        if (value->size() > kMaxText) {
            if (error)
                *error = "The " + std::string(what) + " of entry \"" + n.key + "\" is " +
                         std::to_string(value->size()) + " bytes long; at most " +
                         std::to_string(kMaxText) + " can be stored.";
            return false;
        }
    }
    return true;
}

void writeRecord(Writer& w, const TaskNode& n, const TaskNode* parent) {
    if (parent) {
        w.u16(kText);
        w.text(parent->key);
        w.u16(kInt32);
        w.i32(4);  // last child of the parent
    } else {
        w.u16(kNull);
        w.u16(kNull);
    }
    w.text(n.key);
    w.text(n.text);
    w.image(n.image);
    w.image(n.selectedImage);
    w.image(n.expandedImage);
    w.u16(n.checked ? 0xFFFF : 0);
    w.u16(n.expanded ? 0xFFFF : 0);
    w.text(n.tag);
}

}  // namespace

bool TareasProblem::losesData() const {
    return kind == Kind::Unreadable || kind == Kind::Truncated || kind == Kind::Corrupt ||
           kind == Kind::BadImage;
}

bool TareasLoad::damaged() const {
    for (const auto& p : problems)
        if (p.kind != TareasProblem::Kind::ParentLater)
            return true;
    return false;
}

TareasLoad decodeTareas(std::string_view bytes, TaskTree& tree, const std::string& rootName) {
    TareasLoad result;
    std::vector<Record> records;
    records.reserve(bytes.size() / 48 + 1);
    Reader r(bytes);
    while (!r.atEnd()) {
        Record rec;
        rec.offset = r.pos();
        const Read st = readRecord(r, rec);
        if (st == Read::Ok) {
            records.push_back(std::move(rec));
            continue;
        }
        TareasProblem p;
        p.offset = rec.offset;
        if (st == Read::End) {
            p.kind = TareasProblem::Kind::Truncated;
            p.message = "The file ends inside the record at byte " + std::to_string(rec.offset) +
                        "; its " + std::to_string(bytes.size() - rec.offset) +
                        " bytes were left out.";
        } else {
            p.kind = TareasProblem::Kind::Corrupt;
            p.message = "The bytes from " + std::to_string(rec.offset) + " to the end (" +
                        std::to_string(bytes.size() - rec.offset) +
                        " bytes) are no record and were left out.";
        }
        result.problems.push_back(std::move(p));
        break;
    }
    result.records = records.size();

    if (!tree.empty())
        tree.clear();
    tree.reserve(records.size() + 1);
    Builder(tree, records, result).build(rootName);
    const NodeId root = tree.root();
    tree.ordenarHijos(root);
    tree.setExpanded(root, true);
    return result;
}

std::optional<std::string> encodeTareas(const TaskTree& tree, std::string* error) {
    std::string out;
    if (tree.empty())
        return out;
    out.reserve(tree.size() * 64);
    Writer w(out);
    const NodeId root = tree.root();
    if (!fits(tree.node(root), error))
        return std::nullopt;
    writeRecord(w, tree.node(root), nullptr);

    // For a node: the records of all its children, then the same for each child
    // in order. Iterative, so a deep tree cannot exhaust the stack.
    auto writeChildren = [&](NodeId p) {
        const TaskNode& parent = tree.node(p);
        for (NodeId c : parent.children) {
            if (!fits(tree.node(c), error))
                return false;
            writeRecord(w, tree.node(c), &parent);
        }
        return true;
    };
    if (!writeChildren(root))
        return std::nullopt;
    std::vector<std::pair<NodeId, std::size_t>> stack{{root, 0}};
    while (!stack.empty()) {
        const NodeId p = stack.back().first;
        const std::size_t i = stack.back().second;
        const auto& children = tree.node(p).children;
        if (i == children.size()) {
            stack.pop_back();
            continue;
        }
        ++stack.back().second;
        const NodeId c = children[i];
        if (tree.node(c).children.empty())
            continue;
        if (!writeChildren(c))
            return std::nullopt;
        stack.emplace_back(c, 0);
    }
    return out;
}

TaskStore::TaskStore(fs::path file) : file_(std::move(file)) {}

TareasLoad TaskStore::cargarTareas(TaskTree& tree, const std::string& rootName) {
    std::error_code ec;
    const auto status = fs::status(file_, ec);
    if (!fs::exists(status)) {
        needsBackup_ = false;
        TareasLoad result = decodeTareas({}, tree, rootName);
        result.missing = true;
        return result;
    }
    std::optional<std::string> bytes;
    if (fs::is_regular_file(status))
        bytes = readWholeFile(file_);
    if (!bytes) {
        TareasLoad result = decodeTareas({}, tree, rootName);
        TareasProblem p;
        p.kind = TareasProblem::Kind::Unreadable;
        p.message = "Cannot read " + file_.string() +
                    (fs::is_regular_file(status) ? ": " + std::string(std::strerror(errno))
                                                 : ": it is no file");
        result.problems.push_back(std::move(p));
        needsBackup_ = true;
        return result;
    }
    TareasLoad result = decodeTareas(*bytes, tree, rootName);
    needsBackup_ = result.damaged();
    return result;
}

SaveResult TaskStore::guardarTareas(TaskTree& tree) {
    tree.resetOpenedMarks();
    std::string error;
    const auto bytes = encodeTareas(tree, &error);
    if (!bytes)
        return {false, error};
    if (needsBackup_) {
        std::error_code ec;
        if (fs::exists(file_, ec)) {
            backup_ = keepBackupCopy(file_);
            if (!backup_)
                return {false, "Cannot keep a copy of the damaged " + file_.string() +
                                   "; the tree was not saved over it."};
        }
        needsBackup_ = false;
    }
    return saveFileAtomically(file_, *bytes);
}

}  // namespace tarvelo
