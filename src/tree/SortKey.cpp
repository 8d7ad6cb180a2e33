#include "tree/SortKey.h"

#include "common/Text.h"

#include <langinfo.h>
#include <locale.h>
#include <wctype.h>
#include <cstdlib>
#include <cstring>

namespace tarvelo {
namespace {

// Base letters of U+00E0..U+00FF (lower case); "" = no base letter of its own.
constexpr const char* kLatin1Base[32] = {"a", "a", "a", "a", "a", "a", "ae", "c", "e", "e", "e",
                                         "e", "i", "i", "i", "i", "d", "n",  "o", "o", "o", "o",
                                         "o", "",  "o", "u", "u", "u", "u",  "y", "",  "y"};

// Base letters of Latin Extended-A, U+0100..U+017F, one string per code point;
// upper and lower case forms alternate there, so both map to the same base.
constexpr const char* kLatinExtABase[128] = {
    "a", "a", "a",  "a",  "a", "a", "c", "c", "c", "c", "c", "c", "c", "c", "d", "d",
    "d", "d", "e",  "e",  "e", "e", "e", "e", "e", "e", "e", "e", "g", "g", "g", "g",
    "g", "g", "g",  "g",  "h", "h", "h", "h", "i", "i", "i", "i", "i", "i", "i", "i",
    "i", "i", "ij", "ij", "j", "j", "k", "k", "k", "l", "l", "l", "l", "l", "l", "l",
    "l", "l", "l",  "n",  "n", "n", "n", "n", "n", "n", "",  "",  "o", "o", "o", "o",
    "o", "o", "oe", "oe", "r", "r", "r", "r", "r", "r", "s", "s", "s", "s", "s", "s",
    "s", "s", "t",  "t",  "t", "t", "t", "t", "u", "u", "u", "u", "u", "u", "u", "u",
    "u", "u", "u",  "u",  "w", "w", "y", "y", "y", "z", "z", "z", "z", "z", "z", "s"};

locale_t caseLocale() {
    static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return loc;
}

char32_t lowerOf(char32_t cp) {
    if (cp < 0x80)
        return (cp >= 'A' && cp <= 'Z') ? cp + 32 : cp;
    const locale_t loc = caseLocale();
    if (loc == static_cast<locale_t>(0))
        return cp;
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), loc));
}

// One code point at s[i]; a byte that starts no valid sequence stands for itself.
std::size_t decode(std::string_view s, std::size_t i, char32_t& cp) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t len = b0 < 0x80             ? 1
                      : (b0 & 0xE0) == 0xC0 ? 2
                      : (b0 & 0xF0) == 0xE0 ? 3
                      : (b0 & 0xF8) == 0xF0 ? 4
                                            : 0;
    if (len <= 1 || i + len > s.size()) {
        cp = b0;
        return 1;
    }
    cp = b0 & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            cp = b0;
            return 1;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    return len;
}

const char* baseOf(char32_t lower) {
    if (lower >= 0xE0 && lower <= 0xFF)
        return kLatin1Base[lower - 0xE0];
    if (lower >= 0x100 && lower <= 0x17F)
        return kLatinExtABase[lower - 0x100];
    if (lower == 0xDF)
        return "ss";
    return "";
}

// The locale whose collation names sort, as setlocale("") would choose it.
std::string userCollationLocale() {
    for (const char* var : {"LC_ALL", "LC_COLLATE", "LANG"}) {
        const char* v = std::getenv(var);
        if (v && *v)
            return v;
    }
    return "C";
}

}  // namespace

std::string builtInSortKey(std::string_view utf8) {
    std::string primary, accents, cases;
    primary.reserve(utf8.size() + 2);
    accents.reserve(utf8.size());
    cases.reserve(utf8.size());
    char32_t cp;
    for (std::size_t i = 0; i < utf8.size();) {
        i += decode(utf8, i, cp);
        const char32_t lower = lowerOf(cp);
        const char* base = baseOf(lower);
        if (*base) {
            primary += base;
            text::appendUtf8(accents, lower);  // every accented form above the plain letter
        } else {
            text::appendUtf8(primary, lower);
            accents += '\x01';
        }
        cases += lower != cp ? '\x02' : '\x01';
    }
    return primary + '\0' + accents + '\0' + cases;
}

SortKeyMaker::SortKeyMaker(const std::string& localeName) {
    if (localeName.empty() || localeName == "C" || localeName == "POSIX" ||
        localeName.rfind("C.", 0) == 0)
        return;
    locale_t loc =
        newlocale(LC_COLLATE_MASK | LC_CTYPE_MASK, localeName.c_str(), static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0))
        return;
    // Names are UTF-8 in memory; a locale of another code set would misread them.
    if (std::strcmp(nl_langinfo_l(CODESET, loc), "UTF-8") != 0) {
        freelocale(loc);
        return;
    }
    locale_ = loc;
}

SortKeyMaker::~SortKeyMaker() {
    if (locale_)
        freelocale(static_cast<locale_t>(locale_));
}

std::string SortKeyMaker::keyFor(std::string_view utf8) const {
    if (!locale_)
        return builtInSortKey(utf8);
    return keyFor(std::string(utf8));
}

std::string SortKeyMaker::keyFor(const std::string& utf8) const {
    if (!locale_)
        return builtInSortKey(utf8);
    const auto loc = static_cast<locale_t>(locale_);
    // One buffer for all keys of a thread; each key is then copied at its size.
    thread_local std::string buffer(256, '\0');
    std::size_t n = strxfrm_l(buffer.data(), utf8.c_str(), buffer.size(), loc);
    if (n >= buffer.size()) {
        buffer.assign(n + 1, '\0');
        n = strxfrm_l(buffer.data(), utf8.c_str(), buffer.size(), loc);
    }
    // Names that collate alike still need a fixed order between them.
    std::string key;
    key.reserve(n + 1 + utf8.size());
    key.append(buffer.data(), n).append(1, '\0').append(utf8);
    return key;
}

const SortKeyMaker& SortKeyMaker::forUserLocale() {
    static const SortKeyMaker maker(userCollationLocale());
    return maker;
}

const SortKeyMaker& SortKeyMaker::builtIn() {
    static const SortKeyMaker maker("C");
    return maker;
}

}  // namespace tarvelo
