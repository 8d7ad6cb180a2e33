#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The task tree: folders ("C" keys, root "CR") and pages ("P" keys), each with
// a name, images, a check mark, an expanded state and the data string Tag.
// It is the one model of the tree; the windows show it through a Qt model that
// listens to TaskTreeObserver.
namespace tarvelo {

// Image indexes of the shared image list.
enum Imagen : int {
    IMG_RAIZ = 1,
    IMG_CARPETA = 2,
    IMG_CARPETA_ABIERTA = 3,
    IMG_PAGINA = 4,
    IMG_PAGINA_MARCADA = 5,
};

inline constexpr std::string_view kClaveRaiz = "CR";

using NodeId = std::uint32_t;
inline constexpr NodeId kNoNode = 0xFFFFFFFFu;

struct TaskNode {
    std::string key;
    std::string text;
    std::string tag;  // six fields joined by "|"; empty for the root
    int image = 0;
    std::optional<int> selectedImage;
    std::optional<int> expandedImage;
    bool checked = false;
    bool expanded = false;
    NodeId parent = kNoNode;
    std::vector<NodeId> children;

    bool isFolder() const { return !key.empty() && key[0] == 'C'; }
    bool isPage() const { return !key.empty() && key[0] == 'P'; }
};

// The fields of a node that its setters change.
enum class TaskField { Text, Tag, Image, SelectedImage, ExpandedImage, Checked, Expanded };

// Told about every change, so a view can follow. "About to" calls come before
// the tree changes, the others after.
class TaskTreeObserver {
  public:
    virtual ~TaskTreeObserver() = default;
    // Before a setter changes one field of node; nodeChanged follows. Only
    // an observer that needs the old value (the undo history) listens.
    virtual void nodeAboutToChange(NodeId /*node*/, TaskField /*field*/) {}
    virtual void nodeAboutToBeAdded(NodeId parent, int row) = 0;
    virtual void nodeAdded(NodeId node) = 0;
    virtual void nodeAboutToBeRemoved(NodeId node) = 0;
    virtual void nodeRemoved(NodeId parent, int row) = 0;
    virtual void nodeAboutToBeMoved(NodeId node, NodeId newParent, int newRow) = 0;
    virtual void nodeMoved(NodeId node) = 0;
    virtual void childrenAboutToBeReordered(NodeId parent) = 0;
    virtual void childrenReordered(NodeId parent, const std::vector<NodeId>& oldOrder) = 0;
    virtual void nodeChanged(NodeId node) = 0;
    virtual void treeAboutToBeReset() = 0;
    virtual void treeReset() = 0;
};

// Highest numbers of the keys in use, for the importers' counters.
struct KeyMaxima {
    int folders = 1;
    int pages = 1;
};

class TaskTree {
  public:
    TaskTree();

    // --- reading -----------------------------------------------------------
    NodeId root() const { return root_; }  // kNoNode when the tree is empty
    bool empty() const { return root_ == kNoNode; }
    std::size_t size() const { return count_; }
    bool contains(NodeId id) const;
    NodeId find(std::string_view key) const;  // kNoNode when absent
    const TaskNode& node(NodeId id) const { return nodes_[id]; }
    int rowOf(NodeId id) const;  // position among its parent's children; 0 for the root
    // True when candidate is node itself or lies below it.
    bool isInSubtree(NodeId candidate, NodeId node) const;
    // Every live node in collection order: the order in which nodes were added.
    void forEachInCollectionOrder(const std::function<void(NodeId)>& visit) const;
    std::vector<NodeId> collectionOrder() const;

    // --- changing ----------------------------------------------------------
    // Adds the root; fails (kNoNode) when there is one already.
    NodeId addRoot(std::string key, std::string text, int image);
    // Adds a node as the last child of parent. kNoNode when the key is
    // taken, the parent is unknown or is a page.
    NodeId addChild(NodeId parent, std::string key, std::string text, int image);
    // addChild for a caller that still needs key and text when the node is
    // refused: they are moved into the tree only when the node is added.
    NodeId addChildFrom(NodeId parent, std::string& key, std::string& text, int image);
    // addChildFrom with every field at once, for a loader: key, name, data
    // string, images, check mark and expanded state come from fields (its
    // parent and children are not looked at), and are moved into the tree
    // only when the node is added.
    NodeId addChildFrom(NodeId parent, TaskNode& fields);
    // Moves node with everything below it to be the last child of newParent.
    // Refused (false) for the root, a page as parent, and a move into the node
    // itself or below it.
    bool move(NodeId node, NodeId newParent);
    // Removes node with everything below it; removing the root empties the tree.
    void remove(NodeId node);
    void clear();
    // Room for this many nodes, so that a load does not grow the tables step by step.
    void reserve(std::size_t nodes);

    void setText(NodeId id, std::string text);
    void setTag(NodeId id, std::string tag);
    void setImage(NodeId id, int image);
    void setSelectedImage(NodeId id, std::optional<int> image);
    void setExpandedImage(NodeId id, std::optional<int> image);
    void setChecked(NodeId id, bool checked);
    void setExpanded(NodeId id, bool expanded);

    // TildarRama: check state on node and everything below it; image on the pages.
    void tildarRama(NodeId id, bool checked, int pageImage);
    // Before a save: an opened page that is not checked goes back to image 4.
    void resetOpenedMarks();
    // OrdenarHijos: folders first, each group alphabetical (case-insensitive,
    // accents beside their base letters, in the user's locale). Returns false
    // when the node has no children (nothing was done).
    bool ordenarHijos(NodeId id);
    // Puts the children of parent in the given order, which must hold each
    // of them once (false, nothing done, otherwise).
    bool setChildOrder(NodeId parent, const std::vector<NodeId>& order);

    // --- keys ----------------------------------------------------------------
    // The first free key kind + hex(n), n = 2, 3, ... 0x7FFF. Nothing when all
    // 32 766 keys of the kind are taken.
    std::optional<std::string> newKey(char kind) const;
    // Highest key numbers in use, the root skipped; keys whose rest is no
    // 16-bit hexadecimal number are skipped. "C" keys count as folders,
    // every other key as pages.
    KeyMaxima keyMaxima() const;

    void addObserver(TaskTreeObserver* observer);
    void removeObserver(TaskTreeObserver* observer);

  private:
    NodeId allocate(TaskNode& fields, NodeId parent, std::uint32_t hash);
    void eraseSubtree(NodeId id);
    template <typename F>
    void notify(F&& f) {
        for (auto* o : observers_)
            f(*o);
    }

    std::vector<TaskNode> nodes_;  // indexed by NodeId; ids are never reused
    std::vector<bool> alive_;
    // The key index: open addressing over node ids, the keys themselves read
    // from the nodes, so that no key is stored twice.
    struct KeySlot {
        std::uint32_t hash;
        NodeId id;  // kNoNode: never used; kKeyGone: its node was removed
    };
    static constexpr NodeId kKeyGone = 0xFFFFFFFEu;
    std::vector<KeySlot> keySlots_;  // a power of two long
    std::size_t keySlotsUsed_ = 0;   // live and removed entries
    std::size_t findSlot(std::string_view key, std::uint32_t hash) const;
    void insertKey(NodeId id, std::uint32_t hash);
    void eraseKey(NodeId id);
    void rehashKeys(std::size_t live);
    std::vector<TaskTreeObserver*> observers_;
    NodeId root_ = kNoNode;
    std::size_t count_ = 0;
};

// Formats n as upper-case hexadecimal without leading zeros ("P" + hex(10) = "PA").
std::string hexKey(char kind, int n);

}  // namespace tarvelo
