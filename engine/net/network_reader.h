#pragma once
// Little-endian reader over one received message. Every read is checked against the bytes
// left; an over-read throws InvalidMessage, which makes the whole message invalid and closes
// the connection that sent it.

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"
#include "engine/net/detail/codec_fwd.h"

namespace survival {

class NetworkIdentity;

/// A received message that cannot be read or names something that does not exist.
class InvalidMessage : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Resolves net ids to objects while reading (object references in fields and calls).
class NetworkObjectLookup {
  public:
    virtual ~NetworkObjectLookup() = default;
    virtual NetworkIdentity* FindSpawned(uint32_t netId) const = 0;
};

class NetworkReader {
  public:
    explicit NetworkReader(std::span<const uint8_t> bytes,
                           const NetworkObjectLookup* objects = nullptr)
        : bytes_(bytes), objects_(objects) {}

    uint8_t ReadByte() {
        Need(1);
        return bytes_[position_++];
    }
    /// One byte; anything but 0 reads as true.
    bool ReadBool() { return ReadByte() != 0; }
    uint16_t ReadUInt16() { return ReadRaw<uint16_t>(); }
    int32_t ReadInt32() { return ReadRaw<int32_t>(); }
    uint32_t ReadUInt32() { return ReadRaw<uint32_t>(); }
    uint64_t ReadUInt64() { return ReadRaw<uint64_t>(); }
    float ReadFloat() { return ReadRaw<float>(); }
    double ReadDouble() { return ReadRaw<double>(); }
    Vec3 ReadVec3() {
        const float x = ReadFloat(), y = ReadFloat(), z = ReadFloat();
        return {x, y, z};
    }
    Quat ReadQuat() {
        const float x = ReadFloat(), y = ReadFloat(), z = ReadFloat(), w = ReadFloat();
        return Quat(w, x, y, z);
    }
    /// An absent string reads as empty.
    std::string ReadString() { return ReadOptionalString().value_or(std::string()); }
    std::optional<std::string> ReadOptionalString();
    uint64_t ReadVarUInt();
    /// The next `count` bytes, without copying.
    std::span<const uint8_t> ReadBytes(std::size_t count) {
        Need(count);
        auto span = bytes_.subspan(position_, count);
        position_ += count;
        return span;
    }
    /// An element count written as int32 (negative = none); refuses counts that the bytes left
    /// cannot hold at `minElementBytes` each.
    std::size_t ReadCount(std::size_t minElementBytes = 1);

    template <class T>
    T Read() {
        T value{};
        NetworkCodec<T>::Read(*this, value);
        return value;
    }
    template <class T>
    void Read(T& value) {
        NetworkCodec<T>::Read(*this, value);
    }

    std::size_t remaining() const { return bytes_.size() - position_; }
    std::size_t position() const { return position_; }
    const NetworkObjectLookup* objects() const { return objects_; }

  private:
    void Need(std::size_t count) const {
        if (count > remaining()) throw InvalidMessage("read past the end of the message");
    }
    template <class T>
    T ReadRaw() {
        static_assert(std::endian::native == std::endian::little, "big-endian hosts need swaps");
        Need(sizeof(T));
        T v;
        std::memcpy(&v, bytes_.data() + position_, sizeof(T));
        position_ += sizeof(T);
        return v;
    }

    std::span<const uint8_t> bytes_;
    std::size_t position_ = 0;
    const NetworkObjectLookup* objects_;
};

}  // namespace survival
