/*
 * Cleans chat text by decoding it one code point at a time, copying the good ones, dropping
 * controls and replacing invalid bytes. The count relies on valid UTF-8, so it belongs after the
 * cleaning.
 */
#include "game/chat/chat_text.h"

#include <cstdint>

namespace survival {

namespace {

/// The code point at `i` and its length in bytes; length 0 for an invalid sequence.
std::pair<uint32_t, std::size_t> Decode(std::string_view text, std::size_t i) {
    const auto b0 = static_cast<uint8_t>(text[i]);
    if (b0 < 0x80) return {b0, 1};
    std::size_t length;
    uint32_t cp;
    uint32_t lowest;
    // C0 and C1 could only start overlong forms, so two-byte sequences begin at C2.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, cp = b0 & 0x1Fu, lowest = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, cp = b0 & 0x0Fu, lowest = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, cp = b0 & 0x07u, lowest = 0x10000;
    } else {
        return {0, 0};
    }
    if (i + length > text.size()) return {0, 0};
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<uint8_t>(text[i + k]);
        if ((b & 0xC0) != 0x80) return {0, 0};
        // Each further byte adds six bits: E2 82 AC gives 2, then 130, then 8364, which is U+20AC.
        cp = cp << 6 | (b & 0x3Fu);
    }
    // Overlong forms, surrogates and values past Unicode are not UTF-8.
    if (cp < lowest || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return {0, 0};
    return {cp, length};
}

bool IsControl(uint32_t cp) {
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029 ||
           (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

}  // namespace

std::string CleanChatText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto [cp, length] = Decode(text, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so decoding picks up again at the next valid start: E2 82
            // 41 becomes two replacement characters and then "A".
            ++i;
            continue;
        }
        if (!IsControl(cp)) out.append(text.substr(i, length));
        i += length;
    }
    return out;
}

int CodePointCount(std::string_view text) {
    int count = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++count;
    return count;
}

}  // namespace survival
