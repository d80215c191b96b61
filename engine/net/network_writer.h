#pragma once
// Little-endian writer for everything that goes on the wire. Values of game types are written
// through NetworkCodec<T> (network_codec.h), which the game specialises for its own types.

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/net/detail/codec_fwd.h"

namespace survival {

class NetworkWriter {
  public:
    /// Longest string the uint16 length prefix can carry.
    static constexpr std::size_t kMaxStringBytes = 0xFFFE;

    void WriteByte(uint8_t v) { buffer_.push_back(v); }
    void WriteBool(bool v) { buffer_.push_back(v ? 1 : 0); }
    void WriteUInt16(uint16_t v) { WriteRaw(v); }
    void WriteInt32(int32_t v) { WriteRaw(v); }
    void WriteUInt32(uint32_t v) { WriteRaw(v); }
    void WriteUInt64(uint64_t v) { WriteRaw(v); }
    void WriteFloat(float v) { WriteRaw(v); }
    void WriteDouble(double v) { WriteRaw(v); }
    void WriteVec3(const Vec3& v) {
        WriteFloat(v.x);
        WriteFloat(v.y);
        WriteFloat(v.z);
    }
    /// x, y, z, w.
    void WriteQuat(const Quat& q) {
        WriteFloat(q.x);
        WriteFloat(q.y);
        WriteFloat(q.z);
        WriteFloat(q.w);
    }
    /// uint16 prefix (byte length + 1) and the UTF-8 bytes; a longer text is cut (and logged).
    void WriteString(std::string_view text);
    /// As WriteString; no value writes the prefix 0 ("absent").
    void WriteString(const std::optional<std::string>& text);
    void WriteString(const std::string& text) { WriteString(std::string_view(text)); }
    void WriteString(const char* text) { WriteString(std::string_view(text)); }
    /// Unsigned LEB128: 7 bits per byte, low bits first.
    void WriteVarUInt(uint64_t v) {
        uint8_t bytes[kMaxVarUIntBytes];
        WriteBytes({bytes, EncodeVarUInt(v, bytes)});
    }
    static constexpr std::size_t kMaxVarUIntBytes = 10;
    /// Puts what WriteVarUInt writes into `out` (room for kMaxVarUIntBytes); returns its length.
    static std::size_t EncodeVarUInt(uint64_t v, uint8_t* out) {
        std::size_t size = 0;
        while (v >= 0x80) {
            out[size++] = static_cast<uint8_t>(v | 0x80);
            v >>= 7;
        }
        out[size++] = static_cast<uint8_t>(v);
        return size;
    }
    void WriteBytes(std::span<const uint8_t> bytes) {
        buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    }

    /// Any type with a NetworkCodec.
    template <class T>
    void Write(const T& value) {
        NetworkCodec<T>::Write(*this, value);
    }

    std::span<const uint8_t> data() const { return buffer_; }
    std::size_t size() const { return buffer_.size(); }
    bool empty() const { return buffer_.empty(); }
    void Clear() { buffer_.clear(); }
    /// Overwrites bytes already written (for lengths known only afterwards).
    void Patch(std::size_t offset, const void* bytes, std::size_t count) {
        std::memcpy(buffer_.data() + offset, bytes, count);
    }
    std::vector<uint8_t>& buffer() { return buffer_; }

  private:
    template <class T>
    void WriteRaw(T v) {
        static_assert(std::endian::native == std::endian::little, "big-endian hosts need swaps");
        const std::size_t at = buffer_.size();
        buffer_.resize(at + sizeof(T));
        std::memcpy(buffer_.data() + at, &v, sizeof(T));
    }

    std::vector<uint8_t> buffer_;
};

}  // namespace survival
