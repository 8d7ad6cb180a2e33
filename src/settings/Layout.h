#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/SafeFile.h"
#include "window/PosVentanas.h"

// The layout file Tvl.ini: the current language and the top and left, in
// twips, of five windows, six lines:
//   [Idm]=Español
//   [Ppl]=705;6000   (frmPpal, then [Dtl] [Exi] [Cfg] [Bsr])
// Each tag is six characters; the reader goes by that length and by the order
// of the lines, not by the tags.
namespace tarvelo::settings {

struct Layout {
    std::string idiomaActual;
    PosVentanas posVentanas{};
};

struct IniReadResult {
    Layout layout;
    // What had to be taken from the supplied default, one text each.
    std::vector<std::string> problems;
    bool created = false;  // the file was missing and was copied from the default
};

// LeerIni: reads Tvl.ini of the data directory. Line 1 without its first six
// characters is the language; lines 2 to 6 without their first six characters
// hold top;left, each the leading number of its field rounded half to even
// (an empty field is 0). Negative positions are kept.
//
// A missing file is copied from the supplied default (when writeIfMissing),
// in the language of the desktop's locale (idiomaParaLocale).
// A short file, an empty language or a position line without ";" takes the
// missing entries from the supplied default, entry by entry, and says so.
IniReadResult LeerIni(const std::filesystem::path& dataDir, bool writeIfMissing = true);

// The reading rule on a file's text; entries the text lacks come from
// fallback and are reported.
IniReadResult parseIni(std::string_view text, const Layout& fallback);

// The supplied default layout (the supplied Tvl.ini, or the same values built
// in when that file cannot be read).
Layout defaultLayout();

// The numeric value of a position field: its leading decimal number, rounded
// to the nearest whole number with halves to the even one, limited to 32 bits.
int positionValue(std::string_view field);

// The file's text: six lines, each ended by CR LF.
std::string formatIni(const Layout& layout);

// GuardarIni: writes Tvl.ini through a temporary file.
SaveResult GuardarIni(const std::filesystem::path& dataDir, const Layout& layout);

}  // namespace tarvelo::settings
