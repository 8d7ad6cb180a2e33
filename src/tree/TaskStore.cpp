#include "tree/TaskStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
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
        out = std::string_view(b_.data() + pos_, n);  // in bounds: checked above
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
    double number = 0;  // also holds every 32-bit integer exactly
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
    // Key, name, data string, image, expanded image, check mark and expanded
    // state, as the tree takes them; parent and children are not used.
    TaskNode node;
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

// The key's first letter names its kind; a key read from a damaged file may
// begin with any character, which is kept whole so the new key stays UTF-8.
std::string firstCharacter(std::string_view key) {
    std::size_t n = 1;
    while (n < key.size() && n < 4 && (static_cast<unsigned char>(key[n]) & 0xC0) == 0x80)
        ++n;
    return std::string(key.substr(0, n));
}

// True when bytes are well-formed UTF-8; runs of ASCII are skipped a word at
// a time.
bool isUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        constexpr bool little = std::endian::native == std::endian::little;
        constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
        if (i + 8 <= n) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            const std::uint64_t high = word & kHighBits;
            if (!high) {
                i += 8;
                continue;
            }
            // Straight to the first byte that is not ASCII.
            i +=
                static_cast<std::size_t>(little ? std::countr_zero(high) : std::countl_zero(high)) /
                8;
        } else if (n >= 8) {
            // The last few bytes: the word that ends with the text, without
            // the bytes before i, which are checked already.
            std::uint64_t word;
            std::memcpy(&word, p + n - 8, 8);
            const unsigned shift = static_cast<unsigned>(8 * (i + 8 - n));
            const std::uint64_t high =
                little ? (word & kHighBits) >> shift : (word & kHighBits) << shift;
            if (!high)
                return true;
            i +=
                static_cast<std::size_t>(little ? std::countr_zero(high) : std::countl_zero(high)) /
                8;
        }
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        // Two-byte sequences (the accented Latin letters) first: a lead of
        // C2..DF is never overlong.
        if (c >= 0xC2 && c <= 0xDF) {
            if (i + 1 >= n || (p[i + 1] & 0xC0) != 0x80)
                return false;
            i += 2;
            continue;
        }
        std::size_t len;
        char32_t cp;
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n)
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

// One text field, by the general reading rule (UTF-8 when valid, else
// Windows-1252), with a quick way for the common case of valid UTF-8.
std::string decodeField(std::string_view bytes) {
    if (!bytes.starts_with("\xEF\xBB\xBF") && isUtf8(bytes))
        return std::string(bytes);
    return text::decodeFileText(bytes);
}

// The counting pass: only the sizes of the values are looked at. Bytes after
// each type code; kValueText for a text, kValueBad for a code no value has.
constexpr signed char kValueText = -1, kValueBad = -2;
constexpr signed char kValueSize[] = {0,         0,         2,          4,         4,         8,
                                      kValueBad, kValueBad, kValueText, kValueBad, kValueBad, 2,
                                      kValueBad, kValueBad, kValueBad,  kValueBad, kValueBad, 1};
static_assert(kValueSize[kInt16] == 2 && kValueSize[kInt32] == 4 && kValueSize[kSingle] == 4 &&
              kValueSize[kDouble] == 8 && kValueSize[kText] == kValueText &&
              kValueSize[kBool] == 2 && kValueSize[kByte] == 1);

using BytePtr = const unsigned char*;

[[gnu::always_inline]] inline bool skipBytes(BytePtr& p, BytePtr end, std::size_t n) {
    if (static_cast<std::size_t>(end - p) < n)
        return false;
    p += n;
    return true;
}

[[gnu::always_inline]] inline bool skipText(BytePtr& p, BytePtr end) {
    return end - p >= 2 && skipBytes(p, end, 2 + (p[0] | (p[1] << 8)));
}

[[gnu::always_inline]] inline bool skipValue(BytePtr& p, BytePtr end) {
    if (end - p < 2)
        return false;
    const unsigned code = p[0] | (p[1] << 8);
    if (code >= sizeof kValueSize)
        return false;
    const int size = kValueSize[code];
    if (size == kValueText) {
        p += 2;
        return skipText(p, end);
    }
    return size >= 0 && skipBytes(p, end, 2 + static_cast<std::size_t>(size));
}

