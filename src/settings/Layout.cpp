/*
 * Reads and writes the layout file Tvl.ini: a language line, then the top and left of five
 * windows. readEntries is the single reading rule; parseIni runs it over a fallback layout, and
 * defaultLayout uses it twice, first on the built-in text and then on the supplied Tvl.ini.
 * LeerIni picks a path by what happens to the data directory's file: a missing file gets the
 * default positions and the desktop's language, and may be written; an unreadable one gets the
 * defaults and is not written; a readable one is parsed over the defaults. formatIni writes the
 * same six-character tags back, so its output reads again to the same layout.
 */
#include "settings/Layout.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "common/DataDir.h"
#include "common/Text.h"
#include "lang/IdiomaInicial.h"
#include "lang/LanguageFiles.h"
#include "lang/Languages.h"

namespace fs = std::filesystem;

namespace tarvelo::settings {
namespace {

// The whole six-character tags, in line order; only kTags[0] is written in full, and the reader
// uses the others' first five characters to name the line in a report.
constexpr std::array<const char*, 6> kTags{
    "[Idm]=", "[Ppl]=", "[Dtl]=", "[Exi]=", "[Cfg]=", "[Bsr]="};

// Used only when the supplied Tvl.ini cannot be read; the same text as that
// file, so that every window lies on a 1024 x 768 screen.
constexpr std::string_view kBuiltInIni =
    "[Idm]=Espa\xC3\xB1ol\r\n"
    "[Ppl]=0;10215\r\n"
    "[Dtl]=1500;2400\r\n"
    "[Exi]=1800;2700\r\n"
    "[Cfg]=1200;3000\r\n"
    "[Bsr]=900;1500\r\n";

// The entries that the text holds; the others stay as they are in layout.
void readEntries(std::string_view text, Layout& layout, std::vector<std::string>* problems) {
    // Each failing step below reports and leaves that entry of layout as the caller gave it, so
    // the fallback shows through entry by entry.
    const auto lines = text::splitLines(text);
    auto report = [&](std::string what) {
        if (problems)
            problems->push_back(std::move(what));
    };
    if (lines.empty()) {
        report("Tvl.ini is empty; the default language and positions are used.");
        return;
    }
    // The first six characters are dropped whatever they are, so a wrong tag still gives a
    // language.
    if (std::string idioma(text::dropChars(lines[0], 6)); !idioma.empty())
        layout.idiomaActual = std::move(idioma);
    else
        report("Tvl.ini line 1 names no language; " + layout.idiomaActual + " is used.");
    // k runs over the five windows; line k + 2 of the file belongs to posVentanas[k].
    for (std::size_t k = 0; k < 5; ++k) {
        const std::string tag(kTags[k + 1], 5);
        // With three lines, for example, k = 2, 3 and 4 find no line and are reported.
        if (k + 1 >= lines.size()) {
            report("Tvl.ini has no line " + std::to_string(k + 2) + " " + tag +
                   "; the default position is used.");
            continue;
        }
        const std::string_view rest = text::dropChars(lines[k + 1], 6);
        const std::size_t semi = rest.find(';');
        if (semi == std::string_view::npos) {
            report("Tvl.ini line " + std::to_string(k + 2) + " holds no top;left; the default " +
                   tag + " position is used.");
            continue;
        }
        // Only the text up to a second ";" is the left; "0;10215;x" gives top 0 and left 10215.
        std::string_view left = rest.substr(semi + 1);
        left = left.substr(0, left.find(';'));
        layout.posVentanas[k].top = positionValue(rest.substr(0, semi));
        layout.posVentanas[k].left = positionValue(left);
    }
}

Layout builtInLayout() {
    Layout layout;
    // No problem list: the built-in text holds every entry.
    readEntries(kBuiltInIni, layout, nullptr);
    return layout;
}

}  // namespace

// Traced: " 12.5" gives 12 and "-7.5" gives -8 (halves to even in the default rounding mode);
// "3e2" gives 300; "1e" gives 1, as an exponent without digits is not taken; "x" or "" gives 0;
// "1e20" gives the int maximum.
int positionValue(std::string_view field) {
    std::size_t i = 0;
    while (i < field.size() && (field[i] == ' ' || field[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-'))
        negative = field[i++] == '-';
    const std::size_t start = i;
    auto digit = [&](std::size_t k) {
        return k < field.size() && field[k] >= '0' && field[k] <= '9';
    };
    std::size_t digits = 0;
    while (digit(i))
        ++i, ++digits;
    if (i < field.size() && field[i] == '.') {
        ++i;
        while (digit(i))
            ++i, ++digits;
    }
    // No digit at all, as in "." or "-", is 0 and not an error.
    if (digits == 0)
        return 0;
    if (i < field.size() && (field[i] == 'e' || field[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < field.size() && (field[j] == '+' || field[j] == '-'))
            ++j;
        if (digit(j)) {
            while (digit(j))
                ++j;
            i = j;
        }
    }
    double value = 0;
    // from_chars does not depend on the locale's decimal point.
    std::from_chars(field.data() + start, field.data() + i, value);
    value = std::nearbyint(negative ? -value : value);  // halves to even
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // The comparisons clamp values beyond int, which static_cast could not convert.
    if (!(value >= lo))
        return std::numeric_limits<int>::min();
    if (value > hi)
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

IniReadResult parseIni(std::string_view text, const Layout& fallback) {
    IniReadResult r;
    r.layout = fallback;
    readEntries(text, r.layout, &r.problems);
    return r;
}

Layout defaultLayout() {
    const Layout builtIn = builtInLayout();
    // The supplied file's own problems are dropped; its missing entries take the built-in values.
    if (const FileRead read = readRegularFile(suppliedDirectory() / "Tvl.ini", kMaxDataFileSize))
        return parseIni(text::decodeFileText(*read.bytes), builtIn).layout;
    return builtIn;
}

std::string formatIni(const Layout& layout) {
    std::string out = std::string(kTags[0]) + layout.idiomaActual + "\r\n";
    for (std::size_t k = 0; k < 5; ++k)
        out += std::string(kTags[k + 1]) + std::to_string(layout.posVentanas[k].top) + ";" +
               std::to_string(layout.posVentanas[k].left) + "\r\n";
    return out;
}

IniReadResult LeerIni(const fs::path& dataDir, bool writeIfMissing) {
    const fs::path file = dataDir / "Tvl.ini";
    const FileRead read = readRegularFile(file, kMaxDataFileSize);
    if (read.missing) {
        IniReadResult r;
        r.layout = defaultLayout();
        // The first start speaks the desktop's language; the file keeps it.
        std::vector<std::string> completos;
        for (auto& idioma : lang::listLanguages(dataDir))
            if (lang::isLanguageComplete(dataDir, idioma))
                completos.push_back(std::move(idioma));
        // Only languages that isLanguageComplete accepts are offered to the locale match.
        r.layout.idiomaActual = lang::idiomaParaLocale(lang::localeDeMensajes(), completos);
        if (!writeIfMissing) {
            r.problems.push_back("Tvl.ini is missing; the supplied default is used.");
            return r;
        }
        // created tells whether the new file was written; a failed save leaves the layout in use
        // and adds the reason.
        SaveResult saved = GuardarIni(dataDir, r.layout);
        r.created = saved.ok;
        if (!saved.ok)
            r.problems.push_back(saved.error);
        return r;
    }
    // A file that exists but cannot be read is not saved over here.
    if (!read) {
        IniReadResult r;
        r.layout = defaultLayout();
        r.problems.push_back(read.error + "; the default language and positions are used.");
        return r;
    }
    IniReadResult r = parseIni(text::decodeFileText(*read.bytes), defaultLayout());
    // The next save replaces what could not be read; keep the user's file.
    if (!r.problems.empty() && writeIfMissing) {
        // Only when problems were found and saving is allowed is the user's file copied aside.
        if (auto copy = keepBackupCopy(file))
            r.problems.push_back("The file as it was is kept as " + copy->string() + ".");
    }
    return r;
}

SaveResult GuardarIni(const fs::path& dataDir, const Layout& layout) {
    return saveFileAtomically(dataDir / "Tvl.ini", formatIni(layout), OldTemporary::Remove);
}

}  // namespace tarvelo::settings
