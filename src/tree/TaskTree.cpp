/*
 * Implements the task tree: nodes live in a vector indexed by id, with a parallel alive flag and a
 * live count, and a removed node leaves its id unused for good until clear. Keys are found through
 * an open-addressing table of ids that reads the key strings from the nodes themselves; a removed
 * key becomes a tombstone, and tombstones are dropped only when the table is rebuilt. Every change
 * is wrapped in a pair of observer calls, the "about to" call before the vectors are touched and
 * the other after. Child ordering, key generation and key maxima work on top of this.
 */
#include "tree/TaskTree.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "tree/SortKey.h"

namespace tarvelo {

TaskTree::TaskTree() = default;

bool TaskTree::contains(NodeId id) const {
    // A removed id keeps its place in nodes_ with alive_ false, so this is the test the public
    // methods make before they index nodes_.
    return id < alive_.size() && alive_[id];
}

namespace {

// Keys are short ("P1A3"): eight bytes are mixed in at a time, and the
// result is stirred so that the low bits, which pick the slot, depend on
// every byte.
std::uint32_t hashKey(std::string_view key) {
    const char* p = key.data();
    std::size_t n = key.size();
    // The length goes into the seed because the tail is padded with zero bytes: "A" and "A\0" pack
    // the same word and differ only here.
    std::uint64_t h = n * 0x9E3779B97F4A7C15ull;
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    }
    if (n > 0) {
        std::uint64_t w = 0;
        for (std::size_t k = 0; k < n; ++k)
            w |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[k])) << (8 * k);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    }
    // This final mixing moves the high bits into the low 32 that are returned, and so into the low
    // bits the slot mask keeps.
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return static_cast<std::uint32_t>(h);
}

}  // namespace

// The slot of key, or of the empty slot where the probe ended; SIZE_MAX when
// the table is empty.
std::size_t TaskTree::findSlot(std::string_view key, std::uint32_t hash) const {
    // The table is empty only before the first insertion or after clear.
    if (keySlots_.empty())
        return SIZE_MAX;
    const std::size_t mask = keySlots_.size() - 1;
    // Linear probing wraps with the mask because the size is a power of two. The probe ends
    // because the table is kept at most half full, tombstones counted, so an empty slot always
    // exists.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const KeySlot& s = keySlots_[i];
        if (s.id == kNoNode)
            return i;
        // Tombstones are passed over rather than ending the probe, so keys stored beyond a removed
        // entry stay reachable. The stored hash is compared first to spare most string
        // comparisons.
        if (s.id != kKeyGone && s.hash == hash && nodes_[s.id].key == key)
            return i;
    }
}

NodeId TaskTree::find(std::string_view key) const {
    const std::size_t i = findSlot(key, hashKey(key));
    // An absent key ends on an empty slot, whose id is already kNoNode.
    return i == SIZE_MAX ? kNoNode : keySlots_[i].id;
}

// The size is the smallest power of two, at least 16, that is no less than twice live. For live =
// 20 it goes 16, 32, 64. Tombstones are not copied, so afterwards keySlotsUsed_ counts live
// entries only.
void TaskTree::rehashKeys(std::size_t live) {
    std::size_t size = 16;
    while (size < live * 2)
        size *= 2;
    std::vector<KeySlot> old = std::move(keySlots_);
    keySlots_.assign(size, KeySlot{0, kNoNode});
    keySlotsUsed_ = 0;
    const std::size_t mask = size - 1;
    for (const KeySlot& s : old) {
        if (s.id == kNoNode || s.id == kKeyGone)
            continue;
        std::size_t i = s.hash & mask;
        // No key comparison is needed here, since the entries being copied are distinct.
        while (keySlots_[i].id != kNoNode)
            i = (i + 1) & mask;
        keySlots_[i] = s;
        ++keySlotsUsed_;
    }
}

void TaskTree::insertKey(NodeId id, std::uint32_t hash) {
    // At most half full, counting the removed entries, so probes stay short.
    if ((keySlotsUsed_ + 1) * 2 > keySlots_.size())
        rehashKeys(count_ + 1);
    const std::size_t mask = keySlots_.size() - 1;
    std::size_t i = hash & mask;
    // The probe stops at the first tombstone, which is reused without raising keySlotsUsed_.
    // Because of this it cannot detect a duplicate further along, so callers check that the key is
    // absent first.
    while (keySlots_[i].id != kNoNode && keySlots_[i].id != kKeyGone)
        i = (i + 1) & mask;
    if (keySlots_[i].id == kNoNode)
        ++keySlotsUsed_;
    keySlots_[i] = {hash, id};
}

