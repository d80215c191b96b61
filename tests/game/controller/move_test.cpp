/*
 * Moves a capsule controller through small scenes and checks where its feet end, which sides it
 * reports as touched, which collision events it raises and what velocity it gives. Two
 * parameterised suites cover walking and sliding along walls, and single tests cover the rest.
 * Each test builds its scenery before its controller, because placing a grounded controller looks
 * for the floor below it. Move is called directly, without running frames; only the velocity test
 * steps the world first, to have a step duration.
 */
#include <cmath>
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/math/scalar.h"
#include "game/controller/character_controller_velt.h"
#include "tests/game/controller/controller_scene.h"

namespace survival::test {
namespace {

// Wider than the 0.001 gap kept in front of obstacles, so a result that is off by that gap alone
// still passes.
constexpr float kTolerance = 0.003f;
constexpr float kWalk = 0.1f;  // 5 m/s in a 0.02 s step
// The capsule stops with its skinned shell 0.001 in front of a wall at z = 1: 1 - 0.58 - 0.001.
constexpr float kStopBeforeFaceAtOne = 0.419f;

// One walk: `build` fills the scene before the controller is created, then `step` is passed to
// Move `steps` times in a row.
struct WalkCase {
    std::string name;
    std::function<void(ControllerScene&)> build;
    Vec3 start;
    bool startGrounded;
    Vec3 step;
    int steps;
    Vec3 expectedFeet;
};

class MoveWalkTest : public ::testing::TestWithParam<WalkCase> {};

TEST_P(MoveWalkTest, EndsWhereTheSceneAllows) {
    const WalkCase& c = GetParam();
    ControllerScene scene;
    c.build(scene);
    auto& controller = scene.Controller(c.start, false, "Player", c.startGrounded);
    for (int i = 0; i < c.steps; ++i)
        controller.Move(c.step);
    const Vec3 feet = ControllerScene::Feet(controller);
    EXPECT_NEAR(feet.x, c.expectedFeet.x, kTolerance);
    EXPECT_NEAR(feet.y, c.expectedFeet.y, kTolerance);
    EXPECT_NEAR(feet.z, c.expectedFeet.z, kTolerance);
    // Holds for the cases that start airborne too: they must have found the ground by the end of
    // their single move.
    EXPECT_TRUE(controller.isGrounded());
}

// The ledge reaches from z = 1 to z = 3, so walks that are to end on top of it must stop short of
// 3.
void Ledge(ControllerScene& s, float high) {
    s.Ground();
    s.Box({0, high * 0.5f, 2}, {4, high, 2}, {0, 0, 0}, "Ledge");  // face at z = 1
}

/// Where the skinned bottom sphere (centre 0.58 above the feet, radius 0.58) meets the top edge
/// of a ledge `high` at z = 1, less the 0.001 gap kept in front of obstacles.
float StopAtEdge(float high) {
    // A ledge of 0.2 leaves 0.38 up to the sphere's centre, so the sphere touches the edge 0.438
    // before it and the feet stop at z = 0.561. This holds for ledges up to 0.58 high; above that
    // the full radius meets the face.
    const float below = 0.58f - high;
    return 1 - std::sqrt(0.58f * 0.58f - below * below) - 0.001f;
}

// In the walking cases the expected z is simply the start plus all the steps, 20 * 0.1 = 2 or 40 *
// 0.1 = 4. Climbing a ledge or a slope within the limit thus costs no horizontal distance.
INSTANTIATE_TEST_SUITE_P(
    Scenes, MoveWalkTest,
    ::testing::Values(
        // One grounded 1 m move from 0.3 m before the face: up 0.3, forward, down 0.3.
        WalkCase{"OneMoveOntoLedge20cm",
                 [](ControllerScene& s) { Ledge(s, 0.2f); },
                 {0, 0, 0.3f},
                 true,
                 {0, 0, 1},
                 1,
                 {0, 0.2f, 1.3f}},
        WalkCase{"OneMoveNotOntoLedge35cm",
                 [](ControllerScene& s) { Ledge(s, 0.35f); },
                 {0, 0, 0.3f},
                 true,
                 {0, 0, 1},
                 1,
                 {0, 0, StopAtEdge(0.35f)}},
        WalkCase{"AirborneMoveStopsAtLedge",
                 [](ControllerScene& s) { Ledge(s, 0.2f); },
                 {0, 0, 0.3f},
                 false,
                 {0, 0, 1},
                 1,
                 {0, 0, StopAtEdge(0.2f)}},
        // Walking at 5 m/s in 0.02 s steps.
        WalkCase{"WalksOntoLedge20cm",
                 [](ControllerScene& s) { Ledge(s, 0.2f); },
                 {0, 0, 0},
                 true,
                 {0, 0, kWalk},
                 20,
                 {0, 0.2f, 2}},
        WalkCase{"ClimbsSlopeAtTheLimit",
                 [](ControllerScene& s) {
                     // At 45 degrees the ramp spans z = 1 to 2, so the 4 m walk ends well onto the
                     // plateau at height 1.
                     s.Ground();
                     s.Ramp(45, 1, 1, true);
                 },
                 {0, 0, 0},
                 true,
                 {0, 0, kWalk},
                 40,
                 {0, 1, 4}},
        WalkCase{"WalksDown30DegreesOntoTheGround",
                 [](ControllerScene& s) {
                     // At 30 degrees the ramp ends at about z = 2.73, so the start at z = 4 is on
                     // the plateau and the walk crosses both edges of the slope on its way down.
                     s.Ground();
                     s.Ramp(30, 1, 1, true);
                 },
                 {0, 1, 4},
                 true,
                 {0, 0, -kWalk},
                 40,
                 {0, 0, 0}},
        WalkCase{"StraightDownLandsOnTheGround",
                 [](ControllerScene& s) { s.Ground(); },
                 {0, 0.5f, 0},
                 false,
                 {0, -1, 0},
                 1,
                 {0, 0, 0}}),
    [](const auto& info) { return info.param.name; });

// Walking into a ledge at every pace: a ledge below the 0.3 m step height is climbed, one
// above it never is, however short or long the steps.
TEST(Move, LedgesAreClimbedUpToTheStepHeightAtEveryPace) {
    for (const float pace : {0.03f, 0.1f, 0.16f}) {
        for (const float high : {0.1f, 0.2f, 0.28f, 0.32f, 0.35f, 0.5f, 0.65f, 0.8f}) {
            SCOPED_TRACE(testing::Message() << high << " m ledge, " << pace << " m per step");
            ControllerScene scene;
            Ledge(scene, high);
            auto& controller = scene.Controller({0, 0, 0});
            float highest = 0;
            // The number of steps follows the pace, so each walk covers about 2.5 m. Whole steps
            // shorten it a little: 15 steps of 0.16 make 2.4 m, which is past z = 2 but still on
            // the ledge.
            for (int i = 0; i < static_cast<int>(2.5f / pace); ++i) {
                controller.Move({0, 0, pace});
                // Tracked at every step, because a controller that hopped up and fell back would
                // look right at the end.
                highest = std::max(highest, ControllerScene::Feet(controller).y);
            }
            const Vec3 feet = ControllerScene::Feet(controller);
            // Compared with the controller's own setting, so the expected outcome follows the step
            // height if that default changes.
            if (high < controller.stepOffset) {
                EXPECT_NEAR(feet.y, high, kTolerance);
                EXPECT_GT(feet.z, 2) << "walked on across the ledge";
            } else {
                EXPECT_LT(highest, controller.stepOffset) << "never higher than a step";
                EXPECT_NEAR(feet.y, 0, kTolerance);
                EXPECT_LT(feet.z, 1) << "stopped in front of the face";
            }
        }
    }
}

TEST(Move, OverlappingCharactersDriftApartInsteadOfJumping) {
    ControllerScene scene;
    scene.Ground();
    scene.Controller({0.4f, 0, 0}, false, "Other");
    auto& controller = scene.Controller({0, 0, 0});
    float longest = 0;
    Vec3 previous = controller.transform().position();
    for (int i = 0; i < 60; ++i) {
        // A move of 1 mm adds only 6 cm along z over the whole loop, so nearly all the travel
        // measured comes from the separation. The other capsule stands at +x, so the way out leads
        // to -x.
        controller.Move({0, 0, 0.001f});
        const Vec3 p = controller.transform().position();
        longest = std::max(longest, glm::length(Vec2{p.x - previous.x, p.z - previous.z}));
        previous = p;
    }
    // 2 cm per penetration test, a few tests a move: far less than the 0.68 m of overlap.
    EXPECT_LT(longest, 0.05f) << "no jump out of the other capsule";
    EXPECT_LT(previous.x, -0.6f) << "but it did get out";
}

TEST(Move, PushIntoSteepSlopeGainsAtMostOneMillimetre) {
    ControllerScene scene;
    scene.Ground();
    scene.Ramp(50, 1, 3, false);
    auto& controller = scene.Controller({0, 0, 0});
    float highest = 0;
    for (int i = 0; i < 40; ++i) {
        // The 40 steps add up to 4 m, enough to carry the controller far up the ramp if 50 degrees
        // could be climbed.
        controller.Move({0, 0, kWalk});
        highest = std::max(highest, ControllerScene::Feet(controller).y);
    }
    // The highest point of the whole walk is judged, so creeping up and sliding back would fail as
    // well. The check after it rules out a controller that passes by never moving.
    EXPECT_LE(highest, 0.001f);
    EXPECT_GT(ControllerScene::Feet(controller).z, 0.5f);  // it did reach the slope
}

TEST(Move, WalkingDownASlopeStaysGroundedEveryStep) {
    ControllerScene scene;
    scene.Ground();
    scene.Ramp(30, 1, 1, true);
    auto& controller = scene.Controller({0, 1, 4});
    for (int i = 0; i < 40; ++i) {
        controller.Move({0, 0, -kWalk});
        // Asserted after each step, since a controller that left the slope for a moment and landed
        // again would pass a check made only at the end.
        ASSERT_TRUE(controller.isGrounded()) << "step " << i;
    }
}

TEST(Move, StraightDownReportsBelowAndTheGroundNormal) {
    ControllerScene scene;
    scene.Ground();
    auto& controller = scene.Controller({0, 0.5f, 0});
    // The move is 1 m long but the floor is only 0.5 m below, so it has to be cut short by the
    // ground.
    EXPECT_EQ(controller.Move({0, -1, 0}), CollisionFlags::Below);
    EXPECT_TRUE(controller.isGrounded());
    // The normal is optional, and the assertion ends the test before the next line could
    // dereference an empty one.
    ASSERT_TRUE(controller.downCollisionNormal().has_value());
    EXPECT_NEAR(controller.downCollisionNormal()->y, 1, 1e-4f);
}

// The angle is measured from the wall's own direction: 0 would run parallel to the wall and 90
// straight into it. The expected value is the distance gained along x by one move of 1 m.
struct WallSlideCase {
    std::string name;
    bool slowAgainstWalls;
    float degreesIntoWall;
    float expectedAlongWall;
};

class WallSlideTest : public ::testing::TestWithParam<WallSlideCase> {};

TEST_P(WallSlideTest, SlidesAlongTheWallByTheSlowedRest) {
    const WallSlideCase& c = GetParam();
    ControllerScene scene;
    scene.Box({0, 1, 1.5f}, {40, 4, 1}, {0, 0, 0}, "Wall");  // face at z = 1, no ground
    auto& controller = scene.Controller({0, 0, 0}, c.slowAgainstWalls);
    controller.Move({0, 0, 1});  // up against the wall
    const Vec3 before = ControllerScene::Feet(controller);
    // The slide is measured from contact. If the first move stopped elsewhere, part of the second
    // would be spent reaching the wall and the expected distances would not apply.
    ASSERT_NEAR(before.z, kStopBeforeFaceAtOne, kTolerance);
    const float a = c.degreesIntoWall * math::kDeg2Rad;
    controller.Move({std::cos(a), 0, std::sin(a)});
    const Vec3 after = ControllerScene::Feet(controller);
    EXPECT_NEAR(after.x - before.x, c.expectedAlongWall, kTolerance);
    EXPECT_NEAR(after.z, before.z, kTolerance);
    // With no ground in the scene, nothing but the wall can be touched, so the flags must be
    // exactly Sides.
    EXPECT_EQ(controller.collisionFlags(), CollisionFlags::Sides);
}

// Slowed at 45 degrees, the controller gains cos 45 / cos 10, about 0.718 m. The two others slide
// the full 1 m; with slowing off that is more than the 0.707 m the move itself has along x, so the
// part blocked by the wall is turned into travel along it.
INSTANTIATE_TEST_SUITE_P(
    Walls, WallSlideTest,
    ::testing::Values(WallSlideCase{"Slowed45", true, 45,
                                    std::cos(45 * math::kDeg2Rad) / std::cos(10 * math::kDeg2Rad)},
                      WallSlideCase{"NotSlowedWithin10Degrees", true, 5, 1},
                      WallSlideCase{"FullSlideWhenSlowingIsOff", false, 45, 1}),
    [](const auto& info) { return info.param.name; });

TEST(Move, WedgedIntoACornerEndsWithoutPenetration) {
    ControllerScene scene;
    scene.Ground();
    scene.Box({0, 1, 1.5f}, {10, 2, 1}, {0, 0, 0}, "WallNorth");
    scene.Box({1.5f, 1, 0}, {1, 2, 10}, {0, 0, 0}, "WallEast");
    auto& controller = scene.Controller({0, 0, 0});
    for (int i = 0; i < 30; ++i) {
        controller.Move({kWalk, 0, kWalk});
        const Vec3 p = controller.transform().position();
        // Checked at every step, because an overlap that is resolved again later would not show in
        // the final position.
        ASSERT_FALSE(controller.CheckCapsule(p, false)) << "step " << i;
    }
    const Vec3 feet = ControllerScene::Feet(controller);
    EXPECT_NEAR(feet.x, kStopBeforeFaceAtOne, kTolerance);
    EXPECT_NEAR(feet.z, kStopBeforeFaceAtOne, kTolerance);
    EXPECT_NEAR(feet.y, 0, kTolerance);
}

TEST(Move, WedgedInANarrowVStopsWithoutOscillating) {
    ControllerScene scene;
    scene.Ground();
    // Two walls meeting at (0, 3) at 40 degrees: every slide along one runs into the other.
    const Vec3 apex{0, 1.5f, 3};
    for (float yaw : {20.0f, -20.0f}) {
        const float a = yaw * math::kDeg2Rad;
        // For a yaw of 20 this is about (0.34, 0, 0.94), the long axis of the turned box. Going
        // back half the box's length of 10 from the apex puts its far end on the apex, and the
        // opposite yaw mirrors it.
        const Vec3 along{std::sin(a), 0, std::cos(a)};
        scene.Box(apex - along * 5.0f, {0.2f, 3, 10}, {0, yaw, 0}, "Wall");
    }
    auto& controller = scene.Controller({0, 0, 0});
    Vec3 previous = controller.transform().position();
    float lastStep = 1;
    for (int i = 0; i < 60; ++i) {
        controller.Move({0, 0, kWalk});
        const Vec3 p = controller.transform().position();
        ASSERT_FALSE(controller.CheckCapsule(p, false)) << "step " << i;
        // Overwritten on every pass, so only the length of the last step is judged. A controller
        // bouncing between the walls would still be covering distance after 60 steps.
        lastStep = math::Distance(p, previous);
        previous = p;
    }
    EXPECT_LT(lastStep, 1e-3f);
    // The walls mirror each other about x = 0 and the push is straight along z, so a drift to
    // either side would mean that one wall is favoured.
    EXPECT_NEAR(previous.x, 0, kTolerance);
    EXPECT_NEAR(previous.y, 0, kTolerance);
    EXPECT_TRUE(controller.isGrounded());
}

TEST(Move, CollisionFiresOncePerColliderTouched) {
    ControllerScene scene;
    scene.Ground();
    scene.Box({0, 1, 1.5f}, {10, 2, 1}, {0, 0, 0}, "Wall");
    auto& controller = scene.Controller({0, 0, 0});
    // Done before the listener is added, so the events of the approach are not counted.
    controller.Move({0, 0, 1});  // against the wall, grounded
    std::map<std::string, int> seen;
    std::vector<CollisionInfo> infos;
    controller.collision.AddListener([&](const CollisionInfo& info) {
        ++seen[info.gameObject->name()];
        infos.push_back(info);
    });
    // Diagonal into the wall and down: several sweeps touch the wall and the ground.
    controller.Move({0.3f, -0.1f, 0.3f});
    controller.Move({0.3f, -0.1f, 0.3f});
    // Two moves with one event per collider each give 2 for the ground and 2 for the wall, however
    // many sweeps touched them within a move.
    EXPECT_EQ(seen, (std::map<std::string, int>{{"Ground", 2}, {"Wall", 2}}));
    for (const auto& info : infos) {
        EXPECT_NEAR(math::Magnitude(info.moveDirection), 1, 1e-4f);
        EXPECT_EQ(info.controller.Get(), &controller);
        EXPECT_EQ(info.collider->gameObject().name(), info.gameObject->name());
        // Scenery made by Box has a collider but no rigidbody, so the event carries none.
        EXPECT_EQ(info.rigidbody.Get(), nullptr);
    }
}

TEST(Move, ZeroMoveReportsNoHitAndZeroStepReportsNoVelocity) {
    ControllerScene scene;
    scene.Ground();
    scene.Box({0, 1, 1.5f}, {10, 2, 1}, {0, 0, 0}, "Wall");
    // Starts right at the stopping distance from the wall and on the ground, where even a tiny
    // sweep could report a hit.
    auto& controller = scene.Controller({0, 0, kStopBeforeFaceAtOne});
    int events = 0;
    controller.collision.AddListener([&](const CollisionInfo&) { ++events; });
    const Vec3 before = controller.transform().position();
    // No frame has run: the step duration is 0.
    EXPECT_EQ(controller.Move({0, 0, 0}), CollisionFlags::None);
    EXPECT_EQ(events, 0);
    EXPECT_EQ(controller.transform().position(), before);
    // This move has a length but still no duration. Dividing one by the other would give an
    // infinite velocity or NaN, so zero is expected instead.
    controller.Move({0, -0.1f, 0.2f});
    EXPECT_TRUE(math::IsFinite(controller.velocity()));
    EXPECT_EQ(controller.velocity(), vec3::zero);
}

TEST(Move, VelocityIsTheDisplacementPerStep) {
    ControllerScene scene;
    scene.Ground();
    auto& controller = scene.Controller({0, 0, 0});
    // One frame of 0.02 s gives the controller its step duration. The move of 0.1 m then makes 0.1
    // / 0.02 = 5 m/s.
    scene.world.Step(1, 0.02f);
    controller.Move({0, 0, kWalk});
    EXPECT_NEAR(controller.velocity().z, kWalk / 0.02f, 1e-3f);
    EXPECT_NEAR(controller.velocity().y, 0, 1e-3f);
}

}  // namespace
}  // namespace survival::test
