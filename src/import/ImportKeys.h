#pragma once

#include <optional>
#include <string>

#include "tree/TaskTree.h"

// The two counters of an import: the next folder and page numbers, starting
// above the highest numbers in use. Counters are 16-bit, as in the stored
// keys: past 0x7FFF there is no number left, and the import stops instead of
// wrapping round onto keys in use.
namespace tarvelo {

class ImportKeys {
  public:
    static constexpr int kLastNumber = 0x7FFF;

    explicit ImportKeys(const TaskTree& tree);

    // The next free key of the kind, raising the counter past it. A number
    // whose key is taken anyway (a key the highest-number scan could not read)
    // is passed over. Nothing when the counter is spent.
    std::optional<std::string> nextFolder() { return next('C', folder_); }
    std::optional<std::string> nextPage() { return next('P', page_); }

  private:
    std::optional<std::string> next(char kind, int& counter);

    const TaskTree& tree_;
    int folder_;
    int page_;
};

}  // namespace tarvelo
