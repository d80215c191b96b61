#pragma once
// The 32-bit string hash that names things on the wire (message types, templates, calls).

#include <cstdint>
#include <string_view>

namespace survival {

/// Starts at 23, then h = h * 31 + c for every UTF-16 code unit of the text, wrapping in 32
/// bits. The text is UTF-8; a byte that starts no valid sequence counts as one code unit.
constexpr int32_t GetStableHashCode(std::string_view utf8) {
    uint32_t h = 23;
    auto add = [&h](uint32_t unit) { h = h * 31u + unit; };
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b0 = static_cast<uint8_t>(utf8[i]);
        uint32_t cp = b0;
        std::size_t len = 1;
        if (b0 >= 0xC0 && b0 < 0xE0 && i + 1 < utf8.size()) {
            cp = (b0 & 0x1Fu) << 6 | (static_cast<uint8_t>(utf8[i + 1]) & 0x3Fu);
            len = 2;
        } else if (b0 >= 0xE0 && b0 < 0xF0 && i + 2 < utf8.size()) {
            cp = (b0 & 0x0Fu) << 12 | (static_cast<uint8_t>(utf8[i + 1]) & 0x3Fu) << 6 |
                 (static_cast<uint8_t>(utf8[i + 2]) & 0x3Fu);
            len = 3;
        } else if (b0 >= 0xF0 && b0 < 0xF8 && i + 3 < utf8.size()) {
            cp = (b0 & 0x07u) << 18 | (static_cast<uint8_t>(utf8[i + 1]) & 0x3Fu) << 12 |
                 (static_cast<uint8_t>(utf8[i + 2]) & 0x3Fu) << 6 |
                 (static_cast<uint8_t>(utf8[i + 3]) & 0x3Fu);
            len = 4;
        }
        i += len;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            add(0xD800u + (cp >> 10));
            add(0xDC00u + (cp & 0x3FFu));
        } else {
            add(cp);
        }
    }
    return static_cast<int32_t>(h);
}

/// The wire id of a message type: the low 16 bits of its name's stable hash.
constexpr uint16_t MessageIdOf(std::string_view name) {
    return static_cast<uint16_t>(static_cast<uint32_t>(GetStableHashCode(name)) & 0xFFFFu);
}

}  // namespace survival
