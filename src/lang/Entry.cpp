/*
 * Parses the entries of language files. lookupEntry asks findEntry for the first "[id]=" match,
 * which is cut at the line end and split into fields; a miss yields the id as the only field.
 * readsAsNumber separately tests for a plain decimal number.
 */
#include "lang/Entry.h"

#include <cctype>

namespace tarvelo::lang {

const std::string& Mensaje::campo(std::size_t i) const {
    // A function-local static keeps the returned reference valid after the call for any
    // out-of-range i.
    static const std::string empty;
    return i < campos.size() ? campos[i] : empty;
}

std::vector<std::string> splitFields(std::string_view entryText) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        // Each bar ends a field, so "a||b" gives "a", "" and "b", and a trailing bar adds an empty
        // last field.
        const std::size_t bar = entryText.find('|', start);
        if (bar == std::string_view::npos) {
            fields.emplace_back(entryText.substr(start));
            return fields;
        }
        fields.emplace_back(entryText.substr(start, bar - start));
        start = bar + 1;
    }
}

std::optional<std::vector<std::string>> findEntry(std::string_view text, std::string_view id) {
    std::string prefix;
    prefix.reserve(id.size() + 3);
    prefix.append("[").append(id).append("]=");
    // The match may start anywhere in the text, not only at the start of a line.
    const std::size_t at = text.find(prefix);
    if (at == std::string_view::npos)
        return std::nullopt;
    const std::size_t begin = at + prefix.size();
    std::size_t end = text.find_first_of("\r\n", begin);
    if (end == std::string_view::npos)
        end = text.size();
    return splitFields(text.substr(begin, end - begin));
}

Mensaje lookupEntry(std::string_view text, std::string_view id) {
    Mensaje m;
    if (auto fields = findEntry(text, id)) {
        m.campos = std::move(*fields);
        m.encontrado = true;
    } else {
        m.campos.emplace_back(id);
    }
    return m;
}

bool readsAsNumber(std::string_view text) {
    auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    std::size_t i = 0, n = text.size();
    while (i < n && space(text[i]))
        ++i;
    while (n > i && space(text[n - 1]))
        --n;
    auto digit = [&](std::size_t k) {
        return k < n && std::isdigit(static_cast<unsigned char>(text[k]));
    };
    // The text needs one optional sign, digits with an optional point, then an optional exponent
    // with digits of its own. So " -3.5e2\n" and ".5" pass, while ".", "1e" and "0x1A" fail.
    if (i < n && (text[i] == '+' || text[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (digit(i))
        ++i, ++digits;
    if (i < n && text[i] == '.') {
        ++i;
        while (digit(i))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (!digit(i))
            return false;
        while (digit(i))
            ++i;
    }
    return i == n;
}

}  // namespace tarvelo::lang
