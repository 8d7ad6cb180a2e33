#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tree/TaskTree.h"

// A branch of the task tree held apart from it, to be put back exactly: the
// same keys, names, data strings, images, check marks and expanded states, in
// the same order. The undo history keeps deleted entries this way, and a
// restore brings a whole tree in.
namespace tarvelo {

struct Rama {
    static constexpr std::uint32_t kSinPadre = 0xFFFFFFFFu;
    struct Nodo {
        TaskNode campos;      // its parent and children are not used
        std::uint32_t padre;  // the index of its parent here; kSinPadre for the first
    };
    // Each parent before its children, the children of one parent in their order.
    std::vector<Nodo> nodos;

    // About the memory the branch takes, for the history's bound.
    std::size_t bytes() const;
};

// The node top with everything below it.
Rama copiarRama(const TaskTree& tree, NodeId top);

// Puts the branch back as the child of parent at row (the last when row is
// out of range), or as the root when parent is kNoNode and the tree is empty.
// The fields are moved out of the branch. The id of its first node; kNoNode
// when it cannot go there (its key is taken, the parent is gone or a page).
// An entry below it whose key was taken meanwhile is left out, with what is
// below it.
NodeId ponerRama(TaskTree& tree, Rama&& rama, NodeId parent, int row);

// Moves node to be the child of parent at row (the last when row is out of range).
bool moverA(TaskTree& tree, NodeId node, NodeId parent, int row);

}  // namespace tarvelo