// Counts the records that can be read whole from the start of bytes, as
// readRawRecord reads them, stopping before a record that starts within the
// last `keep` bytes. Adds them to count and returns the bytes they take;
// stopped is set when a record could not be read.
std::size_t countRecords(std::string_view bytes, std::size_t keep, std::size_t& count,
                         bool& stopped) {
    const auto begin = reinterpret_cast<BytePtr>(bytes.data());
    BytePtr p = begin;
    const BytePtr end = p + bytes.size();
    stopped = false;
    while (static_cast<std::size_t>(end - p) > keep) {
        BytePtr q = p;
        if (!(skipValue(q, end) && skipValue(q, end) && skipText(q, end) && skipText(q, end) &&
              skipValue(q, end) && skipValue(q, end) && skipValue(q, end) && skipBytes(q, end, 4) &&
              skipText(q, end))) {
            stopped = true;
            break;
        }
        p = q;
        ++count;
    }
    return static_cast<std::size_t>(p - begin);
}

// The values of one record as they stand in the file.
struct RawRecord {
    Tagged parent, relation, image, selected, expandedImage;
    std::string_view key, text, tag;
    std::int16_t checked = 0, expanded = 0;
};

Read readRawRecord(Reader& r, RawRecord& raw) {
    Read st;
    if ((st = readTagged(r, raw.parent)) != Read::Ok)
        return st;
    if ((st = readTagged(r, raw.relation)) != Read::Ok)
        return st;
    if (!r.text(raw.key) || !r.text(raw.text))
        return Read::End;
    if ((st = readTagged(r, raw.image)) != Read::Ok)
        return st;
    if ((st = readTagged(r, raw.selected)) != Read::Ok)
        return st;
    if ((st = readTagged(r, raw.expandedImage)) != Read::Ok)
        return st;
    if (!r.i16(raw.checked) || !r.i16(raw.expanded) || !r.text(raw.tag))
        return Read::End;
    return Read::Ok;
}

std::string parentKeyOf(const Tagged& parent) {
    if (parent.code == kText)
        return decodeField(parent.text);
    return parent.isNone() ? std::string() : numberText(parent.number);
}

// The record with its texts decoded. Built in one expression, so that each
// text is made in its place and never moved.
Record decodeRecord(const RawRecord& raw, std::size_t offset) {
    bool badImage = false;
    const int image = imageOf(raw.image, badImage).value_or(0);
    const std::optional<int> expandedImage = imageOf(raw.expandedImage, badImage);
    return Record{offset, !raw.parent.isNone(), parentKeyOf(raw.parent),
                  TaskNode{decodeField(raw.key),
                           decodeField(raw.text),
                           decodeField(raw.tag),
                           image,
                           std::nullopt,
                           expandedImage,
                           raw.checked != 0,
                           raw.expanded != 0,
                           kNoNode,
                           {}},
                  badImage};
}

std::string describeRecord(const Record& rec) {
    return "record at byte " + std::to_string(rec.offset) + " (key \"" + rec.node.key +
           "\", name \"" + rec.node.text + "\")";
}

// Places the records in the tree as they are read, keeping every record whose
// content could be read: a record whose parent is not there yet waits for it,
// records whose parent never comes go under the root, and a repeated key is
// replaced by a free one once every key of the file is known.
class Builder {
  public:
    Builder(TaskTree& tree, TareasLoad& result, const std::string& rootName)
        : tree_(tree), result_(result), rootName_(rootName) {}

