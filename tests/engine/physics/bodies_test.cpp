// Rigid bodies: dynamic ones fall with gravity and take one-step forces; kinematic ones follow
// their transform.

#include <gtest/gtest.h>

#include "tests/support/physics_scene.h"

namespace survival {
namespace {

using test::PhysicsScene;

// Length of one world step in seconds, on which the expected velocities and positions below are
// built.
constexpr float kDt = 0.02f;

// The ground is 1 thick and centred at -0.5, so its top is y = 0 and a unit crate at rest has its
// centre at 0.5.
TEST(PhysicsBodies, DynamicBodyFallsWithGravityAndComesToRestOnTheGround) {
    PhysicsScene scene;
    scene.Box({0, -0.5f, 0}, {20, 1, 20}, {0, 0, 0}, "Ground");
    BoxCollider& crate = scene.Box({0, 5, 0}, {1, 1, 1}, {0, 0, 0}, "Crate");
    auto& body = crate.gameObject().AddComponent<Rigidbody>();
    // After 25 steps the crate has dropped 9.81 * 0.0004 * 325, about 1.275, to y = 3.725. It is
    // still in free fall, so the formula holds without contact.
    scene.world.Step(25);
    // Velocity first, then position, every step: y = y0 - g dt^2 n(n+1)/2.
    EXPECT_NEAR(crate.transform().position().y, 5 - 9.81f * kDt * kDt * 25 * 26 / 2, 1e-3f);
    EXPECT_NEAR(body.velocity().y, -9.81f * 0.5f, 1e-3f);
    scene.world.Advance(3);
    EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(body.velocity().y, 0, 0.05f);
    // Queries see the body where it fell.
    auto hit = scene.physics.Raycast({0, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider.Get(), &crate);
    // The resting crate's top is at y = 1, nine below the ray's origin.
    EXPECT_NEAR(hit->distance, 9, 0.02f);
}

// Force and acceleration act over one step and are scaled by kDt, while impulse and velocity
// change apply at once. Only force and impulse are divided by the mass: 10 / 2 * 0.02 = 0.1 and 2
// / 2 = 1.
TEST(PhysicsBodies, ForcesLastOneStep) {
    struct Case {
        const char* name;
        ForceMode mode;
        Vec3 force;
        float velocityAfter;
    };
    // Mass 2 throughout.
    const std::vector<Case> cases = {
        {"force", ForceMode::Force, {10, 0, 0}, 10 / 2.0f * kDt},
        {"acceleration", ForceMode::Acceleration, {5, 0, 0}, 5 * kDt},
        {"impulse", ForceMode::Impulse, {2, 0, 0}, 1},
        {"velocity change", ForceMode::VelocityChange, {3, 0, 0}, 3},
    };
    for (const auto& c : cases) {
        PhysicsScene scene;
        BoxCollider& crate = scene.Box({0, 5, 0}, {1, 1, 1});
        auto& body = crate.gameObject().AddComponent<Rigidbody>();
        body.mass = 2;
        body.useGravity = false;
        body.SetKinematic(true);  // re-create with the settings above
        body.SetKinematic(false);
        body.AddForce(c.force, c.mode);
        scene.world.Step();
        EXPECT_NEAR(body.velocity().x, c.velocityAfter, 1e-4f) << c.name;
        // Four more steps must leave the speed as it was, which shows both that the force was used
        // up and that nothing slows the body.
        scene.world.Step(4);
        EXPECT_NEAR(body.velocity().x, c.velocityAfter, 1e-4f) << c.name << ": no second push";
        EXPECT_NEAR(crate.transform().position().y, 5, 1e-4f) << c.name << ": no gravity";
    }
}

TEST(PhysicsBodies, WorldGravityAndKinematicBodies) {
    PhysicsScene scene;
    scene.physics.SetGravity({0, -1, 0});
    BoxCollider& crate = scene.Box({0, 5, 0}, {1, 1, 1});
    auto& body = crate.gameObject().AddComponent<Rigidbody>();
    scene.world.Step();
    // One step under gravity -1 gives a speed of -1 * 0.02.
    EXPECT_NEAR(body.velocity().y, -kDt, 1e-5f);
    EXPECT_EQ(scene.physics.gravity(), Vec3(0, -1, 0));

    // A kinematic body stays where its transform puts it.
    body.SetKinematic(true);
    crate.transform().SetPosition({3, 2, 0});
    scene.world.Step(10);
    // Compared exactly, since the steps must not touch a kinematic body's position at all.
    EXPECT_EQ(crate.transform().position(), Vec3(3, 2, 0));
    auto hit = scene.physics.Raycast({3, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    // The unit box at y = 2 has its top at 2.5, so the ray from 10 travels 7.5.
    EXPECT_NEAR(hit->distance, 7.5f, 1e-3f);
}

TEST(PhysicsBodies, DestroyedAndDeactivatedBodiesLeaveTheWorld) {
    PhysicsScene scene;
    scene.Box({0, -0.5f, 0}, {20, 1, 20}, {0, 0, 0}, "Ground");
    BoxCollider& crate = scene.Box({0, 3, 0}, {1, 1, 1}, {0, 0, 0}, "Crate");
    crate.gameObject().AddComponent<Rigidbody>();
    BoxCollider& cart = scene.Box({4, 3, 0}, {1, 1, 1}, {0, 0, 0}, "Cart");
    cart.gameObject().AddComponent<Rigidbody>().SetKinematic(true);
    scene.world.Step(5);
    cart.gameObject().SetActive(false);
    // The range of 8 ends at y = 2. That would reach the cart's top at 3.5 but not the ground at
    // 0, so a miss can only mean that the cart is gone.
    EXPECT_FALSE(scene.physics.Raycast({4, 10, 0}, {0, -1, 0}, 8));
    scene.world.Destroy(crate.gameObject());
    scene.world.Step(5);
    // The ray goes down the column where the crate fell and must now pass through to the ground.
    auto hit = scene.physics.Raycast({0, 10, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name(), "Ground");
    scene.world.Destroy(cart.gameObject());
    scene.world.Step(5);
    // Only the ground object remains, so both destroyed objects have left the world's count too.
    EXPECT_EQ(scene.world.objectCount(), 1u);
}

}  // namespace
}  // namespace survival
