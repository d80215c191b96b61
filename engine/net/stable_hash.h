#pragma once
// The 32-bit string hash that names things on the wire (message types, templates, calls).

#include <cstdint>
#include <string_view>

namespace survival {

/// Starts at 23, then h = h * 31 + c for every UTF-16 code unit of the text, wrapping in 32
/// bits. The text is UTF-8; what is not valid UTF-8 counts as U+FFFD, one for each maximal
/// ill-formed subsequence, as standard decoders replace it (so "\xC3A" stays two characters).
constexpr int32_t GetStableHashCode(std::string_view utf8) {
    constexpr uint32_t kReplacement = 0xFFFD;
    uint32_t h = 23;
    auto add = [&h](uint32_t cp) {
        if (cp >= 0x10000) {
            cp -= 0x10000;
            h = h * 31u + (0xD800u + (cp >> 10));
            h = h * 31u + (0xDC00u + (cp & 0x3FFu));
        } else {
            h = h * 31u + cp;
        }
    };
    uint32_t cp = 0;
    int needed = 0;
    // The range the next continuation byte must fall in: narrower after E0, ED, F0 and F4,
    // which rules out overlong forms, surrogates and code points above U+10FFFF.
    uint8_t lower = 0x80, upper = 0xBF;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<uint8_t>(utf8[i]);
        if (needed == 0) {
            ++i;
            if (b < 0x80) {
                add(b);
            } else if (b >= 0xC2 && b <= 0xDF) {
                needed = 1;
                cp = b & 0x1Fu;
            } else if (b >= 0xE0 && b <= 0xEF) {
                if (b == 0xE0) lower = 0xA0;
                if (b == 0xED) upper = 0x9F;
                needed = 2;
                cp = b & 0x0Fu;
            } else if (b >= 0xF0 && b <= 0xF4) {
                if (b == 0xF0) lower = 0x90;
                if (b == 0xF4) upper = 0x8F;
                needed = 3;
                cp = b & 0x07u;
            } else {
                add(kReplacement);
            }
            continue;
        }
        const bool continues = b >= lower && b <= upper;
        lower = 0x80;
        upper = 0xBF;
        if (!continues) {
            // The sequence broke off here; this byte starts afresh.
            needed = 0;
            add(kReplacement);
            continue;
        }
        ++i;
        cp = cp << 6 | (b & 0x3Fu);
        if (--needed == 0) add(cp);
    }
    if (needed != 0) add(kReplacement);
    return static_cast<int32_t>(h);
}

/// The wire id of a message type: the low 16 bits of its name's stable hash.
constexpr uint16_t MessageIdOf(std::string_view name) {
    return static_cast<uint16_t>(static_cast<uint32_t>(GetStableHashCode(name)) & 0xFFFFu);
}

}  // namespace survival
