#pragma once
// The two transport channels.

namespace survival {

namespace channel {
/// Reliable and ordered: everything the game names as reliable, spawns, state and calls.
inline constexpr int kReliable = 0;
/// Unreliable: pings and whatever the game sends as droppable.
inline constexpr int kUnreliable = 1;
inline constexpr int kCount = 2;
}  // namespace channel

}  // namespace survival
