// ExeIni.mwl: any bytes give a list of at most 255 programs with unique keys,
// which is saved and read back the same.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_set>

#include "FuzzCheck.h"
#include "programs/ExeIni.h"

using namespace tarvelo::programs;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const ExeIniLoad load = decodeExeIni(bytes);
    FUZZ_CHECK(load.lista.size() <= kMaxProgramas);
    std::unordered_set<std::string> keys;
    for (const auto& p : load.lista)
        FUZZ_CHECK(!p.key.empty() && keys.insert(p.key).second);
    const auto saved = encodeExeIni(load.lista);
    if (!saved)
        return 0;  // a text grew past 65 535 bytes when it was decoded
    const ExeIniLoad again = decodeExeIni(*saved);
    // Each reading drops a byte-order mark at the start of a text (the rule
    // for every text read from a file): a text that still starts with one
    // after the first reading is shorter after the second.
    bool mark = false;
    for (const auto& p : load.lista)
        for (const std::string* t : {&p.key, &p.path, &p.windowState})
            mark = mark || t->starts_with("\xEF\xBB\xBF");
    FUZZ_CHECK(again.lista.size() == load.lista.size());
    if (!mark) {
        FUZZ_CHECK(again.problems.empty());
        FUZZ_CHECK(again.lista == load.lista);
    }
    return 0;
}
