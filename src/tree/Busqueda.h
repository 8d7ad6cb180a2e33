#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "tree/TaskTree.h"

// The search of the task tree: which nodes hold a text, and the rows the
// search window lists for them.
namespace tarvelo {

// A search text prepared once for many comparisons: letter case is ignored
// for every letter, and the empty text occurs everywhere.
class NoCaseMatcher {
  public:
    explicit NoCaseMatcher(std::string_view needle);
    bool foundIn(std::string_view haystack) const;

  private:
    // The needle's longest run of ASCII characters, found fast with a
    // Horspool scan before the slower full comparison is tried.
    std::size_t anchorAt(std::string_view haystack, std::size_t from) const;
    bool matchesAround(std::string_view haystack, std::size_t anchorPos) const;
    bool slowFoundIn(std::string_view haystack) const;

    std::string folded_;           // the needle in lower case
    std::string anchor_;           // its longest ASCII run
    std::size_t charsBefore_ = 0;  // characters of the needle before and after the run
    std::size_t charsAfter_ = 0;
    bool ascii_ = true;  // the folded needle is all ASCII
    bool anchorHasKOrI_ = false;
    std::size_t probeAt_ = 0;  // the anchor's character that the scan looks for
    char probeLower_ = 0;
    char probeUpper_ = 0;
};

// Every node, the root included, whose name or whole data string (all fields
// and the "|" between them) holds text, in collection order.
std::vector<NodeId> buscarNodos(const TaskTree& tree, std::string_view text);

// One row of the page list or the search list: the name, the first five
// fields of the data string and, for pages, the name of the window state.
struct FilaDetalle {
    std::string key;
    bool folder = false;
    std::array<std::string, 7> columns;
};

// estados: the names of the states "0", "1" and "2" (fields 0 to 2 of message
// 102). Missing fields leave columns empty; a state that is no such digit
// leaves column 7 empty, and so does a folder.
FilaDetalle filaDetalle(const TaskTree& tree, NodeId id, const std::vector<std::string>& estados);

}  // namespace tarvelo
