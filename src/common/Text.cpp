/*
 * Converts the bytes read from files into UTF-8, and slices and compares UTF-8 text by character.
 * decodeOne is the one strict decoder: isValidUtf8 uses it to decide in decodeFileText between
 * keeping the bytes and converting them through the Windows-1252 table, and foldCase uses it to
 * find code points to lower through one shared C.UTF-8 locale. Counting and slicing by character
 * only look at continuation-byte patterns, so they expect valid input. The no-case comparisons
 * work byte by byte when both sides are ASCII and otherwise compare folded copies.
 */
#include "common/Text.h"

#include <locale.h>
#include <wctype.h>
#include <clocale>
#include <cstdint>

namespace tarvelo::text {
namespace {

// Decodes one code point at s[i]; returns its length, 0 when invalid.
std::size_t decodeOne(std::string_view s, std::size_t i, char32_t& cp) {
    // The lead byte sets the length and the payload bits; min is the smallest code point that
    // needs that length, so overlong forms fail: C0 80 decodes to 0, below 0x80, and returns 0. i
    // must be below s.size(), which every caller here checks.
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t len;
    char32_t min;
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
        min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
        min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid instead of being read past the end.
    if (i + len > s.size())
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Values past U+10FFFF and UTF-16 surrogate halves are not characters and fail as well.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

// 0x80..0x9F of Windows-1252; the rest of the upper half is Latin-1.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Made once on the first call and kept for the whole process; newlocale gives (locale_t)0 when the
// locale is not there, which lowerOf checks.
locale_t utf8Locale() {
    // C.UTF-8 carries the full Unicode case tables in glibc, whatever the
    // user's own locale is.
    static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return loc;
}

// ASCII is lowered without the locale; without C.UTF-8 every other character is kept as it is, so
// folding then only changes ASCII.
char32_t lowerOf(char32_t cp) {
    if (cp < 0x80)
        return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    const locale_t loc = utf8Locale();
    if (loc == static_cast<locale_t>(0))
        return cp;
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), loc));
}

bool isAscii(std::string_view s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

}  // namespace

// Expects a code point up to U+10FFFF. U+00E9 takes the two-byte branch: 0xE9 >> 6 is 3, giving
// C3, and 0xE9 & 0x3F is 0x29, giving A9.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// ASCII bytes are stepped over without decoding; one bad sequence anywhere makes the whole text
// invalid.
bool isValidUtf8(std::string_view bytes) {
    char32_t cp;
    for (std::size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t len = decodeOne(bytes, i, cp);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

// Bytes 0x80..0x9F go through the table at b - 0x80; from 0xA0 on the byte value is the code
// point, so 0xE9 becomes U+00E9, written C3 A9. The reserve allows for high bytes growing to two
// or three bytes.
std::string windows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out += c;
        else if (b < 0xA0)
            appendUtf8(out, kCp1252High[b - 0x80]);
        else
            appendUtf8(out, b);
    }
    return out;
}

// The mark is dropped before the check, so its own bytes never make a text fail; a text that mixes
// UTF-8 with other bytes is converted whole as Windows-1252.
std::string decodeFileText(std::string_view bytes) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF")
        bytes.remove_prefix(3);
    if (isValidUtf8(bytes))
        return std::string(bytes);
    return windows1252ToUtf8(bytes);
}

// The views point into text and live only as long as it does. "a\nb\n" gives two lines, "a\n\nb"
// three with an empty middle one, and an empty text none.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (lf == std::string_view::npos)
            break;
        text.remove_prefix(lf + 1);
    }
    return lines;
}

// Counts every byte that is not a continuation byte (10xxxxxx), so each stray byte counts as one
// character.
std::size_t charCount(std::string_view utf8) {
    std::size_t n = 0;
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

// Stops at the lead byte of character n + 1, so a multi-byte character is never split: for "éx"
// and n = 1 the cut falls at byte 2. An n past the count gives the whole text.
std::string_view leftChars(std::string_view utf8, std::size_t n) {
    std::size_t i = 0;
    std::size_t seen = 0;
    for (; i < utf8.size(); ++i) {
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80) {
            if (seen == n)
                break;
            ++seen;
        }
    }
    return utf8.substr(0, i);
}

// Cuts at the same byte as leftChars, so leftChars(s, n) followed by dropChars(s, n) is always s.
std::string_view dropChars(std::string_view utf8, std::size_t n) {
    return utf8.substr(leftChars(utf8, n).size());
}

// Bytes that do not decode are copied one by one, so folding text that is not UTF-8 keeps every
// byte.
std::string foldCase(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    char32_t cp;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out += asciiLower(utf8[i]);
            ++i;
            continue;
        }
        const std::size_t len = decodeOne(utf8, i, cp);
        if (len == 0) {  // not UTF-8: keep the byte as it is
            out += utf8[i];
            ++i;
            continue;
        }
        appendUtf8(out, lowerOf(cp));
        i += len;
    }
    return out;
}

std::string_view trimBlanks(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool containsNoCase(std::string_view haystack, std::string_view needle) {
    if (needle.empty())
        return true;
    // The needle length is checked before last is computed, since the subtraction is unsigned. Any
    // non-ASCII byte on either side goes to comparing folded copies instead.
    if (isAscii(needle) && isAscii(haystack)) {
        if (needle.size() > haystack.size())
            return false;
        const char first = asciiLower(needle[0]);
        const std::size_t last = haystack.size() - needle.size();
        for (std::size_t i = 0; i <= last; ++i) {
            if (asciiLower(haystack[i]) != first)
                continue;
            std::size_t k = 1;
            while (k < needle.size() && asciiLower(haystack[i + k]) == asciiLower(needle[k]))
                ++k;
            if (k == needle.size())
                return true;
        }
        return false;
    }
    return foldCase(haystack).find(foldCase(needle)) != std::string::npos;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    // Lengths are compared only on the ASCII path; the folded copies are compared whole, as
    // folding may change how many bytes a letter takes.
    if (isAscii(a) && isAscii(b)) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (asciiLower(a[i]) != asciiLower(b[i]))
                return false;
        return true;
    }
    return foldCase(a) == foldCase(b);
}

}  // namespace tarvelo::text