    void take(Record&& rec) {
        const std::size_t index = count_++;
        if (index == 0 && !rec.hasParent && !rec.node.key.empty() && rec.node.key[0] == 'C') {
            const NodeId root =
                tree_.addRoot(rec.node.key, std::move(rec.node.text), rec.node.image);
            if (rec.badImage)
                rec.node.text = tree_.node(root).text;  // for the message
            setAttributes(root, rec);
            return;
        }
        if (index == 0) {
            makeRoot();
            problem(TareasProblem::Kind::NoRoot, rec, {},
                    "cannot be the root folder; a root folder was made");
        }
        // The common case: the parent is there. A key that is missing or
        // taken is refused by the tree and sends the record to the repeated
        // ones, as below, without a look-up of its own.
        if (rec.hasParent) {
            const NodeId parent = parentOf(rec);
            if (parent != kNoNode) {
                add(std::move(rec), index, parent);
                return;
            }
        }
        if (rec.node.key.empty() || tree_.find(rec.node.key) != kNoNode) {
            repeated_.push_back(std::move(rec));
            return;
        }
        if (!rec.hasParent) {
            problem(TareasProblem::Kind::SecondRoot, rec, {},
                    "has no parent but is not the first; kept under the root");
            add(std::move(rec), index, tree_.root());
            return;
        }
        waiting_[rec.parentKey].push_back(pending_.size());
        pending_.push_back({std::move(rec), index, false});
    }

    void finish() {
        if (tree_.empty())
            makeRoot();
        resolveWaiting();
        for (std::size_t r = 0; r < repeated_.size(); ++r) {
            Record rec = std::move(repeated_[r]);
            const std::string key = freeKeyLike(rec.node.key);
            problem(TareasProblem::Kind::RepeatedKey, rec, key,
                    rec.node.key.empty() ? "has no key; kept as " + key
                                         : "repeats a key in use; kept as " + key);
            rec.node.key = key;
            NodeId parent = rec.hasParent ? tree_.find(rec.parentKey) : tree_.root();
            if (parent == kNoNode) {
                problem(TareasProblem::Kind::UnknownParent, rec, {},
                        "names a parent \"" + rec.parentKey +
                            "\" that is in no record; kept under the root");
                parent = tree_.root();
            }
            add(std::move(rec), 0, parent);
        }
    }

  private:
    struct Pending {
        Record rec;
        std::size_t index;
        bool placed;
    };

    void makeRoot() { tree_.addRoot(std::string(kClaveRaiz), rootName_, IMG_RAIZ); }

    void problem(TareasProblem::Kind kind, const Record& rec, std::string keptAs,
                 const std::string& what) {
        TareasProblem p;
        p.kind = kind;
        p.offset = rec.offset;
        p.key = rec.node.key;
        p.text = rec.node.text;
        p.parentKey = rec.parentKey;
        p.keptAs = std::move(keptAs);
        p.message = describeRecord(rec) + " " + what;
        result_.problems.push_back(std::move(p));
    }

    // The root is added by name alone; its other fields follow here.
    void setAttributes(NodeId id, Record& rec) {
        if (rec.node.expandedImage)
            tree_.setExpandedImage(id, rec.node.expandedImage);
        tree_.setChecked(id, rec.node.checked);
        tree_.setExpanded(id, rec.node.expanded);
        tree_.setTag(id, std::move(rec.node.tag));
        tellBadImage(rec);
    }

    void tellBadImage(const Record& rec) {
        if (rec.badImage)
            problem(TareasProblem::Kind::BadImage, rec, {}, "has an image that is no number");
    }

    NodeId parentOf(const Record& rec) {
        // Siblings stand together in the file: most records share the
        // previous record's parent.
        if (rec.parentKey != lastParentKey_ || !tree_.contains(lastParent_)) {
            lastParentKey_ = rec.parentKey;
            lastParent_ = tree_.find(rec.parentKey);
        }
        return lastParent_;
    }

    // A key for a record whose own is taken or missing: free in the tree,
    // where every other record of the file is by now.
    // Keys are only ever added while the repeated records are placed, so a
    // number found taken stays taken: each search goes on where the last one
    // of its kind stopped, and all of them together look at each number once.
    std::string freeKeyLike(const std::string& key) {
        const std::string kind = key.empty() ? std::string("P") : firstCharacter(key);
        int& n = nextNumber_.try_emplace(kind, 2).first->second;
        for (; n <= 0x7FFF; ++n) {
            std::string k = hexKey('P', n).replace(0, 1, kind);
            if (tree_.find(k) == kNoNode)
                return k;
        }
        const std::string base = key.empty() ? "P" : key;
        int& m = nextSuffix_.try_emplace(base, 2).first->second;
        for (;; ++m) {
            std::string k = base + "." + std::to_string(m);
            if (tree_.find(k) == kNoNode)
                return k;
        }
    }

