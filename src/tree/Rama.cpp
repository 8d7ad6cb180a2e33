/*
 * Copies a task-tree branch into a flat vector of detached nodes and rebuilds it later. copiarRama
 * walks the branch depth first, so each node's parent index is smaller than its own. ponerRama
 * relies on that order to add each node under the id its parent received. New children are
 * appended and then moved to the wanted row by rewriting the parent's child order.
 */
#include "tree/Rama.h"

#include <algorithm>
#include <utility>

namespace tarvelo {

namespace {

std::size_t textBytes(const std::string& s) {
    // Short texts live inside the string itself.
    return s.capacity() > 15 ? s.capacity() : 0;
}

// Puts the last child of parent at row.
void ponerEnFila(TaskTree& tree, NodeId parent, int row) {
    std::vector<NodeId> order = tree.node(parent).children;
    // Row -1, a row past the old children or the last row itself leaves the appended child in
    // place; with a, b, c and row 1, the order becomes a, c, b.
    if (row < 0 || row >= static_cast<int>(order.size()) - 1)
        return;
    const NodeId last = order.back();
    order.pop_back();
    order.insert(order.begin() + row, last);
    tree.setChildOrder(parent, order);
}

}  // namespace

std::size_t Rama::bytes() const {
    std::size_t total = sizeof(Rama) + nodos.capacity() * sizeof(Nodo);
    for (const Nodo& n : nodos)
        total += textBytes(n.campos.key) + textBytes(n.campos.text) + textBytes(n.campos.tag);
    return total;
}

Rama copiarRama(const TaskTree& tree, NodeId top) {
    Rama rama;
    if (!tree.contains(top))
        return rama;
    // Depth first, each node before its children, the children in order.
    std::vector<std::pair<NodeId, std::uint32_t>> stack{{top, Rama::kSinPadre}};
    while (!stack.empty()) {
        // Children are pushed in reverse, so the first child is popped next.
        const auto [id, padre] = stack.back();
        stack.pop_back();
        const TaskNode& n = tree.node(id);
        const auto index = static_cast<std::uint32_t>(rama.nodos.size());
        // The parent link is kept as the index padre, and children are rebuilt from later entries,
        // so the copy's own links stay empty.
        rama.nodos.push_back({TaskNode{n.key,
                                       n.text,
                                       n.tag,
                                       n.image,
                                       n.selectedImage,
                                       n.expandedImage,
                                       n.checked,
                                       n.expanded,
                                       kNoNode,
                                       {}},
                              padre});
        for (auto it = n.children.rbegin(); it != n.children.rend(); ++it)
            stack.emplace_back(*it, index);
    }
    return rama;
}

NodeId ponerRama(TaskTree& tree, Rama&& rama, NodeId parent, int row) {
    if (rama.nodos.empty())
        return kNoNode;
    std::vector<NodeId> ids(rama.nodos.size(), kNoNode);
    TaskNode& first = rama.nodos.front().campos;
    if (parent == kNoNode) {
        // A root goes only into an empty tree; addRoot takes key, text and image, so the other
        // fields are set one by one after it.
        if (!tree.empty())
            return kNoNode;
        ids[0] = tree.addRoot(first.key, first.text, first.image);
        if (ids[0] == kNoNode)
            return kNoNode;
        tree.setTag(ids[0], std::move(first.tag));
        tree.setSelectedImage(ids[0], first.selectedImage);
        tree.setExpandedImage(ids[0], first.expandedImage);
        tree.setChecked(ids[0], first.checked);
        tree.setExpanded(ids[0], first.expanded);
    } else {
        ids[0] = tree.addChildFrom(parent, first);
        if (ids[0] == kNoNode)
            return kNoNode;
        ponerEnFila(tree, parent, row);
    }
    if (rama.nodos.size() > 1024)
        tree.reserve(tree.size() + rama.nodos.size());
    for (std::size_t i = 1; i < rama.nodos.size(); ++i) {
        const std::uint32_t padre = rama.nodos[i].padre;
        // A node whose parent index is not earlier, or whose parent was not added, is skipped, so
        // its whole subtree is dropped.
        if (padre < i && ids[padre] != kNoNode)
            ids[i] = tree.addChildFrom(ids[padre], rama.nodos[i].campos);
    }
    return ids[0];
}

bool moverA(TaskTree& tree, NodeId node, NodeId parent, int row) {
    if (!tree.move(node, parent))
        return false;
    ponerEnFila(tree, parent, row);
    return true;
}

}  // namespace tarvelo
