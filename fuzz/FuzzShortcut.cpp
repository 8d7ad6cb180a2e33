// Internet shortcuts and channel files: any text is read without fault, and
// an address found is one line.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "common/Text.h"
#include "import/ShortcutFile.h"

using namespace tarvelo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text =
        text::decodeFileText(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const auto& address : {shortcutAddress(text), channelAddress(text)})
        if (address)
            FUZZ_CHECK(address->find_first_of("\r\n") == std::string::npos);
    return 0;
}
