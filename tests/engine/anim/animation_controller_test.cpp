// Clip sampling, the choice of motion from animator parameters, and the limb solver, on a
// three-joint arm.

#include <gtest/gtest.h>

#include "engine/anim/animation_controller.h"
#include "engine/anim/animator.h"
#include "engine/anim/ik.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

/// Shoulder at 1.5 m, elbow 0.3 below it, hand 0.3 below that.
Skeleton Arm() {
    Skeleton s;
    // Each offset is relative to the parent joint, whose index comes second (-1 for the root), so
    // the hand rests at 1.5 - 0.3 - 0.3 = 0.9 m.
    s.joints.push_back({"Shoulder", -1, {0, 1.5f, 0}});
    s.joints.push_back({"Elbow", 0, {0, -0.3f, 0}});
    s.joints.push_back({"Hand", 1, {0, -0.3f, 0}});
    return s;
}

Vec3 HandOf(const Skeleton& s, const Pose& pose) {
    std::vector<glm::mat4> m;
    ModelSpaceMatrices(s, pose, m);
    // Matrices come in joint order, so 2 is the hand, and glm stores columns, so [3] is the
    // translation.
    return Vec3(m[2][3]);
}

TEST(Pose, ASampledClipInterpolatesAndWrapsWhenLooping) {
    const Skeleton s = Arm();
    AnimationClip clip{"Raise", 1, {}};
    const Quat up = glm::angleAxis(glm::radians(120.0f), Vec3{1, 0, 0});
    // Keys hold quaternions as x, y, z, w, so {0, 0, 0, 1} is no rotation; glm's own constructor
    // takes w first.
    clip.channels.push_back(
        {0, ClipChannel::Property::Rotation, {0, 1}, {{0, 0, 0, 1}, {up.x, up.y, up.z, up.w}}});
    // The straight arm is 0.6 long. Turned 120 degrees about X, the hand is at y = 1.5 + 0.3 and z
    // = -0.6 * sin 120 = -0.5196. Halfway, at 60 degrees, z is the same and only y = 1.5 - 0.3
    // tells the two apart. Looping, 1.5 wraps to 0.5; without looping, 3 holds the last key.
    struct Case {
        float time;
        bool loop;
        Vec3 hand;
    } cases[] = {{0, true, {0, 0.9f, 0}},
                 {0.5f, false, {0, 1.2f, -0.5196f}},
                 {1, false, {0, 1.8f, -0.5196f}},
                 {1.5f, true, {0, 1.2f, -0.5196f}},
                 {3, false, {0, 1.8f, -0.5196f}}};
    for (const Case& c : cases) {
        Pose pose = RestPose(s);
        SampleClip(clip, c.time, c.loop, pose);
        const Vec3 hand = HandOf(s, pose);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(hand[k], c.hand[k], 1e-3f) << "t=" << c.time;
    }
}

TEST(Ik, TheHandReachesAPointInReachAndStretchesTowardsOneBeyond) {
    const Skeleton s = Arm();
    // Distances from the shoulder are about 0.47, 0.4 and 0.57, all within the arm's 0.6.
    for (const Vec3 target :
         {Vec3{0.3f, 1.3f, 0.3f}, Vec3{0, 1.5f, 0.4f}, Vec3{0.2f, 1.0f, 0.2f}}) {
        Pose pose = RestPose(s);
        SolveTwoBone(s, pose, 0, 1, 2, target, {0, 0, -1}, 1);
        const Vec3 hand = HandOf(s, pose);
        EXPECT_LT(glm::length(hand - target), 1e-3f) << target.x << "," << target.y;
    }
    Pose pose = RestPose(s);
    SolveTwoBone(s, pose, 0, 1, 2, {0, 1.5f, 2}, {0, 0, -1}, 1);
    EXPECT_NEAR(HandOf(s, pose).z, 0.6f, 1e-3f) << "straight out towards the far point";
    pose = RestPose(s);
    // The same target as one reached above, so only the zero weight can leave the hand at its rest
    // height.
    SolveTwoBone(s, pose, 0, 1, 2, {0, 1.5f, 0.4f}, {0, 0, -1}, 0);
    EXPECT_NEAR(HandOf(s, pose).y, 0.9f, 1e-4f) << "no weight, no change";
}

TEST(AnimationControllerChoice, TheFirstMotionWhoseConditionsHoldPlays) {
    test::TestWorld world;
    GameObject& body = world.CreateObject("Body");
    auto& animator = body.AddComponent<Animator>();
    auto& controller = body.AddComponent<AnimationController>();
    auto motion = [](std::string clip, std::vector<std::string> when, float minSpeed = 0) {
        AnimationMotion m;
        m.clip = std::move(clip);
        m.when = std::move(when);
        m.minSpeed = minSpeed;
        return m;
    };
    controller.speedParameters = {"DirX", "DirZ"};
    // Order matters: the dead case is also airborne with DirY 5, so Jump would match if it came
    // before Death. Fall would likewise hide Jump, and Walk would hide Run. Idle has no conditions
    // and catches the rest.
    controller.motions = {motion("Death", {"DEAD"}),     motion("Jump", {"!OnGround", "DirY>0.5"}),
                          motion("Fall", {"!OnGround"}), motion("Run", {}, 6.5f),
                          motion("Walk", {}, 0.3f),      motion("Idle", {})};
    // Speed is the length of DirX and DirZ together: 3 and 4 give 5, under Run's 6.5, while 6 and
    // 6 give about 8.5.
    struct Case {
        bool dead, onGround;
        float x, y, z;
        const char* expected;
    } cases[] = {{false, true, 0, 0, 0, "Idle"},   {false, true, 3, 0, 4, "Walk"},
                 {false, true, 6, 0, 6, "Run"},    {false, false, 0, 2, 0, "Jump"},
                 {false, false, 0, -3, 0, "Fall"}, {true, false, 5, 5, 5, "Death"}};
    // Every parameter is set for each case, so nothing carries over from the one before.
    for (const Case& c : cases) {
        animator.SetBool("DEAD", c.dead);
        animator.SetBool("OnGround", c.onGround);
        animator.SetFloat("DirX", c.x);
        animator.SetFloat("DirY", c.y);
        animator.SetFloat("DirZ", c.z);
        const int chosen = controller.ChooseBaseMotion();
        ASSERT_GE(chosen, 0) << c.expected;
        EXPECT_EQ(controller.motions[std::size_t(chosen)].clip, c.expected);
    }
}

}  // namespace
}  // namespace survival
