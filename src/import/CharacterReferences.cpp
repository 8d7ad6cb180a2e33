/*
 * Turns the character references in bookmark text into UTF-8. decodeCharacterReferences finds each
 * "&", looks for its ";" close behind it and hands the body between them to numericReference or to
 * the five names of kNamed; whatever does not decode is copied out as written, the "&" included.
 */
#include "import/CharacterReferences.h"

#include "common/Text.h"

#include <array>
#include <utility>

namespace tarvelo {
namespace {

int digitValue(char c, int base) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The code point of a numeric reference body ("#233", "#xE9"); 0 when invalid.
char32_t numericReference(std::string_view body) {
    // body begins with "#", which is dropped. At most eight digits keep cp from overflowing before
    // the range check: "#xE9" gives 0xE9 and "#233" gives 233. 0 also stands for failure, so
    // "&#0;" is kept as written.
    int base = 10;
    body.remove_prefix(1);
    if (!body.empty() && (body[0] == 'x' || body[0] == 'X')) {
        base = 16;
        body.remove_prefix(1);
    }
    if (body.empty() || body.size() > 8)
        return 0;
    char32_t cp = 0;
    for (char c : body) {
        const int d = digitValue(c, base);
        if (d < 0)
            return 0;
        cp = cp * static_cast<char32_t>(base) + static_cast<char32_t>(d);
    }
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return cp;
}

constexpr std::array<std::pair<std::string_view, char>, 5> kNamed = {{
    {"amp", '&'},
    {"lt", '<'},
    {"gt", '>'},
    {"quot", '"'},
    {"apos", '\''},
}};

}  // namespace

std::string decodeCharacterReferences(std::string_view text) {
    // A text without any "&" is copied without scanning.
    if (text.find('&') == std::string_view::npos)
        return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t amp = text.find('&', i);
        if (amp == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, amp - i));
        i = amp + 1;
        // References are short; a ";" far away belongs to something else.
        const std::size_t semi = text.substr(i, 12).find(';');
        if (semi == std::string_view::npos || semi == 0) {
            out += '&';
            continue;
        }
        const std::string_view body = text.substr(i, semi);
        bool decoded = false;
        if (body[0] == '#') {
            if (const char32_t cp = numericReference(body)) {
                text::appendUtf8(out, cp);
                decoded = true;
            }
        } else {
            for (const auto& [name, c] : kNamed) {
                if (body == name) {
                    out += c;
                    decoded = true;
                    break;
                }
            }
        }
        // On failure only the "&" is written and scanning goes on right after it: "&&amp;" gives
        // "&" for the first one, then "&" for "&amp;", so "&&".
        if (decoded)
            i += semi + 1;
        else
            out += '&';
    }
    return out;
}

}  // namespace tarvelo
