#pragma once
// What an honest owner's moves can do from one physics step to the next, beyond the speed of
// its states on the ground: how fast it may rise or fall, and how fast it may cross the ground
// while in the air. The server keeps one per remote player and asks it about every replayed
// move, measured from the position the previous move claimed.
//
//   MoveBounds bounds;
//   if (auto refusal = bounds.Check(limits, claimedVelocity, from, to, groundSpeed, 0, onGround))
//       ...  // reset the player, log *refusal
//   bounds.Restart();  // after any reset: the player starts again from rest

#include <optional>
#include <string>

#include "engine/math/vector.h"
#include "game/player/move_state.h"

namespace survival {

class MoveBounds {
  public:
    /// The player's settings the bounds follow.
    struct Limits {
        /// The fastest the player can cross the ground (its run speed), m/s.
        float groundSpeed = 8;
        /// The fastest it can leave the ground upwards (a jump or a ladder), m/s.
        float takeOffSpeed = 7;
        /// Downward acceleration in the air, m/s².
        float gravity = 19.62f;
        /// The capsule's step height: a step climbs or drops this much within one move.
        float stepHeight = 0.3f;
        /// Extra share allowed above every bound.
        float tolerance = 0.2f;
        /// Length of one move, seconds.
        float step = 0.02f;
    };

    /// Forgets the flight: after a reset or a respawn the player starts again from rest.
    void Restart();
    /// Checks one move's claimed velocity (m/s) from state `from` to `to`. `stateSpeed` is the
    /// larger ground speed of the two states, `extraSpeed` what a push out of another player
    /// may add; `supported` says whether the server's capsule has ground (or a ladder or
    /// water) under it after the move. Returns why the move is refused, or nothing.
    std::optional<std::string> Check(const Limits& limits, const Vec3& velocity, MoveState from,
                                     MoveState to, float stateSpeed, float extraSpeed,
                                     bool supported);
    /// Moves replayed since the player last stood on something.
    int flightSteps() const { return flightSteps_; }

  private:
    int flightSteps_ = 0;
    float lastVerticalSpeed_ = 0;
};

}  // namespace survival
