/*
 * Checks the animator's named parameters and its playback clock. Parameters are written and read
 * by name, hold on to their type, and can be limited to a declared list; a trigger stays set until
 * it is consumed or reset. The clock test steps a world in 0.02 s frames and compares the
 * normalized time, which is the time played divided by the length of the state.
 */
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

TEST(Animator, ParametersByNameKeepTheirType) {
    test::TestWorld world;
    auto& animator = world.CreateObject("Body").AddComponent<Animator>();
    animator.SetBool("MOVING", true);
    animator.SetFloat("Speed", 3.5f);
    animator.SetTrigger("UPPERBODY_USED");
    EXPECT_TRUE(animator.GetBool("MOVING"));
    EXPECT_FLOAT_EQ(animator.GetFloat("Speed"), 3.5f);
    EXPECT_TRUE(animator.IsTriggerSet("UPPERBODY_USED"));

    // A write of the wrong type is dropped; the value stays.
    animator.SetFloat("MOVING", 0);
    EXPECT_TRUE(animator.GetBool("MOVING"));
    EXPECT_FLOAT_EQ(animator.GetFloat("MOVING"), 0);

    // Consuming reads and clears in one go, so the second call finds nothing.
    EXPECT_TRUE(animator.ConsumeTrigger("UPPERBODY_USED"));
    EXPECT_FALSE(animator.ConsumeTrigger("UPPERBODY_USED"));
    animator.SetTrigger("UPPERBODY_USED");
    animator.ResetTrigger("UPPERBODY_USED");
    EXPECT_FALSE(animator.IsTriggerSet("UPPERBODY_USED"));
    EXPECT_FALSE(animator.GetBool("never written"));
}

TEST(Animator, DeclaredParametersRefuseOthers) {
    test::TestWorld world;
    GameObject& door = world.CreateUnconstructedObject("Door", nullptr);
    auto& animator = door.AddComponent<Animator>();
    // The list is filled in while the object is still unconstructed, so it stands before
    // FinishConstruction runs and before the first write.
    animator.parameters = {"Open:bool", "Speed:float"};
    world.FinishConstruction(door);
    animator.SetBool("Open", true);
    animator.SetBool("Opne", true);
    EXPECT_TRUE(animator.GetBool("Open"));
    EXPECT_FALSE(animator.HasParameter("Opne"));
}

TEST(Animator, NormalizedTimeRunsWithPlaybackSpeed) {
    test::TestWorld world;
    auto& animator = world.CreateObject("Body").AddComponent<Animator>();
    animator.stateLength = 2;
    world.Step(50);  // 1 s
    EXPECT_NEAR(animator.normalizedTime(), 0.5f, 1e-4f);
    animator.speed = 0;
    world.Step(50);
    EXPECT_NEAR(animator.normalizedTime(), 0.5f, 1e-4f);
    // 1 s at double speed over a 2 s state adds 1.0 to the 0.5 already played.
    animator.speed = 2;
    world.Step(50);
    EXPECT_NEAR(animator.normalizedTime(), 1.5f, 1e-3f) << "looping states run on past 1";
    animator.Play("Climb");
    EXPECT_EQ(animator.currentState(), "Climb");
    EXPECT_FLOAT_EQ(animator.normalizedTime(), 0);
    animator.loop = false;
    // 100 frames are 2 s, at least one full length of the state; without looping the time halts at
    // exactly 1.
    world.Step(100);
    EXPECT_FLOAT_EQ(animator.normalizedTime(), 1);
}

}  // namespace
}  // namespace survival
