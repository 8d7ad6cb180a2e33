#include "tree/Busqueda.h"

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

NoCaseMatcher::NoCaseMatcher(std::string_view needle) : folded_(text::foldCase(needle)) {
    ascii_ = isAscii(folded_);
    hasKOrI_ = folded_.find_first_of("ki") != std::string::npos;
    // Horspool's shift table over lower-cased bytes.
    const std::size_t n = folded_.size();
    skip_.fill(static_cast<unsigned char>(n > 255 ? 255 : n));
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const std::size_t shift = n - 1 - i;
        skip_[static_cast<unsigned char>(folded_[i])] =
            static_cast<unsigned char>(shift > 255 ? 255 : shift);
    }
}

bool NoCaseMatcher::foundIn(std::string_view hay) const {
    const std::size_t n = folded_.size();
    if (n == 0)
        return true;
    if (!ascii_) {
        // Text without a byte above ASCII folds to ASCII and cannot hold it.
        if (isAscii(hay))
            return false;
        return text::foldCase(hay).find(folded_) != std::string::npos;
    }
    // The Kelvin sign and the dotted capital I fold to ASCII "k" and "i";
    // text with letters beyond ASCII takes the full way for those needles.
    if (hasKOrI_ && !isAscii(hay))
        return text::foldCase(hay).find(folded_) != std::string::npos;
    if (hay.size() < n)
        return false;
    const auto* h = reinterpret_cast<const unsigned char*>(hay.data());
    const auto* f = reinterpret_cast<const unsigned char*>(folded_.data());
    const unsigned char last = f[n - 1];
    for (std::size_t pos = 0; pos + n <= hay.size();) {
        const unsigned char c = lowerAscii(h[pos + n - 1]);
        if (c == last) {
            std::size_t k = 0;
            while (k + 1 < n && lowerAscii(h[pos + k]) == f[k])
                ++k;
            if (k + 1 == n)
                return true;
        }
        pos += skip_[c];
    }
    return false;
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
