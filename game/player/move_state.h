#pragma once

#include <cstdint>

namespace survival {

/// The movement state of a player, one byte on the wire.
enum class MoveState : uint8_t {
    IDLE = 0,
    WALKING = 1,
    RUNNING = 2,
    CROUCHING = 3,
    CRAWLING = 4,
    AIRBORNE = 5,
    CLIMBING = 6,
    SWIMMING = 7,
    DEAD = 8,
};

/// Implemented by the component that knows its object's movement state (the player's movement).
class IMoveStateSource {
  public:
    virtual ~IMoveStateSource() = default;
    virtual MoveState moveState() const = 0;
};

}  // namespace survival