    void add(Record&& rec, std::size_t index, NodeId parent) {
        const NodeId id = placeQuietly(std::move(rec), parent);
        if (id != kNoNode && !waiting_.empty())
            drainWaiters(tree_.node(id).key, index);
    }

    // Records that waited for a key now in the tree go under it. Iterative, so
    // that a long chain of out-of-order records cannot exhaust the stack.
    void drainWaiters(const std::string& firstKey, std::size_t firstIndex) {
        std::vector<std::pair<std::string, std::size_t>> added{{firstKey, firstIndex}};
        while (!added.empty()) {
            auto [key, parentIndex] = std::move(added.back());
            added.pop_back();
            auto it = waiting_.find(key);
            if (it == waiting_.end())
                continue;
            std::vector<std::size_t> ready = std::move(it->second);
            waiting_.erase(it);
            const NodeId parent = tree_.find(key);
            for (std::size_t w : ready) {
                Pending& pend = pending_[w];
                if (pend.placed)
                    continue;
                pend.placed = true;
                if (parentIndex > pend.index)
                    problem(
                        TareasProblem::Kind::ParentLater, pend.rec, {},
                        "comes before its parent \"" + pend.rec.parentKey + "\"; kept under it");
                const NodeId child = placeQuietly(std::move(pend.rec), parent);
                if (child != kNoNode)
                    added.emplace_back(tree_.node(child).key, pend.index);
            }
        }
    }

    // add() without draining: drainWaiters does that itself. A key taken
    // meanwhile by a record placed earlier sends the record to the repeated
    // ones, which get keys of their own at the end.
    NodeId placeQuietly(Record&& rec, NodeId parent) {
        // A page cannot hold children; what names a page as parent goes to its folder.
        const NodeId page = tree_.node(parent).isPage() ? parent : kNoNode;
        if (page != kNoNode)
            parent = tree_.node(page).parent;
        // The tree takes key and text only when it adds the node: a refused
        // record keeps them.
        const NodeId id = tree_.addChildFrom(parent, rec.node);
        if (id == kNoNode) {
            repeated_.push_back(std::move(rec));
            return kNoNode;
        }
        if (page != kNoNode || rec.badImage) {
            // The messages name the record.
            rec.node.key = tree_.node(id).key;
            rec.node.text = tree_.node(id).text;
        }
        if (page != kNoNode)
            problem(TareasProblem::Kind::PageParent, rec, {},
                    "names the page \"" + tree_.node(page).key +
                        "\" as its parent; kept in that page's folder");
        tellBadImage(rec);
        return id;
    }

    void resolveWaiting() {
        if (waiting_.empty())
            return;
        std::unordered_set<std::string> waitingKeys;
        for (const Pending& p : pending_)
            if (!p.placed)
                waitingKeys.insert(p.rec.node.key);
        // The tops of orphaned branches first, so that their children follow
        // them; then whatever waits in a circle.
        for (int pass = 0; pass < 2; ++pass) {
            for (std::size_t w = 0; w < pending_.size(); ++w) {
                Pending& pend = pending_[w];
                if (pend.placed)
                    continue;
                if (pass == 0 && waitingKeys.count(pend.rec.parentKey))
                    continue;
                // Its entry in waiting_ stays: drainWaiters passes over
                // records already placed.
                pend.placed = true;
                if (pend.rec.node.key.empty() || tree_.find(pend.rec.node.key) != kNoNode) {
                    repeated_.push_back(std::move(pend.rec));  // told about once, in finish()
                    continue;
                }
                problem(TareasProblem::Kind::UnknownParent, pend.rec, {},
                        "names a parent \"" + pend.rec.parentKey +
                            "\" that is in no record; kept under the root");
                add(std::move(pend.rec), pend.index, tree_.root());
            }
        }
    }

    TaskTree& tree_;
    TareasLoad& result_;
    const std::string& rootName_;
    std::size_t count_ = 0;
    std::vector<Pending> pending_;
    std::unordered_map<std::string, std::vector<std::size_t>> waiting_;  // parent key -> pending
    std::vector<Record> repeated_;
    std::unordered_map<std::string, int> nextNumber_;  // kind -> next number to try
    std::unordered_map<std::string, int> nextSuffix_;  // key -> next ".n" to try
    std::string lastParentKey_;
    NodeId lastParent_ = kNoNode;
};

