#pragma once
// Small hand-built scenes for the capsule controller: boxes, slopes and one or more controllers
// whose origin is at their feet.

#include <string>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "game/controller/character_controller_velt.h"
#include "tests/support/test_world.h"

namespace survival::test {

class ControllerScene {
  public:
    ControllerScene();

    TestWorld world;
    PhysicsWorld& physics;

    /// A box `size` across centred at `position`, turned by `euler` degrees.
    BoxCollider& Box(const Vec3& position, const Vec3& size, const Vec3& euler = {0, 0, 0},
                     const std::string& name = "Box");
    /// A flat floor whose top is at height `y`.
    BoxCollider& Ground(float y = 0, float size = 100);
    /// A ramp rising along +z at `degrees`, its lower edge at z = `startZ` on the ground, long
    /// enough to reach `rise` metres; a plateau continues at the top when `plateau` is set.
    void Ramp(float degrees, float startZ, float rise, bool plateau);
    /// A controller (capsule collider, kinematic body, controller) with its feet at `feet`,
    /// standing on whatever is below when `grounded` (the grounded test runs), else airborne.
    CharacterControllerVelt& Controller(const Vec3& feet, bool slowAgainstWalls = false,
                                        const std::string& name = "Player", bool grounded = true);
    /// Feet position of a controller whose origin is at its feet.
    static Vec3 Feet(const CharacterControllerVelt& controller);
};

/// The default controller's centre that puts its feet at its origin.
inline constexpr float kFeetCenterY = 0.08f + 1.0f;

}  // namespace survival::test
