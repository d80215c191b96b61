#pragma once
// The wire form of a reported move: route, state, position, yaw (18 bytes).

#include "engine/net/network_codec.h"
#include "game/player/player_movement.h"

namespace survival {

template <>
struct NetworkCodec<PlayerMovement::Move> {
    static constexpr std::size_t kMinBytes = 18;
    static void Write(NetworkWriter& w, const PlayerMovement::Move& m) {
        w.WriteByte(m.route);
        w.WriteByte(static_cast<uint8_t>(m.state));
        w.WriteFloat(m.position.x);
        w.WriteFloat(m.position.y);
        w.WriteFloat(m.position.z);
        w.WriteFloat(m.yRotation);
    }
    static void Read(NetworkReader& r, PlayerMovement::Move& m) {
        m.route = r.ReadByte();
        // Kept as sent; the receiver drops values outside the enumeration.
        m.state = static_cast<MoveState>(r.ReadByte());
        m.position.x = r.ReadFloat();
        m.position.y = r.ReadFloat();
        m.position.z = r.ReadFloat();
        m.yRotation = r.ReadFloat();
    }
};

}  // namespace survival
