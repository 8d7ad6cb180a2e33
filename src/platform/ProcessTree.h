#pragma once

#include <cstdint>
#include <unordered_set>

namespace tarvelo::platform {

// Every process below root in the process tree, root included ("the windows
// of a process" are those of the process and of its descendants).
std::unordered_set<std::uint32_t> processTree(std::uint32_t root);

}  // namespace tarvelo::platform
