#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The scrambling of the string store "Tera", shared by the reader and by the
// build-time tool that writes the store (tools/tera). Every byte is stored as
// (byte + offset) mod 256, the offset taken from a seven-step cycle by the
// byte's position counted from 0. Changing the cycle changes the store's
// format: the tool and the reader must always agree.
namespace tarvelo::browser::tera {

inline constexpr std::array<std::uint8_t, 7> kOffsets = {0x1B, 0x05, 0x2A, 0x11, 0x3C, 0x08, 0x17};

inline std::uint8_t offsetAt(std::size_t position) {
    return kOffsets[position % kOffsets.size()];
}

inline std::string scramble(std::string_view plain) {
    std::string out(plain.size(), '\0');
    for (std::size_t i = 0; i < plain.size(); ++i)
        out[i] = static_cast<char>(static_cast<std::uint8_t>(plain[i]) + offsetAt(i));
    return out;
}

inline std::string unscramble(std::string_view stored) {
    std::string out(stored.size(), '\0');
    for (std::size_t i = 0; i < stored.size(); ++i)
        out[i] = static_cast<char>(static_cast<std::uint8_t>(stored[i]) - offsetAt(i));
    return out;
}

}  // namespace tarvelo::browser::tera
