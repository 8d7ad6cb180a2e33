/*
 * Collects a process and all its descendants by reading /proc once: each numeric entry's stat line
 * gives its parent, building a parent-to-children map. A stack walk from the root then gathers
 * every pid reachable through that map.
 */
#include "platform/ProcessTree.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarvelo::platform {

// Every process below root in the process tree, root included.
std::unordered_set<std::uint32_t> processTree(std::uint32_t root) {
    std::unordered_multimap<std::uint32_t, std::uint32_t> children;
    std::error_code ec;
    // An unreadable /proc sets ec, leaves the map empty, and the result is just {root}.
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        // Only all-digit entries are processes; names such as "self" are skipped.
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        // "pid (comm) state ppid ...": the name may hold spaces and parentheses.
        auto close = stat.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        char state = 0;
        unsigned long ppid = 0;
        // After the name come the state character and the parent pid; a line that does not parse
        // adds no edge.
        if (std::sscanf(stat.c_str() + close + 1, " %c %lu", &state, &ppid) == 2) {
            children.emplace(static_cast<std::uint32_t>(ppid),
                             static_cast<std::uint32_t>(std::stoul(name)));
        }
    }
    // The root is in the result even when /proc lists no such process.
    std::unordered_set<std::uint32_t> tree{root};
    std::vector<std::uint32_t> todo{root};
    while (!todo.empty()) {
        auto pid = todo.back();
        todo.pop_back();
        auto [first, last] = children.equal_range(pid);
        for (auto it = first; it != last; ++it) {
            // Only newly inserted pids are pushed, so no pid is expanded twice: root 100 with
            // children 101 and 102, and 101 with child 103, gives {100, 101, 102, 103}.
            if (tree.insert(it->second).second) {
                todo.push_back(it->second);
            }
        }
    }
    return tree;
}

}  // namespace tarvelo::platform
