// The local player's movement in the default scene, driven by scripted input.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/key_code.h"
#include "tests/game/movement/movement_scene.h"

namespace survival {
namespace {

using test::MovementScene;

// Drops y, so climbing or falling adds nothing: a velocity of (3, 7, 4) gives 5.
float HorizontalSpeed(const Vec3& v) {
    return std::sqrt(v.x * v.x + v.z * v.z);
}

TEST(Movement, SlowFallStaysOnFootAndMayJumpFastFallLandsIdle) {
    MovementScene slow;
    // Starting 0.3 m up, the player is off the ground after one 0.02 s frame but has had little
    // time to gain fall speed.
    PlayerMovement& m = slow.Player({0, 0.3f, -30});
    slow.Frame();
    ASSERT_FALSE(slow.controller->isGrounded());
    EXPECT_EQ(m.state, MoveState::IDLE) << "falling slower than the tolerance";
    slow.input->Tap(KeyCode::Space);
    slow.Frames(2);
    EXPECT_EQ(m.state, MoveState::AIRBORNE) << "the jump is accepted mid-fall";
    EXPECT_GT(m.velocity().y, 0);

    MovementScene fast;
    PlayerMovement& f = fast.Player({0, 5, -30});
    // Waiting for AIRBORNE first matters: a short fall still reads IDLE, so waiting for IDLE alone
    // could succeed before the player has really fallen.
    EXPECT_TRUE(fast.Until([&] { return f.state == MoveState::AIRBORNE; }, 1));
    EXPECT_TRUE(fast.Until([&] { return f.state == MoveState::IDLE; }, 3));
    EXPECT_NEAR(fast.controller->GetFootWorldPosition().y, 0, 0.05f);
}

TEST(Movement, CrouchUnderTheBeamStaysCrouchedStandsInTheOpen) {
    MovementScene s;
    PlayerMovement& m = s.Player({-22, 0, 0});
    s.input->Tap(KeyCode::C);
    s.Frames(3);
    ASSERT_EQ(m.state, MoveState::CROUCHING);
    // The axis stays held until ClearAxis, so each strafe lasts exactly as long as its Until loop.
    s.input->HoldAxis("Horizontal", 1);  // facing +z, strafing right goes +x under the beam
    EXPECT_TRUE(s.Until([&] { return m.transform().position().x > -20; }, 3));
    s.input->ClearAxis("Horizontal");
    s.Frames(10);
    // The same key that crouched the player now asks to stand; under the beam the request has to
    // leave the state unchanged.
    s.input->Tap(KeyCode::C);
    s.Frames(3);
    EXPECT_EQ(m.state, MoveState::CROUCHING) << "standing up does not fit under the beam";
    s.input->HoldAxis("Horizontal", 1);
    EXPECT_TRUE(s.Until([&] { return m.transform().position().x > -18; }, 3));
    s.input->ClearAxis("Horizontal");
    s.Frames(10);
    s.input->Tap(KeyCode::C);
    s.Frames(3);
    EXPECT_EQ(m.state, MoveState::IDLE);
    // Checks the capsule as well as the state, since a player could read IDLE while still at
    // crouched height.
    EXPECT_FLOAT_EQ(s.controller->height, s.controller->defaultHeight());
}

TEST(Movement, RunsWhileEnduranceLastsWalksWithout) {
    struct Case {
        bool endurance;
        MoveState state;
        float speed;
    };
    // Both cases get the same keys and a fresh scene, so endurance alone decides between 8 and 5
    // m/s.
    for (const Case c : {Case{true, MoveState::RUNNING, 8}, Case{false, MoveState::WALKING, 5}}) {
        MovementScene s;
        PlayerMovement& m = s.Player({0, 0, -30});
        if (!c.endurance) s.endurance->SetCurrent(0);
        s.input->Press(KeyCode::LeftShift);
        s.input->HoldAxis("Vertical", 1);
        // 50 frames of 0.02 s give the player one second to reach full speed.
        s.Frames(50);
        EXPECT_EQ(m.state, c.state);
        EXPECT_NEAR(HorizontalSpeed(m.velocity()), c.speed, 0.1f);
        EXPECT_EQ(m.moveState(), c.state) << "what endurance drains by";
    }
}

TEST(Movement, SwimsInDeepWaterAtTheClampedHeight) {
    MovementScene s;
    PlayerMovement& m = s.Player({-33, 0, -40});
    s.input->HoldAxis("Horizontal", -1);
    EXPECT_TRUE(s.Until([&] { return m.state == MoveState::SWIMMING; }, 4));
    s.input->ClearAxis("Horizontal");
    // Three seconds without input let the body settle before its height is measured.
    s.Frames(150);
    EXPECT_EQ(m.state, MoveState::SWIMMING);
    // A quarter of the standing height is less than the capsule's diameter.
    EXPECT_FLOAT_EQ(s.controller->height, 2 * s.controller->radius);
    // The capsule's lowest point, not its centre, ends up swimSurfaceOffset below y = 0.
    EXPECT_NEAR(s.controller->bounds().min().y, -m.swimSurfaceOffset, 0.05f);
}

TEST(Movement, ClimbsTheLadderWithoutGravityAndIdlesAfterLeavingIt) {
    MovementScene s;
    PlayerMovement& m = s.Player({26.3f, 0, -20});
    // Distance 0 is first person, the stricter case for the free look check below.
    s.look->distance = 0;
    s.input->HoldAxis("Horizontal", 1);
    ASSERT_TRUE(s.Until([&] { return m.state == MoveState::CLIMBING; }, 2));
    s.input->ClearAxis("Horizontal");
    s.Frame();
    EXPECT_TRUE(s.look->IsFreeLooking()) << "a ladder forces free look, even in first person";
    s.input->HoldAxis("Vertical", 1);
    // Half a second is short enough to still be on the ladder when the speeds are read.
    s.Frames(25);
    EXPECT_EQ(m.state, MoveState::CLIMBING);
    EXPECT_NEAR(m.velocity().y, m.climbSpeed, 0.05f);
    EXPECT_NEAR(HorizontalSpeed(m.velocity()), 0, 0.05f);
    // Vertical is still held, so the player climbs until the ladder ends; the state is then read
    // on the very frame climbing stops.
    ASSERT_TRUE(s.Until([&] { return m.state != MoveState::CLIMBING; }, 4));
    EXPECT_EQ(m.state, MoveState::IDLE);
    EXPECT_EQ(m.ladderCollider(), nullptr);
}

TEST(Movement, NoJumpWhileSliding) {
    MovementScene s;
    PlayerMovement& m = s.Player({0, 0, -30});
    // The flag is set by hand and no frame runs, so scripted input plays no part in either answer.
    m.jumpKeyPressed = true;
    EXPECT_TRUE(m.EventJumpRequested());
    s.controller->SetSlidingStateForTest(SlidingState::SLIDING);
    EXPECT_FALSE(m.EventJumpRequested());
}

TEST(Movement, FootstepsNeverRepeatAClipAndCopeWithFewClips) {
    MovementScene s;
    PlayerMovement& m = s.Player({0, 0, -30});
    ASSERT_TRUE(s.controller->isGrounded());
    m.footstepSounds.clear();
    // With no clips there is nothing to expect; the call only has to return without crashing.
    m.PlayFootStepAudio();
    m.footstepSounds = {"only"};
    m.PlayFootStepAudio();
    // A lone clip has no alternative, so it must still be chosen.
    EXPECT_EQ(m.footstepOrder().front(), "only");
    m.footstepSounds = {"a", "b", "c"};
    std::string last = m.footstepOrder().front();
    // Twenty plays of three clips must reuse clips, so only back-to-back repeats are ruled out.
    for (int i = 0; i < 20; ++i) {
        m.PlayFootStepAudio();
        EXPECT_NE(m.footstepOrder().front(), last);
        last = m.footstepOrder().front();
    }
}

}  // namespace
}  // namespace survival