void TaskTree::eraseKey(NodeId id) {
    // This must run while the node still holds its key; eraseSubtree calls it before clearing the
    // node.
    const std::string& key = nodes_[id].key;
    const std::size_t i = findSlot(key, hashKey(key));
    // The id check keeps the call from marking a slot that belongs to another node.
    if (i != SIZE_MAX && keySlots_[i].id == id)
        keySlots_[i].id = kKeyGone;
}

int TaskTree::rowOf(NodeId id) const {
    if (!contains(id))
        return -1;
    const NodeId parent = nodes_[id].parent;
    if (parent == kNoNode)
        return 0;
    const auto& siblings = nodes_[parent].children;
    auto it = std::find(siblings.begin(), siblings.end(), id);
    return it == siblings.end() ? -1 : static_cast<int>(it - siblings.begin());
}

bool TaskTree::isInSubtree(NodeId candidate, NodeId node) const {
    if (!contains(candidate) || !contains(node))
        return false;
    // Walks up the parent links from candidate, so the cost is the depth of candidate.
    for (NodeId n = candidate; n != kNoNode; n = nodes_[n].parent)
        if (n == node)
            return true;
    return false;
}

void TaskTree::forEachInCollectionOrder(const std::function<void(NodeId)>& visit) const {
    // Ids are handed out in the order of adding and never reused, so the
    // collection order is the order of the ids.
    for (NodeId id = 0; id < alive_.size(); ++id)
        if (alive_[id])
            visit(id);
}

std::vector<NodeId> TaskTree::collectionOrder() const {
    std::vector<NodeId> out;
    out.reserve(count_);
    for (NodeId id = 0; id < alive_.size(); ++id)
        if (alive_[id])
            out.push_back(id);
    return out;
}

NodeId TaskTree::allocate(TaskNode& fields, NodeId parent, std::uint32_t hash) {
    // Ids are taken from the size of nodes_, which only grows until clear, so ids rise in adding
    // order.
    const auto id = static_cast<NodeId>(nodes_.size());
    // Braces rather than emplace_back's parentheses: clang before 16 cannot
    // build an aggregate from a parenthesised list.
    nodes_.push_back(TaskNode{std::move(fields.key),
                              std::move(fields.text),
                              std::move(fields.tag),
                              fields.image,
                              fields.selectedImage,
                              fields.expandedImage,
                              fields.checked,
                              fields.expanded,
                              parent,
                              {}});
    alive_.push_back(true);
    ++count_;
    insertKey(id, hash);
    return id;
}

NodeId TaskTree::addRoot(std::string key, std::string text, int image) {
    if (root_ != kNoNode || key.empty() || find(key) != kNoNode)
        return kNoNode;
    // The root is announced as row 0 with no parent.
    notify([](TaskTreeObserver& o) { o.nodeAboutToBeAdded(kNoNode, 0); });
    const std::uint32_t hash = hashKey(key);
    TaskNode fields;
    fields.key = std::move(key);
    fields.text = std::move(text);
    fields.image = image;
    root_ = allocate(fields, kNoNode, hash);
    const NodeId id = root_;
    notify([id](TaskTreeObserver& o) { o.nodeAdded(id); });
    return id;
}

NodeId TaskTree::addChild(NodeId parent, std::string key, std::string text, int image) {
    return addChildFrom(parent, key, text, image);
}

NodeId TaskTree::addChildFrom(NodeId parent, std::string& key, std::string& text, int image) {
    // Taken over only when the node is added.
    TaskNode fields;
    // Swapping instead of moving lets the strings be swapped back on refusal, leaving the caller's
    // key and text as they were.
    fields.key.swap(key);
    fields.text.swap(text);
    fields.image = image;
    const NodeId id = addChildFrom(parent, fields);
    if (id == kNoNode) {
        key.swap(fields.key);
        text.swap(fields.text);
    }
    return id;
}

NodeId TaskTree::addChildFrom(NodeId parent, TaskNode& fields) {
    if (!contains(parent) || nodes_[parent].isPage() || fields.key.empty())
        return kNoNode;
    // One hash for the look-up and the insertion.
    const std::uint32_t hash = hashKey(fields.key);
    const std::size_t slot = findSlot(fields.key, hash);
    // findSlot skips tombstones, so a slot holding an id here is a live node with this key.
    if (slot != SIZE_MAX && keySlots_[slot].id != kNoNode)
        return kNoNode;
    // The new node goes last, so its row is the old child count.
    const int row = static_cast<int>(nodes_[parent].children.size());
    notify([parent, row](TaskTreeObserver& o) { o.nodeAboutToBeAdded(parent, row); });
    const NodeId id = allocate(fields, parent, hash);
    nodes_[parent].children.push_back(id);
    notify([id](TaskTreeObserver& o) { o.nodeAdded(id); });
    return id;
}