// --- writing -------------------------------------------------------------------

// Writes into a buffer sized beforehand, so that a large tree is written
// without the buffer growing step by step.
class Writer {
  public:
    explicit Writer(char* p) : p_(p) {}
    char* end() const { return p_; }
    // Each value is put together first and stored at once: a store through
    // a char pointer one byte at a time makes the compiler reload p_ after
    // every byte.
    void u16(std::uint16_t v) {
        const unsigned char b[2] = {static_cast<unsigned char>(v & 0xFF),
                                    static_cast<unsigned char>(v >> 8)};
        std::memcpy(p_, b, 2);
        p_ += 2;
    }
    void i32(std::int32_t v) {
        const auto u = static_cast<std::uint32_t>(v);
        unsigned char b[4];
        for (int k = 0; k < 4; ++k)
            b[k] = static_cast<unsigned char>((u >> (8 * k)) & 0xFF);
        std::memcpy(p_, b, 4);
        p_ += 4;
    }
    void text(std::string_view s) {
        u16(static_cast<std::uint16_t>(s.size()));
        if (!s.empty())
            std::memcpy(p_, s.data(), s.size());
        p_ += s.size();
    }
    void image(std::optional<int> v) {
        if (!v) {
            u16(kEmpty);
        } else if (fitsInt16(*v)) {
            u16(kInt16);
            u16(static_cast<std::uint16_t>(*v));
        } else {
            u16(kInt32);
            i32(*v);
        }
    }

    static bool fitsInt16(int v) { return v >= INT16_MIN && v <= INT16_MAX; }
    static std::size_t imageSize(std::optional<int> v) { return !v ? 2 : fitsInt16(*v) ? 4 : 6; }

