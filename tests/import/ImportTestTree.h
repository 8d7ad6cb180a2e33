#pragma once

#include <string>

#include "tree/TaskTree.h"

namespace tarvelo::test {

// The root "CR" alone, as a fresh data directory holds.
inline void addRootFolder(TaskTree& tree) {
    tree.addRoot("CR", "Tareas", IMG_RAIZ);
}

// A subtree as readable text, one node to a line, indented by depth:
// KEY "text" tag. With keys false the keys are left out, to compare shapes.
inline void describeInto(const TaskTree& tree, NodeId id, int depth, bool keys, std::string& out) {
    const TaskNode& n = tree.node(id);
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ');
    if (keys)
        out += n.key + " ";
    out += "\"" + n.text + "\" " + n.tag + "\n";
    for (NodeId c : n.children)
        describeInto(tree, c, depth + 1, keys, out);
}

inline std::string describe(const TaskTree& tree, NodeId id, bool keys = true) {
    std::string out;
    describeInto(tree, id, 0, keys, out);
    return out;
}

}  // namespace tarvelo::test
