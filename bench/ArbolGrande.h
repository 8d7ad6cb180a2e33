#pragma once

// The generated trees the benchmarks share.

#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "tree/TaskTree.h"

namespace tarvelo::bench {

// The fastest repetition beside the median: on a machine shared with other
// work it is the closer estimate of the cost itself.
double fastest(const std::vector<double>& v);

// n words of a fixed list of names, drawn with rng, joined by spaces.
std::string words(std::mt19937& rng, int n);

// A tree of n entries, one in ten a folder, pages with full data strings.
// Folders nest a few levels deep; every entry goes into a random folder.
// The same n gives the same tree.
TaskTree makeTree(std::size_t n);

}  // namespace tarvelo::bench
