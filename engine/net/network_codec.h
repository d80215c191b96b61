#pragma once
// How each type is written to and read from the wire. The game adds its own types (items,
// slots, move records) by specialising NetworkCodec:
//
//   template <> struct NetworkCodec<ItemSlot> {
//       static constexpr std::size_t kMinBytes = 16;
//       static void Write(NetworkWriter& w, const ItemSlot& s) { w.Write(s.item);
//       w.WriteInt32(s.amount); } static void Read(NetworkReader& r, ItemSlot& s) { r.Read(s.item);
//       s.amount = r.ReadInt32(); }
//   };
// kMinBytes (optional, default 1) lets array reads refuse counts the message cannot hold.

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/net/network_reader.h"
#include "engine/net/network_writer.h"

namespace survival {

template <>
struct NetworkCodec<bool> {
    static constexpr std::size_t kMinBytes = 1;
    static void Write(NetworkWriter& w, bool v) { w.WriteBool(v); }
    static void Read(NetworkReader& r, bool& v) { v = r.ReadBool(); }
};
template <>
struct NetworkCodec<uint8_t> {
    static constexpr std::size_t kMinBytes = 1;
    static void Write(NetworkWriter& w, uint8_t v) { w.WriteByte(v); }
    static void Read(NetworkReader& r, uint8_t& v) { v = r.ReadByte(); }
};
template <>
struct NetworkCodec<uint16_t> {
    static constexpr std::size_t kMinBytes = 2;
    static void Write(NetworkWriter& w, uint16_t v) { w.WriteUInt16(v); }
    static void Read(NetworkReader& r, uint16_t& v) { v = r.ReadUInt16(); }
};
template <>
struct NetworkCodec<int32_t> {
    static constexpr std::size_t kMinBytes = 4;
    static void Write(NetworkWriter& w, int32_t v) { w.WriteInt32(v); }
    static void Read(NetworkReader& r, int32_t& v) { v = r.ReadInt32(); }
};
template <>
struct NetworkCodec<uint32_t> {
    static constexpr std::size_t kMinBytes = 4;
    static void Write(NetworkWriter& w, uint32_t v) { w.WriteUInt32(v); }
    static void Read(NetworkReader& r, uint32_t& v) { v = r.ReadUInt32(); }
};
template <>
struct NetworkCodec<uint64_t> {
    static constexpr std::size_t kMinBytes = 8;
    static void Write(NetworkWriter& w, uint64_t v) { w.WriteUInt64(v); }
    static void Read(NetworkReader& r, uint64_t& v) { v = r.ReadUInt64(); }
};
template <>
struct NetworkCodec<float> {
    static constexpr std::size_t kMinBytes = 4;
    static void Write(NetworkWriter& w, float v) { w.WriteFloat(v); }
    static void Read(NetworkReader& r, float& v) { v = r.ReadFloat(); }
};
template <>
struct NetworkCodec<double> {
    static constexpr std::size_t kMinBytes = 8;
    static void Write(NetworkWriter& w, double v) { w.WriteDouble(v); }
    static void Read(NetworkReader& r, double& v) { v = r.ReadDouble(); }
};
template <>
struct NetworkCodec<std::string> {
    static constexpr std::size_t kMinBytes = 2;
    static void Write(NetworkWriter& w, const std::string& v) {
        w.WriteString(std::string_view(v));
    }
    static void Read(NetworkReader& r, std::string& v) { v = r.ReadString(); }
};
/// Absent and empty are distinct on the wire.
template <>
struct NetworkCodec<std::optional<std::string>> {
    static constexpr std::size_t kMinBytes = 2;
    static void Write(NetworkWriter& w, const std::optional<std::string>& v) { w.WriteString(v); }
    static void Read(NetworkReader& r, std::optional<std::string>& v) {
        v = r.ReadOptionalString();
    }
};
template <>
struct NetworkCodec<Vec3> {
    static constexpr std::size_t kMinBytes = 12;
    static void Write(NetworkWriter& w, const Vec3& v) { w.WriteVec3(v); }
    static void Read(NetworkReader& r, Vec3& v) { v = r.ReadVec3(); }
};
template <>
struct NetworkCodec<Quat> {
    static constexpr std::size_t kMinBytes = 16;
    static void Write(NetworkWriter& w, const Quat& v) { w.WriteQuat(v); }
    static void Read(NetworkReader& r, Quat& v) { v = r.ReadQuat(); }
};
/// Enumerations travel as their underlying integer type.
template <class T>
struct NetworkCodec<T, std::enable_if_t<std::is_enum_v<T>>> {
    using U = std::underlying_type_t<T>;
    static constexpr std::size_t kMinBytes = sizeof(U);
    static void Write(NetworkWriter& w, T v) { w.WriteBytes(AsBytes(static_cast<U>(v))); }
    static void Read(NetworkReader& r, T& v) {
        U raw;
        auto bytes = r.ReadBytes(sizeof(U));
        std::memcpy(&raw, bytes.data(), sizeof(U));
        v = static_cast<T>(raw);
    }

  private:
    static std::span<const uint8_t> AsBytes(const U& u) {
        return {reinterpret_cast<const uint8_t*>(&u), sizeof(U)};
    }
};

template <class T>
constexpr std::size_t NetworkMinBytes() {
    if constexpr (requires { NetworkCodec<T>::kMinBytes; })
        return NetworkCodec<T>::kMinBytes;
    else
        return 1;
}

/// Arrays: an int32 count, then the elements. A negative count reads as an empty array; a
/// count larger than the bytes left makes the message invalid.
template <class T>
struct NetworkCodec<std::vector<T>> {
    static constexpr std::size_t kMinBytes = 4;
    static void Write(NetworkWriter& w, const std::vector<T>& v) {
        w.WriteInt32(static_cast<int32_t>(v.size()));
        for (const auto& item : v)
            w.Write(item);
    }
    static void Read(NetworkReader& r, std::vector<T>& v) {
        const std::size_t count = r.ReadCount(NetworkMinBytes<T>());
        v.clear();
        v.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            v.push_back(r.Read<T>());
    }
};

}  // namespace survival
