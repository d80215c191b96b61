#include "game/player/move_bounds.h"

#include <algorithm>
#include <cmath>

namespace survival {

namespace {

std::string Figure(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

}  // namespace

void MoveBounds::Restart() {
    flightSteps_ = 0;
    lastVerticalSpeed_ = 0;
}

std::optional<std::string> MoveBounds::Check(const Limits& limits, const Vec3& velocity,
                                             MoveState from, MoveState to, float stateSpeed,
                                             float extraSpeed, bool supported) {
    const float share = 1 + limits.tolerance;
    const float stepSpeed = limits.stepHeight / limits.step;
    const float xz = std::hypot(velocity.x, velocity.z);
    // On the ground a move rises by a slope (never steeper than its length) or a step.
    const float groundRiseLimit = (stateSpeed + stepSpeed) * share + extraSpeed;
    const bool inAir = from == MoveState::AIRBORNE || to == MoveState::AIRBORNE || flightSteps_ > 0;
    std::optional<std::string> refusal;
    if (inAir) {
        const float airborne = static_cast<float>(flightSteps_) * limits.step;
        // Sliding down a slope turns some of the fall into speed across the ground.
        const float xzLimit = (limits.groundSpeed + std::max(0.0f, -lastVerticalSpeed_) +
                               limits.gravity * limits.step) *
                                  share +
                              extraSpeed;
        // The take-off speed, lost to gravity since; an edge or slope met on the way may lift
        // the capsule by as much as its speed across the ground.
        float riseLimit = (limits.takeOffSpeed + limits.groundSpeed) * share -
                          limits.gravity * airborne + extraSpeed;
        // A landing may come down on a step or a slope and walk on up it; walking where the
        // server finds no ground may at least go on level, and so may a fall slowed by what
        // the capsule slides down.
        if (to != MoveState::AIRBORNE)
            riseLimit = std::max(riseLimit, supported ? groundRiseLimit : 0.0f);
        else if (supported)
            riseLimit = std::max(riseLimit, 0.0f);
        // Gravity since the take-off, which may have begun with a step's drop.
        const float fallLimit =
            (stepSpeed + limits.groundSpeed + limits.gravity * (airborne + limits.step)) * share;
        if (xz > xzLimit)
            refusal = "too fast in the air: xz speed=" + Figure(xz) + " / " + Figure(xzLimit);
        else if (velocity.y > riseLimit)
            refusal = "rising too fast: y speed=" + Figure(velocity.y) + " / " + Figure(riseLimit);
        else if (-velocity.y > fallLimit)
            refusal =
                "falling too fast: y speed=" + Figure(velocity.y) + " / -" + Figure(fallLimit);
    } else if (velocity.y > groundRiseLimit) {
        refusal =
            "rising too fast: y speed=" + Figure(velocity.y) + " / " + Figure(groundRiseLimit);
    }
    lastVerticalSpeed_ = velocity.y;
    flightSteps_ = supported && to != MoveState::AIRBORNE ? 0 : flightSteps_ + 1;
    return refusal;
}

}  // namespace survival
