/*
 * Checks when a controller starts to slide on a steep slope, how fast it goes and what ends the
 * slide. A controller is dropped onto a ramp and grounded by one Move; after that the world's
 * steps drive the sliding state from NONE through STARTING to SLIDING. The tests read that state
 * between steps, so the frame length and the number of steps decide what they see.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/math/scalar.h"
#include "game/controller/character_controller_velt.h"
#include "tests/game/controller/controller_scene.h"
#include "tests/support/log_capture.h"

namespace survival::test {
namespace {

constexpr float kFrame = 0.02f;

/// A controller landed on a long ramp of `degrees` (slope limit 45), 6 m along it.
CharacterControllerVelt& OnRamp(ControllerScene& scene, float degrees) {
    scene.Ground();
    scene.Ramp(degrees, 0, 12, false);
    const float z = 6;
    const float surface = z * std::tan(degrees * math::kDeg2Rad);
    auto& controller = scene.Controller({0, surface + 0.5f, z}, false, "Player", false);
    controller.Move({0, -1, 0});
    return controller;
}

struct FirstFrameCase {
    float degrees;
    SlidingState expected;
};

class SlideFirstFrameTest : public ::testing::TestWithParam<FirstFrameCase> {};

// Being grounded is asserted first, so NONE at 40 degrees means the slope can be walked on, not
// that the controller is in the air. The case at exactly 45 fixes the limit itself as too steep.
TEST_P(SlideFirstFrameTest, StartsOnSlopesAtOrAboveTheLimit) {
    ControllerScene scene;
    auto& controller = OnRamp(scene, GetParam().degrees);
    ASSERT_TRUE(controller.isGrounded());
    scene.world.Step(1, kFrame);
    EXPECT_EQ(controller.slidingState(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Slopes, SlideFirstFrameTest,
                         ::testing::Values(FirstFrameCase{50, SlidingState::STARTING},
                                           FirstFrameCase{45, SlidingState::STARTING},
                                           FirstFrameCase{40, SlidingState::NONE}));

TEST(Slide, StartsSlidesAndSpeedsUpWithTheTimeOnTheSlope) {
    ControllerScene scene;
    auto& controller = OnRamp(scene, 50);
    const Vec3 velocityBefore = controller.velocity();
    const CollisionFlags flagsBefore = controller.collisionFlags();

    scene.world.Step(1, kFrame);
    ASSERT_EQ(controller.slidingState(), SlidingState::STARTING);
    const double started = scene.world.time().time();
    // Steps as long as the next frame still ends before the delay is over, so STARTING must hold
    // throughout. The two steps that follow carry the time past the delay even if the sum of
    // frames is slightly off.
    while (scene.world.time().time() + kFrame < started + controller.slideStartDelay) {
        scene.world.Step(1, kFrame);
        ASSERT_EQ(controller.slidingState(), SlidingState::STARTING);
    }
    scene.world.Step(2, kFrame);
    ASSERT_EQ(controller.slidingState(), SlidingState::SLIDING);

    const float startY = controller.transform().position().y;
    // The half frame of slack keeps rounding in the summed time from adding or dropping a step;
    // the loop ends after 55 frames of 0.02, at 1.1 s.
    while (scene.world.time().time() - started < 1.1 - kFrame / 2)
        scene.world.Step(1, kFrame);
    ASSERT_EQ(controller.slidingState(), SlidingState::SLIDING);
    const float elapsed = static_cast<float>(scene.world.time().time() - started);
    ASSERT_NEAR(elapsed, 1.1f, 1e-4f);
    // The speed grows with the time since STARTING, not since SLIDING, and with the slope's share
    // of 90 degrees: 50 / 90 * 9.81 * 1.1 is about 6.0 downward.
    EXPECT_NEAR(controller.lastSlideVerticalVelocity(), -(50.0f / 90.0f) * 9.81f * 1.1f, 2e-3f);
    EXPECT_LT(controller.transform().position().y, startY - 1);
    EXPECT_TRUE(controller.isGrounded());
    // Callers see only their own moves in these.
    EXPECT_EQ(controller.velocity(), velocityBefore);
    EXPECT_EQ(controller.collisionFlags(), flagsBefore);
}

TEST(Slide, SpeedIsCappedAtTheMaximum) {
    ControllerScene scene;
    auto& controller = OnRamp(scene, 50);
    // The normal of a surface that rises with z at 50 degrees: it points up and back toward
    // smaller z.
    const Vec3 n{0, std::cos(50 * math::kDeg2Rad), -std::sin(50 * math::kDeg2Rad)};
    EXPECT_NEAR(controller.CalculateSlideVerticalVelocity(n, 1.1f, 1, 10),
                -(50.0f / 90.0f) * 9.81f * 1.1f, 1e-4f);
    // Uncapped, 100 s would give about 545; the last argument limits the speed to 10, and the sign
    // stays negative for downward.
    EXPECT_FLOAT_EQ(controller.CalculateSlideVerticalVelocity(n, 100, 1, 10), -10);
}

TEST(Slide, AJumpEndsTheSlide) {
    ControllerScene scene;
    auto& controller = OnRamp(scene, 50);
    scene.world.Advance(0.3, kFrame);
    ASSERT_EQ(controller.slidingState(), SlidingState::SLIDING);
    LogCapture log;
    // The upward move ends the slide inside the call itself, with no world step in between.
    controller.Move({0, 0.05f, 0});
    EXPECT_EQ(controller.slidingState(), SlidingState::NONE);
    EXPECT_TRUE(log.Contains("CharacterControllerVelt: a jump stopped sliding: SLIDING"));
}

TEST(Slide, EndsOnceTheSlopeLiesBehind) {
    ControllerScene scene;
    scene.Ground();
    scene.Ramp(50, 0, 12, false);
    // Low on the ramp, so the slide runs out onto the flat ground at z < 0.
    auto& controller = scene.Controller({0, 0.6f * std::tan(50 * math::kDeg2Rad) + 0.3f, 0.6f},
                                        false, "Player", false);
    controller.Move({0, -1, 0});
    // Remembers that a slide took place, since the final NONE would also be seen on a controller
    // that never slid.
    bool slid = false;
    for (int i = 0; i < 150; ++i) {
        scene.world.Step(1, kFrame);
        slid = slid || controller.slidingState() == SlidingState::SLIDING;
    }
    EXPECT_TRUE(slid);
    EXPECT_EQ(controller.slidingState(), SlidingState::NONE);
    EXPECT_NEAR(ControllerScene::Feet(controller).y, 0, 0.003f);
}

TEST(Slide, UnknownStateIsLoggedAndKept) {
    ControllerScene scene;
    auto& controller = OnRamp(scene, 50);
    // Forces a value that the state handling does not know. The step must log it and carry on
    // without falling back to NONE.
    controller.SetSlidingStateForTest(static_cast<SlidingState>(7));
    LogCapture log;
    scene.world.Step(1, kFrame);
    EXPECT_TRUE(log.Contains("Unhandled sliding state: 7"));
    EXPECT_EQ(static_cast<int>(controller.slidingState()), 7);
}

}  // namespace
}  // namespace survival::test
