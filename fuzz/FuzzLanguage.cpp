// The language files: any text is looked up without fault. The first byte
// picks an id, as a window or a message asks for one.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "FuzzCheck.h"
#include "common/Text.h"
#include "lang/Entry.h"
#include "lang/Languages.h"
#include "lang/Messages.h"

using namespace tarvelo;
using namespace tarvelo::lang;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string_view raw(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string text = text::decodeFileText(raw);
    char caption[8];
    std::snprintf(caption, sizeof caption, "%04u", static_cast<unsigned>(data[0]) * 3);
    for (const std::string& id : {messageId(data[0]), std::string(caption)}) {
        const Mensaje m = lookupEntry(text, id);
        FUZZ_CHECK(m.size() >= 1);
        if (!m.encontrado)
            FUZZ_CHECK(m.size() == 1 && m.campo(0) == id);
        m.campo(m.size());  // past the last field: an empty text
    }
    readsAsNumber(text);
    languageFromFileName(raw);
    return 0;
}
