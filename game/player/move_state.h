#pragma once

#include <cstdint>

#include "engine/math/quaternion.h"
#include "engine/math/vector.h"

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

/// Implemented by the player's movement: what the animation reads and how a respawn moves the
/// body. Without one, the capsule controller's velocity and a plain transform move stand in.
class IPlayerMotion {
  public:
    virtual ~IPlayerMotion() = default;
    /// World-space velocity of the body.
    virtual Vec3 velocity() const = 0;
    /// +1 or -1: which leg leads, for the jump animation.
    virtual float jumpLeg() const = 0;
    /// Velocity of the last fall when it ended.
    virtual Vec3 lastFall() const = 0;
    /// Moves the body without a collision test, as the server does for respawns.
    virtual void Warp(const Vec3& position, const Quat& rotation) = 0;
};

}  // namespace survival
