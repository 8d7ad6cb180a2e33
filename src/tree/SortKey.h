#pragma once

#include <string>
#include <string_view>

// Sort keys for names, compared as plain byte strings: alphabetical, letter
// case ignored, accented letters beside their base letters. Keys are made
// once per name so that a sort compares bytes instead of collating each pair.
namespace tarvelo {

class SortKeyMaker {
  public:
    // The collation of the user's locale (LC_ALL, LC_COLLATE, LANG) when it
    // is a real UTF-8 locale; the built-in order under C, POSIX or C.UTF-8,
    // or when the locale is not installed. Decided once per process.
    static const SortKeyMaker& forUserLocale();
    // The built-in order: base letters (case folded, Latin diacritics
    // removed) first, then the accents, then lower before upper case.
    static const SortKeyMaker& builtIn();

    // A maker for a named locale; the built-in order when it cannot be used.
    explicit SortKeyMaker(const std::string& localeName);
    ~SortKeyMaker();
    SortKeyMaker(const SortKeyMaker&) = delete;
    SortKeyMaker& operator=(const SortKeyMaker&) = delete;

    std::string keyFor(std::string_view utf8) const;
    std::string keyFor(const std::string& utf8) const;  // no copy for the locale's collation
    bool usesLocale() const { return locale_ != nullptr; }

  private:
    void* locale_ = nullptr;  // locale_t of the collation; null for the built-in order
};

// The built-in key on its own.
std::string builtInSortKey(std::string_view utf8);

}  // namespace tarvelo