bool TaskTree::move(NodeId node, NodeId newParent) {
    if (!contains(node) || !contains(newParent) || node == root_)
        return false;
    if (nodes_[newParent].isPage() || isInSubtree(newParent, node))
        return false;
    const NodeId oldParent = nodes_[node].parent;
    // A live node other than the root always has a parent, because addChildFrom refuses an unknown
    // parent.
    auto& oldSiblings = nodes_[oldParent].children;
    // Already the last child there: nothing moves, and a view must not be told
    // of a move onto itself.
    if (oldParent == newParent && oldSiblings.back() == node)
        return true;
    // The row the node will stand before, counted before it leaves its place.
    const int newRow = static_cast<int>(nodes_[newParent].children.size());
    notify([=](TaskTreeObserver& o) { o.nodeAboutToBeMoved(node, newParent, newRow); });
    oldSiblings.erase(std::find(oldSiblings.begin(), oldSiblings.end(), node));
    nodes_[newParent].children.push_back(node);
    nodes_[node].parent = newParent;
    notify([node](TaskTreeObserver& o) { o.nodeMoved(node); });
    return true;
}

void TaskTree::eraseSubtree(NodeId id) {
    // An explicit stack avoids recursion on deep trees. The visiting order does not matter here.
    std::vector<NodeId> stack{id};
    while (!stack.empty()) {
        const NodeId n = stack.back();
        stack.pop_back();
        TaskNode& node = nodes_[n];
        stack.insert(stack.end(), node.children.begin(), node.children.end());
        eraseKey(n);
        alive_[n] = false;
        --count_;
        // This also clears the children vector, whose ids were pushed on the stack above.
        node = TaskNode{};  // give the texts' memory back; the id stays unused
    }
}

void TaskTree::remove(NodeId node) {
    if (!contains(node))
        return;
    const NodeId parent = nodes_[node].parent;
    // The row is taken before the node leaves its siblings and is reported in nodeRemoved once the
    // subtree is gone.
    const int row = rowOf(node);
    notify([node](TaskTreeObserver& o) { o.nodeAboutToBeRemoved(node); });
    if (parent != kNoNode) {
        auto& siblings = nodes_[parent].children;
        // The root has no parent and so has no sibling list to leave.
        siblings.erase(siblings.begin() + row);
    }
    eraseSubtree(node);
    if (node == root_)
        root_ = kNoNode;
    notify([parent, row](TaskTreeObserver& o) { o.nodeRemoved(parent, row); });
}

void TaskTree::clear() {
    notify([](TaskTreeObserver& o) { o.treeAboutToBeReset(); });
    // After clear, ids restart at 0.
    nodes_.clear();
    alive_.clear();
    keySlots_.clear();
    keySlotsUsed_ = 0;
    root_ = kNoNode;
    count_ = 0;
    notify([](TaskTreeObserver& o) { o.treeReset(); });
}

void TaskTree::reserve(std::size_t n) {
    nodes_.reserve(n);
    alive_.reserve(n);
    // The table is rebuilt only when n keys would fill more than half of it; for n = 1000 it gets
    // 2048 slots.
    if (n * 2 > keySlots_.size())
        rehashKeys(n);
}

// A dead id or an unchanged value sends no notification. The value is compared before it is moved
// in.
#define TARVELO_SETTER(NAME, FIELD, TYPE, KIND)                                          \
    void TaskTree::NAME(NodeId id, TYPE value) {                                         \
        if (!contains(id) || nodes_[id].FIELD == value)                                  \
            return;                                                                      \
        notify([id](TaskTreeObserver& o) { o.nodeAboutToChange(id, TaskField::KIND); }); \
        nodes_[id].FIELD = std::move(value);                                             \
        notify([id](TaskTreeObserver& o) { o.nodeChanged(id); });                        \
    }

TARVELO_SETTER(setText, text, std::string, Text)
TARVELO_SETTER(setTag, tag, std::string, Tag)
TARVELO_SETTER(setImage, image, int, Image)
TARVELO_SETTER(setSelectedImage, selectedImage, std::optional<int>, SelectedImage)
TARVELO_SETTER(setExpandedImage, expandedImage, std::optional<int>, ExpandedImage)
TARVELO_SETTER(setChecked, checked, bool, Checked)
TARVELO_SETTER(setExpanded, expanded, bool, Expanded)

#undef TARVELO_SETTER

void TaskTree::tildarRama(NodeId id, bool checked, int pageImage) {
    if (!contains(id))
        return;
    // Depth first, each node before its children, children first to last.
    std::vector<NodeId> stack{id};
    while (!stack.empty()) {
        const NodeId n = stack.back();
        stack.pop_back();
        setChecked(n, checked);
        // Only pages take pageImage; folders keep their image.
        if (nodes_[n].isPage())
            setImage(n, pageImage);
        const auto& ch = nodes_[n].children;
        // Children are pushed in reverse so the first child is popped first.
        stack.insert(stack.end(), ch.rbegin(), ch.rend());
    }
}

