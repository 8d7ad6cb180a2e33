#include "tree/Busqueda.h"

#include <cstring>

#include "common/Text.h"
#include "tree/Tag.h"

namespace tarvelo {
namespace {

constexpr unsigned char lowerAscii(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c;
}

bool isAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

}  // namespace

// The only letters beyond ASCII whose lower case is ASCII: the dotted capital
// I (to "i") and the Kelvin sign (to "k").
bool holdsLettersFoldingToAscii(std::string_view s) {
    const char* p = s.data();
    const char* end = p + s.size();
    while (
        (p = static_cast<const char*>(std::memchr(p, '\xC4', static_cast<std::size_t>(end - p))))) {
        if (++p < end && *p == '\xB0')
            return true;
    }
    p = s.data();
    while (
        (p = static_cast<const char*>(std::memchr(p, '\xE2', static_cast<std::size_t>(end - p))))) {
        if (end - p >= 3 && p[1] == '\x84' && p[2] == '\xAA')
            return true;
        ++p;
    }
    return false;
}

NoCaseMatcher::NoCaseMatcher(std::string_view needle) : folded_(text::foldCase(needle)) {
    ascii_ = isAscii(folded_);
    std::size_t anchorStart = 0;
    for (std::size_t i = 0; i < folded_.size();) {
        std::size_t j = i;
        while (j < folded_.size() && static_cast<unsigned char>(folded_[j]) < 0x80)
            ++j;
        if (j - i > anchor_.size()) {
            anchor_ = folded_.substr(i, j - i);
            anchorStart = i;
        }
        i = j + 1;
    }
    anchorHasKOrI_ = anchor_.find_first_of("ki") != std::string::npos;
    charsBefore_ = text::charCount(std::string_view(folded_).substr(0, anchorStart));
    charsAfter_ = text::charCount(std::string_view(folded_).substr(anchorStart + anchor_.size()));
    // The scan looks for the anchor's rarest character (by how often letters
    // occur in Latin-script text; any other character counts as rare) in
    // both cases with memchr, and checks the rest of the anchor there.
    static constexpr std::string_view kCommonFirst = " eaostnirlducmpgbhfvyqwkzjx";
    std::size_t best = 0;
    for (std::size_t i = 0; i < anchor_.size(); ++i) {
        auto rank = [&](char c) {
            const std::size_t r = kCommonFirst.find(c);
            return r == std::string_view::npos ? kCommonFirst.size() : r;
        };
        if (rank(anchor_[i]) > rank(anchor_[best]))
            best = i;
    }
    probeAt_ = best;
    probeLower_ = anchor_.empty() ? '\0' : anchor_[best];
    probeUpper_ = (probeLower_ >= 'a' && probeLower_ <= 'z') ? static_cast<char>(probeLower_ - 32)
                                                             : probeLower_;
}

std::size_t NoCaseMatcher::anchorAt(std::string_view hay, std::size_t from) const {
    const std::size_t n = anchor_.size();
    if (hay.size() < n || from > hay.size() - n)
        return std::string_view::npos;
    // The probe character of a match starting at p stands at p + probeAt_.
    const char* const base = hay.data();
    const char* p = base + from + probeAt_;
    const char* const end = base + (hay.size() - n) + probeAt_ + 1;
    auto next = [&](const char* at, char c) {
        return static_cast<const char*>(std::memchr(at, c, static_cast<std::size_t>(end - at)));
    };
    const char* lower = next(p, probeLower_);
    const char* upper = probeUpper_ != probeLower_ ? next(p, probeUpper_) : nullptr;
    for (;;) {
        const char* hit = !lower ? upper : !upper ? lower : std::min(lower, upper);
        if (!hit)
            return std::string_view::npos;
        const std::size_t start = static_cast<std::size_t>(hit - base) - probeAt_;
        std::size_t k = 0;
        while (k < n && lowerAscii(static_cast<unsigned char>(base[start + k])) ==
                            static_cast<unsigned char>(anchor_[k]))
            ++k;
        if (k == n)
            return start;
        if (hit == lower)
            lower = next(hit + 1, probeLower_);
        else
            upper = next(hit + 1, probeUpper_);
    }
}

bool NoCaseMatcher::slowFoundIn(std::string_view hay) const {
    return text::foldCase(hay).find(folded_) != std::string::npos;
}

// Lower case maps one character to one character, so a match that holds the
// anchor at pos starts charsBefore_ characters before it and ends
// charsAfter_ characters after it: only that stretch is folded and compared.
bool NoCaseMatcher::matchesAround(std::string_view hay, std::size_t pos) const {
    auto isLead = [&](std::size_t i) {
        return (static_cast<unsigned char>(hay[i]) & 0xC0) != 0x80;
    };
    std::size_t start = pos;
    for (std::size_t c = 0; c < charsBefore_; ++c) {
        if (start == 0)
            return false;
        do
            --start;
        while (start > 0 && !isLead(start));
    }
    std::size_t end = pos + anchor_.size();
    for (std::size_t c = 0; c < charsAfter_; ++c) {
        if (end >= hay.size())
            return false;
        do
            ++end;
        while (end < hay.size() && !isLead(end));
    }
    return text::foldCase(hay.substr(start, end - start)) == folded_;
}

bool NoCaseMatcher::foundIn(std::string_view hay) const {
    if (folded_.empty())
        return true;
    if (anchor_.empty())  // nothing of the needle is ASCII
        return !isAscii(hay) && slowFoundIn(hay);
    for (std::size_t pos = anchorAt(hay, 0); pos != std::string_view::npos;
         pos = anchorAt(hay, pos + 1)) {
        if (ascii_ || matchesAround(hay, pos))
            return true;
    }
    // No match at an ASCII run; one can still hide where a letter beyond
    // ASCII folds into the run.
    return anchorHasKOrI_ && holdsLettersFoldingToAscii(hay) && slowFoundIn(hay);
}

std::vector<NodeId> buscarNodos(const TaskTree& tree, std::string_view text) {
    const NoCaseMatcher matcher(text);
    std::vector<NodeId> found;
    tree.forEachInCollectionOrder([&](NodeId id) {
        const TaskNode& n = tree.node(id);
        if (matcher.foundIn(n.text) || matcher.foundIn(n.tag))
            found.push_back(id);
    });
    return found;
}

FilaDetalle filaDetalle(const TaskTree& tree, NodeId id, const std::vector<std::string>& estados) {
    const TaskNode& n = tree.node(id);
    FilaDetalle row;
    row.key = n.key;
    row.folder = n.isFolder();
    row.columns[0] = n.text;
    if (n.tag.empty())
        return row;
    const auto fields = tag::split(n.tag);
    for (std::size_t i = 0; i < 5 && i < fields.size(); ++i)
        row.columns[i + 1] = fields[i];
    if (n.isPage() && fields.size() > 5 && fields[5].size() == 1) {
        const int digit = fields[5][0] - '0';
        if (digit >= 0 && digit <= 2 && static_cast<std::size_t>(digit) < estados.size())
            row.columns[6] = estados[static_cast<std::size_t>(digit)];
    }
    return row;
}

}  // namespace tarvelo
