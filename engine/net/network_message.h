#pragma once
// Network messages and their framing.
//
// A message type is a value type with a name and a payload layout:
//   struct LoginMsg {
//       static constexpr std::string_view kName = "LoginMsg";
//       std::string account;
//       void Serialize(NetworkWriter& w) const { w.WriteString(account); }
//       void Deserialize(NetworkReader& r) { account = r.ReadString(); }
//   };
// On the wire a message is a uint16 id (low 16 bits of the stable hash of kName) followed by
// its payload. A transport packet carries one or more messages, each preceded by its byte
// count (id plus payload) as an unsigned LEB128 varint; nothing else is in a packet.

#include <concepts>
#include <cstdint>
#include <span>
#include <string_view>

#include "engine/net/network_reader.h"
#include "engine/net/network_writer.h"
#include "engine/net/stable_hash.h"

namespace survival {

template <class T>
concept NetworkMessage = requires(const T& cm, T& m, NetworkWriter& w, NetworkReader& r) {
    { T::kName } -> std::convertible_to<std::string_view>;
    cm.Serialize(w);
    m.Deserialize(r);
};

template <NetworkMessage T>
constexpr uint16_t MessageIdOf() {
    return MessageIdOf(std::string_view(T::kName));
}

/// Collects messages into one packet's bytes.
class PacketBuilder {
  public:
    /// Appends one message: varint length, id, payload.
    void Append(uint16_t id, std::span<const uint8_t> payload) {
        writer_.WriteVarUInt(payload.size() + 2);
        writer_.WriteUInt16(id);
        writer_.WriteBytes(payload);
    }
    template <NetworkMessage T>
    void Append(const T& message) {
        scratch_.Clear();
        message.Serialize(scratch_);
        Append(MessageIdOf<T>(), scratch_.data());
    }
    std::span<const uint8_t> data() const { return writer_.data(); }
    std::size_t size() const { return writer_.size(); }
    bool empty() const { return writer_.empty(); }
    void Clear() { writer_.Clear(); }

  private:
    NetworkWriter writer_;
    NetworkWriter scratch_;
};

/// Walks the messages of one packet. Throws InvalidMessage when the framing is broken.
class PacketParser {
  public:
    explicit PacketParser(std::span<const uint8_t> packet) : reader_(packet) {}
    /// The next message's id and payload; false at the end of the packet.
    bool Next(uint16_t& id, std::span<const uint8_t>& payload) {
        if (reader_.remaining() == 0) return false;
        const uint64_t length = reader_.ReadVarUInt();
        if (length < 2) throw InvalidMessage("message shorter than its id");
        if (length > reader_.remaining()) throw InvalidMessage("message longer than the packet");
        id = reader_.ReadUInt16();
        payload = reader_.ReadBytes(static_cast<std::size_t>(length - 2));
        return true;
    }

  private:
    NetworkReader reader_;
};

}  // namespace survival
