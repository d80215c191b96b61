#pragma once
// Which sides of the capsule a move touched something on, taken from the direction of the
// piece that was moving, not from the surface normal.

#include <cstdint>

namespace survival {

enum class CollisionFlags : uint8_t { None = 0, Sides = 1, Above = 2, Below = 4 };

constexpr CollisionFlags operator|(CollisionFlags a, CollisionFlags b) {
    return static_cast<CollisionFlags>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr CollisionFlags& operator|=(CollisionFlags& a, CollisionFlags b) {
    return a = a | b;
}
/// Whether every flag of `wanted` is set in `flags`.
constexpr bool HasFlag(CollisionFlags flags, CollisionFlags wanted) {
    return (static_cast<uint8_t>(flags) & static_cast<uint8_t>(wanted)) ==
               static_cast<uint8_t>(wanted) &&
           wanted != CollisionFlags::None;
}

}  // namespace survival
