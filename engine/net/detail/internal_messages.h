#pragma once
// The messages the network layer itself sends. Their payloads are written by hand:
//   SpawnMsg        uint32 netId, uint32 templateId, byte flags (1 owned, 2 local player),
//                   string object name, Vec3 position, quaternion rotation, Vec3 scale,
//                   byte component count,
//                   then every component's full state in order
//   DestroyMsg      uint32 netId (the object is gone)
//   HideMsg         uint32 netId (the object is no longer observed)
//   StateMsg        entries until the end: varint netId step (from the previous entry's, the
//                   first from 0), varint component mask, varint byte count, the deltas of
//                   the components in the mask in order
//   CommandMsg, ObserverCallMsg, OwnerCallMsg
//                   uint32 netId, byte component index, uint16 call id, the arguments
//   ObserverCallsMsg observer calls in the order made, until the end: varint (netId << 1 |
//                   same), where same = 1 says the component index and call id are those of
//                   the entry before and are left out; else byte component index, uint16 call
//                   id; then varint argument byte count and the arguments. A frame's relayed
//                   moves to one client are one such message.
//   ReadyMsg, NotReadyMsg   empty
//   PingMsg         double client time; PongMsg double client time, double server time

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/net/stable_hash.h"

namespace survival::detail {

inline constexpr std::string_view kSpawnMsg = "SpawnMsg";
inline constexpr std::string_view kDestroyMsg = "DestroyMsg";
inline constexpr std::string_view kHideMsg = "HideMsg";
inline constexpr std::string_view kStateMsg = "StateMsg";
inline constexpr std::string_view kCommandMsg = "CommandMsg";
inline constexpr std::string_view kObserverCallMsg = "ObserverCallMsg";
inline constexpr std::string_view kOwnerCallMsg = "OwnerCallMsg";
inline constexpr std::string_view kObserverCallsMsg = "ObserverCallsMsg";
inline constexpr std::string_view kReadyMsg = "ReadyMsg";
inline constexpr std::string_view kNotReadyMsg = "NotReadyMsg";
inline constexpr std::string_view kPingMsg = "PingMsg";
inline constexpr std::string_view kPongMsg = "PongMsg";

inline constexpr std::array<std::string_view, 12> kInternalMessages = {
    kSpawnMsg,     kDestroyMsg,       kHideMsg,  kStateMsg,    kCommandMsg, kObserverCallMsg,
    kOwnerCallMsg, kObserverCallsMsg, kReadyMsg, kNotReadyMsg, kPingMsg,    kPongMsg};

inline constexpr uint8_t kSpawnOwned = 1;
inline constexpr uint8_t kSpawnLocalPlayer = 2;

/// Most networked components one object may have (the state mask has 64 bits).
inline constexpr std::size_t kMaxComponents = 64;

}  // namespace survival::detail
