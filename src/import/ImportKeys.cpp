/*
 * Hands out keys for imported folders and pages, counting on past the tree's highest numbers and
 * skipping any key the tree already holds.
 */
#include "import/ImportKeys.h"

namespace tarvelo {

ImportKeys::ImportKeys(const TaskTree& tree) : tree_(tree) {
    const KeyMaxima max = tree.keyMaxima();
    folder_ = max.folders + 1;
    page_ = max.pages + 1;
}

// The counter advances past every number tried, so a taken key is never tried again; no key once
// the counter passes kLastNumber.
std::optional<std::string> ImportKeys::next(char kind, int& counter) {
    while (counter <= kLastNumber) {
        std::string key = hexKey(kind, counter++);
        if (tree_.find(key) == kNoNode)
            return key;
    }
    return std::nullopt;
}

}  // namespace tarvelo