  private:
    char* p_;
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

std::size_t recordSize(const TaskNode& n, const TaskNode* parent) {
    return (parent ? 2 + 2 + parent->key.size() + 6 : 4) + 2 + n.key.size() + 2 + n.text.size() +
           Writer::imageSize(n.image) + Writer::imageSize(n.selectedImage) +
           Writer::imageSize(n.expandedImage) + 4 + 2 + n.tag.size();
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

// The order of the records: the root; then, for a node, the records of all
// its children, then the same for each child in order. Iterative, so a deep
// tree cannot exhaust the stack.
std::vector<NodeId> recordOrder(const TaskTree& tree) {
    std::vector<NodeId> order;
    order.reserve(tree.size());
    const NodeId root = tree.root();
    order.push_back(root);
    const auto& top = tree.node(root).children;
    order.insert(order.end(), top.begin(), top.end());
    std::vector<std::pair<NodeId, std::size_t>> stack{{root, 0}};
    while (!stack.empty()) {
        auto& [p, i] = stack.back();
        const auto& children = tree.node(p).children;
        if (i == children.size()) {
            stack.pop_back();
            continue;
        }
        const NodeId c = children[i++];
        const auto& grandchildren = tree.node(c).children;
        if (grandchildren.empty())
            continue;
        order.insert(order.end(), grandchildren.begin(), grandchildren.end());
        stack.emplace_back(c, 0);
    }
    return order;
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

namespace {

// The longest record there can be: five tagged values and three texts, each
// at most a type code, a count and 65 535 bytes, and the two flags.
constexpr std::size_t kLongestRecord = 5 * (2 + 2 + kMaxText) + 3 * (2 + kMaxText) + 4;

// The file's bytes as the loader walks them: either all of them in memory, or
// an open file read in pieces into one buffer that is reused, which always
// holds a whole record or the rest of the file.
class ByteWindow {
  public:
    explicit ByteWindow(std::string_view bytes) : bytes_(bytes), whole_(true) {}
    explicit ByteWindow(int fd) : fd_(fd), buffer_(std::make_unique_for_overwrite<char[]>(kSize)) {}

    // The bytes at hand from file offset `from` on; a `from` outside what is
    // at hand (the second pass, back at the start) starts the reading over
    // from there. False, with errno set, when the file could not be read.
    bool at(std::size_t from, std::string_view& out) {
        if (whole_) {
            out = bytes_.substr(std::min(from, bytes_.size()));
            return true;
        }
        if (from < start_ || from > start_ + size_) {
            // Not within what is at hand: start over from there.
            start_ = from;
            size_ = 0;
            fileOffset_ = from;
            ended_ = false;
        } else if (!ended_ && start_ + size_ - from < kLongestRecord) {
            // Keep what is left, and fill up behind it.
            const std::size_t kept = start_ + size_ - from;
            std::memmove(buffer_.get(), buffer_.get() + (from - start_), kept);
            start_ = from;
            size_ = kept;
        }
        while (!ended_ && size_ < kSize) {
            const ssize_t n =
                ::pread(fd_, buffer_.get() + size_, kSize - size_, static_cast<off_t>(fileOffset_));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return false;
            if (n == 0)
                ended_ = true;
            size_ += static_cast<std::size_t>(n);
            fileOffset_ += static_cast<std::size_t>(n);
        }
        out = std::string_view(buffer_.get() + (from - start_), start_ + size_ - from);
        return true;
    }
    // True when the bytes at hand reach the end of the file.
    bool atFileEnd() const { return whole_ || ended_; }
    // The length of the file, for the messages; at least `atLeast`.
    std::size_t fileSize(std::size_t atLeast) const {
        std::size_t size = atLeast;
        struct stat st {};
        if (whole_)
            size = bytes_.size();
        else if (::fstat(fd_, &st) == 0 && st.st_size > 0)
            size = static_cast<std::size_t>(st.st_size);
        return std::max(size, atLeast);
    }
    // Records starting within this many bytes of the end of what is at hand
    // wait for the next fill.
    std::size_t keep() const { return atFileEnd() ? 0 : kLongestRecord - 1; }

  private:
    static constexpr std::size_t kSize = 4 * kLongestRecord;  // some 2 MB
    std::string_view bytes_;
    bool whole_ = false;
    int fd_ = -1;
    std::unique_ptr<char[]> buffer_;
    std::size_t start_ = 0;  // file offset of buffer_[0]
    std::size_t size_ = 0;
    std::size_t fileOffset_ = 0;
    bool ended_ = false;
};

// decodeTareas over a window. False, with errno set, when the file could not
// be read; the tree is then left as it was made so far.
bool decodeWindow(ByteWindow& window, TaskTree& tree, const std::string& rootName,
                  TareasLoad& result) {
    if (!tree.empty())
        tree.clear();
    // A first pass counts the records, so that the tree's tables are made
    // once at their size.
    std::size_t count = 1;
    for (std::size_t pos = 0;;) {
        std::string_view w;
        if (!window.at(pos, w))
            return false;
        bool stopped = false;
        pos += countRecords(w, window.keep(), count, stopped);
        if (stopped || window.atFileEnd())
            break;
    }
    tree.reserve(count);
    Builder builder(tree, result, rootName);
    for (std::size_t pos = 0;;) {
        std::string_view w;
        if (!window.at(pos, w))
            return false;
        const std::size_t keep = window.keep();
        Reader r(w);
        bool stop = false;
        while (!r.atEnd() && w.size() - r.pos() > keep) {
            const std::size_t start = r.pos();
            const std::size_t offset = pos + start;
            RawRecord raw;
            const Read st = readRawRecord(r, raw);
            if (st == Read::Ok) {
                ++result.records;
                builder.take(decodeRecord(raw, offset));
                continue;
            }
            // A window holds a whole record or the rest of the file, so the
            // record is cut short or no record: everything from here on is lost.
            const std::size_t fileSize = window.fileSize(pos + w.size());
            TareasProblem p;
            p.offset = offset;
            if (st == Read::End) {
                p.kind = TareasProblem::Kind::Truncated;
                p.message = "The file ends inside the record at byte " + std::to_string(offset) +
                            "; its " + std::to_string(fileSize - offset) + " bytes were left out.";
            } else {
                p.kind = TareasProblem::Kind::Corrupt;
                p.message = "The bytes from " + std::to_string(offset) + " to the end (" +
                            std::to_string(fileSize - offset) +
                            " bytes) are no record and were left out.";
            }
            result.problems.push_back(std::move(p));
            stop = true;
            break;
        }
        pos += r.pos();
        if (stop || (window.atFileEnd() && r.atEnd()))
            break;
    }
    builder.finish();
    const NodeId root = tree.root();
    tree.ordenarHijos(root);
    tree.setExpanded(root, true);
    return true;
}

}  // namespace

TareasLoad decodeTareas(std::string_view bytes, TaskTree& tree, const std::string& rootName) {
    TareasLoad result;
    ByteWindow window(bytes);
    decodeWindow(window, tree, rootName, result);  // bytes in memory are always at hand
    return result;
}

namespace {

// The records of the tree written into the buffer makeBuffer(size) returns,
// size being the exact length of the file. False, with the reason, when the
// tree cannot be stored.
template <typename MakeBuffer>
bool encodeRecords(const TaskTree& tree, std::string* error, MakeBuffer&& makeBuffer) {
    if (tree.empty()) {
        makeBuffer(0);
        return true;
    }
    const std::vector<NodeId> order = recordOrder(tree);
    std::size_t size = 0;
    for (NodeId id : order) {
        const TaskNode& n = tree.node(id);
        if (!fits(n, error))
            return false;
        size += recordSize(n, n.parent == kNoNode ? nullptr : &tree.node(n.parent));
    }
    char* const begin = makeBuffer(size);
    Writer w(begin);
    for (NodeId id : order) {
        const TaskNode& n = tree.node(id);
        writeRecord(w, n, n.parent == kNoNode ? nullptr : &tree.node(n.parent));
    }
    if (w.end() != begin + size) {
        // The sizes above and the writing disagree: never write such a file.
        if (error)
            *error = "Internal error: the records of the tree did not have their expected size.";
        return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> encodeTareas(const TaskTree& tree, std::string* error) {
    std::string out;
    const bool ok = encodeRecords(tree, error, [&out](std::size_t size) {
        out.resize(size);
        return out.data();
    });
    if (!ok)
        return std::nullopt;
    return out;
}

namespace {}  // namespace

TaskStore::TaskStore(fs::path file) : file_(std::move(file)) {}

TareasLoad TaskStore::cargarTareas(TaskTree& tree, const std::string& rootName) {
    // Read in pieces into one buffer, rather than the whole file at once:
    // a large file then needs no memory of its size while it is loaded.
    bool missing = false;
    std::string error;
    const int fd = openRegularFile(file_, kMaxTareasSize, missing, error);
    if (missing) {
        backup_.setDamaged(false);
        TareasLoad result = decodeTareas({}, tree, rootName);
        result.missing = true;
        return result;
    }
    TareasLoad result;
    bool read = false;
    if (fd >= 0) {
        ByteWindow window(fd);
        read = decodeWindow(window, tree, rootName, result);
        if (!read)
            error = "Cannot read " + file_.string() + ": " + std::strerror(errno);
        ::close(fd);
    }
    if (!read) {
        result = decodeTareas({}, tree, rootName);
        TareasProblem p;
        p.kind = TareasProblem::Kind::Unreadable;
        p.message = error;
        result.problems.push_back(std::move(p));
        backup_.setDamaged(true);
        return result;
    }
    backup_.setDamaged(result.damaged());
    return result;
}

SaveResult TaskStore::guardarTareas(TaskTree& tree) {
    tree.resetOpenedMarks();
    std::string error;
    // A buffer that is not cleared first: every byte of it is written.
    std::unique_ptr<char[]> buffer;
    std::size_t size = 0;
    const bool encoded = encodeRecords(tree, &error, [&](std::size_t n) {
        buffer = std::make_unique_for_overwrite<char[]>(n);
        size = n;
        return buffer.get();
    });
    if (!encoded)
        return {false, error};
    if (!backup_.beforeSave(file_))
        return {false, "Cannot keep a copy of the damaged " + file_.string() +
                           "; the tree was not saved over it."};
    return saveFileAtomically(file_, std::string_view(buffer.get(), size), OldTemporary::Remove);
}

}  // namespace tarvelo
