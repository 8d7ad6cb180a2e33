// tarvelo-cli dump: the task tree, as an indented outline or as JSON.

#include <ostream>

#include "app/cli/CliTree.h"
#include "tree/Tag.h"

namespace tarvelo::cli {
namespace {

// An empty optional becomes the JSON literal null, and a set one becomes its decimal digits, so
// the image fields are always valid JSON numbers or null.
std::string optionalNumber(const std::optional<int>& v) {
    return v ? std::to_string(*v) : "null";
}

// Writes one JSON object per node in collection order, not tree order, so a child can come before
// its parent. Each node names its parent by key, and the root's parent is null.
void dumpJson(std::ostream& out, const TaskTree& tree) {
    out << "[";
    bool first = true;
    tree.forEachInCollectionOrder([&](NodeId id) {
        const TaskNode& n = tree.node(id);
        // The leading separator depends on first: every object but the first is preceded by ",\n",
        // so no comma ever trails the last one.
        out << (first ? "\n" : ",\n") << "  {\"key\": " << jsonString(n.key) << ", \"parent\": "
            << (n.parent == kNoNode ? "null" : jsonString(tree.node(n.parent).key))
            << ", \"text\": " << jsonString(n.text) << ", \"image\": " << n.image
            << ", \"selectedImage\": " << optionalNumber(n.selectedImage)
            << ", \"expandedImage\": " << optionalNumber(n.expandedImage)
            << ", \"checked\": " << (n.checked ? "true" : "false")
            << ", \"expanded\": " << (n.expanded ? "true" : "false")
            << ", \"tag\": " << jsonString(n.tag) << "}";
        first = false;
    });
    // A tree that visits no node prints "[]" on one line; otherwise the bracket closes on its own
    // line.
    out << (first ? "]\n" : "\n]\n");
}

// One line per node: key, check mark, name, and a page's address. Line
// breaks in names are shown as escapes so that each node stays on its line.
void dumpOutline(std::ostream& out, const TaskTree& tree) {
    // A depth-first pre-order walk with an explicit stack, starting at the root at depth 0. Each
    // depth level indents the line by two spaces.
    std::vector<std::pair<NodeId, int>> stack{{tree.root(), 0}};
    while (!stack.empty()) {
        const auto [id, depth] = stack.back();
        stack.pop_back();
        const TaskNode& n = tree.node(id);
        std::string name = jsonString(n.text);
        out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << n.key << " "
            << (n.checked ? "[x] " : "[ ] ") << name;
        if (n.isPage())
            out << " <" << tag::address(n.tag) << ">";
        out << "\n";
        // Children are pushed in reverse so that the first child is popped next and printed first.
        // For children A, B, C the push order is C, B, A, and the output order is A, B, C.
        for (auto it = n.children.rbegin(); it != n.children.rend(); ++it)
            stack.emplace_back(*it, depth + 1);
    }
}

}  // namespace

// Only --json is accepted, and any other argument is a usage error. The tree is loaded read-only,
// and a failed load ends with kExitFailure before anything is printed.
int cmdDump(const CliContext& ctx, const std::vector<std::string>& args) {
    bool json = false;
    for (const auto& a : args) {
        if (a == "--json")
            json = true;
        else
            throw UsageError{"unknown argument '" + a + "'"};
    }
    TaskTree tree;
    if (!loadTreeReadOnly(ctx, "dump", tree))
        return kExitFailure;
    if (json)
        dumpJson(ctx.out, tree);
    else
        dumpOutline(ctx.out, tree);
    return kExitOk;
}

}  // namespace tarvelo::cli
