/*
 * Reads the scrambled store from the supplied files, unscrambles all of it, cuts out one numbered
 * entry by its markers and decodes it to UTF-8.
 */
#include "browser/Tera.h"

#include <cstdio>

#include "browser/TeraCipher.h"
#include "common/DataDir.h"
#include "common/SafeFile.h"
#include "common/Text.h"

namespace tarvelo::browser {
namespace {

// "|05|=", "|17|=", "|123|=".
std::string marker(int n) {
    char buf[24];
    // %02d pads to two digits, so 5 gives "|05|=" and 123 keeps its three.
    std::snprintf(buf, sizeof buf, "|%02d|=", n);
    return buf;
}

}  // namespace

std::filesystem::path rutaTera() {
    return suppliedDirectory() / "Tera";
}

std::optional<std::string> entradaTera(std::string_view plain, int n) {
    if (n < 1)
        return std::nullopt;
    const std::string own = marker(n);
    const auto at = plain.find(own);
    if (at == std::string_view::npos)
        return std::nullopt;
    const auto start = at + own.size();
    if (n > 27)
        return std::string(plain.substr(start));
    const auto next = plain.find(marker(n + 1), start);
    if (next == std::string_view::npos)
        return std::string(plain.substr(start));
    const auto length = next - start;
    // Two bytes are dropped for the CR LF before the next marker: "ab", CR LF, then "|18|=" gives
    // a length of 4 and returns "ab". A length under 2 gives an empty value.
    return std::string(plain.substr(start, length >= 2 ? length - 2 : 0));
}

std::optional<std::string> CadenaTera(int n, const std::filesystem::path& store) {
    const auto bytes = readWholeFile(store);
    if (!bytes)
        return std::nullopt;
    auto value = entradaTera(tera::unscramble(*bytes), n);
    if (!value)
        return std::nullopt;
    return text::decodeFileText(*value);
}

}  // namespace tarvelo::browser
