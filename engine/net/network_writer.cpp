/*
 * Encodes strings and decodes strings, variable-length numbers and element counts. A string's
 * prefix is its byte length plus one, which leaves 0 free to mean absent.
 */
#include "engine/net/network_writer.h"

#include "engine/core/log.h"
#include "engine/net/network_reader.h"

namespace survival {

void NetworkWriter::WriteString(std::string_view text) {
    if (text.size() > kMaxStringBytes) {
        log::Warning("string of " + std::to_string(text.size()) + " bytes cut to " +
                     std::to_string(kMaxStringBytes) + " for the wire");
        text = text.substr(0, kMaxStringBytes);
    }
    // "abc" gets the prefix 4 and an empty text 1; at the size limit the prefix is 0xFFFF, the
    // most a uint16 holds.
    WriteUInt16(static_cast<uint16_t>(text.size() + 1));
    buffer_.insert(buffer_.end(), text.begin(), text.end());
}

void NetworkWriter::WriteString(const std::optional<std::string>& text) {
    if (!text) {
        WriteUInt16(0);
        return;
    }
    WriteString(std::string_view(*text));
}

std::optional<std::string> NetworkReader::ReadOptionalString() {
    const uint16_t prefix = ReadUInt16();
    if (prefix == 0) return std::nullopt;
    auto bytes = ReadBytes(prefix - 1u);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

uint64_t NetworkReader::ReadVarUInt() {
    uint64_t value = 0;
    // Shifts 0 to 63 allow ten bytes at most. The bytes AC 02 give 0x2C + (2 << 7) = 44 + 256 =
    // 300.
    for (int shift = 0; shift < 64; shift += 7) {
        const uint8_t b = ReadByte();
        value |= static_cast<uint64_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) return value;
    }
    throw InvalidMessage("variable-length number too long");
}

std::size_t NetworkReader::ReadCount(std::size_t minElementBytes) {
    const int32_t count = ReadInt32();
    if (count < 0) return 0;
    if (minElementBytes == 0) minElementBytes = 1;
    // Dividing avoids an overflowing product: with 40 bytes left and 4-byte elements, a count of
    // 11 throws.
    if (static_cast<std::size_t>(count) > remaining() / minElementBytes)
        throw InvalidMessage("count " + std::to_string(count) + " larger than the message");
    return static_cast<std::size_t>(count);
}

}  // namespace survival