void TaskTree::resetOpenedMarks() {
    for (NodeId id = 0; id < alive_.size(); ++id)
        if (alive_[id] && nodes_[id].image == IMG_PAGINA_MARCADA && !nodes_[id].checked)
            setImage(id, IMG_PAGINA);
}

bool TaskTree::ordenarHijos(NodeId id) {
    if (!contains(id) || nodes_[id].children.empty())
        return false;
    auto& children = nodes_[id].children;
    struct Entry {
        bool page;
        std::string key;
        NodeId id;
    };
    std::vector<Entry> entries;
    entries.reserve(children.size());
    const SortKeyMaker& maker = SortKeyMaker::forUserLocale();
    for (NodeId c : children) {
        // Folders first ("C" keys); everything else counts with the pages.
        entries.push_back({nodes_[c].key[0] != 'C', maker.keyFor(nodes_[c].text), c});
    }
    // The sort is stable, so children with equal names keep their relative order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.page != b.page)
            return !a.page;
        return a.key < b.key;
    });
    std::vector<NodeId> sorted;
    sorted.reserve(entries.size());
    for (const auto& e : entries)
        sorted.push_back(e.id);
    // An order that is already right returns true without any notification.
    if (sorted == children)
        return true;
    notify([id](TaskTreeObserver& o) { o.childrenAboutToBeReordered(id); });
    // The old order is passed on so observers can map their old rows to the new ones.
    std::vector<NodeId> oldOrder = std::move(children);
    nodes_[id].children = std::move(sorted);
    notify([&](TaskTreeObserver& o) { o.childrenReordered(id, oldOrder); });
    return true;
}

bool TaskTree::setChildOrder(NodeId parent, const std::vector<NodeId>& order) {
    if (!contains(parent))
        return false;
    auto& children = nodes_[parent].children;
    // An identical order returns true with no notification.
    if (order == children)
        return true;
    if (order.size() != children.size())
        return false;
    // Sorted copies: a folder may hold many thousands of entries.
    std::vector<NodeId> a = order, b = children;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    // Comparing sorted copies checks that both hold the same ids. For example, order {3,3} against
    // children {3,5} is refused.
    if (a != b)
        return false;
    notify([parent](TaskTreeObserver& o) { o.childrenAboutToBeReordered(parent); });
    // The new order is copied in, and the previous vector comes back for the observers.
    std::vector<NodeId> oldOrder = std::exchange(children, order);
    notify([&](TaskTreeObserver& o) { o.childrenReordered(parent, oldOrder); });
    return true;
}

std::string hexKey(char kind, int n) {
    char buf[16];
    // The buffer holds the kind letter, up to eight hex digits and the terminator.
    std::snprintf(buf, sizeof buf, "%c%X", kind, static_cast<unsigned>(n));
    return buf;
}

std::optional<std::string> TaskTree::newKey(char kind) const {
    // Keys start at 2, and each candidate costs one key-table look-up.
    for (int n = 2; n <= 0x7FFF; ++n) {
        std::string key = hexKey(kind, n);
        if (find(key) == kNoNode)
            return key;
    }
    return std::nullopt;
}

namespace {
// The rest of a key as a 16-bit hexadecimal number, as the importers' signed
// 16-bit counters read it; nothing when it is none.
std::optional<int> keyNumber(std::string_view rest) {
    // More than four hex digits cannot fit in 16 bits.
    if (rest.empty() || rest.size() > 4)
        return std::nullopt;
    int v = 0;
    for (char c : rest) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            return std::nullopt;
        v = v * 16 + d;
    }
    // 8000..FFFF are negative as 16-bit signed numbers and never raise a maximum.
    if (v > 0x7FFF)
        return std::nullopt;
    return v;
}
}  // namespace

KeyMaxima TaskTree::keyMaxima() const {
    KeyMaxima m;
    for (NodeId id = 0; id < alive_.size(); ++id) {
        if (!alive_[id] || id == root_)
            continue;
        const std::string& key = nodes_[id].key;
        const auto n = keyNumber(std::string_view(key).substr(1));
        if (!n)
            continue;
        // "C1F" raises folders to 31, and "PA" raises pages to 10. Both start at 1, so neither
        // maximum is ever below 1.
        int& max = key[0] == 'C' ? m.folders : m.pages;
        max = std::max(max, *n);
    }
    return m;
}

void TaskTree::addObserver(TaskTreeObserver* observer) {
    // Null and repeated registrations are ignored, so each observer hears each change once.
    if (observer && std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void TaskTree::removeObserver(TaskTreeObserver* observer) {
    // Removing an observer that was never added does nothing.
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

}  // namespace tarvelo
