/*
 * Checks that changing a controller's capsule either succeeds as a whole or leaves it as it was.
 * The tests place a controller near a floor, beam or wall, ask for a new height or center, and
 * then compare the feet, the collider and the transform with what they were. Crouching comes first
 * where standing up is the point, since the obstacle has to meet a capsule that grows.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "engine/physics/capsule_collider.h"
#include "game/controller/character_controller_velt.h"
#include "tests/game/controller/controller_scene.h"

namespace survival::test {
namespace {

constexpr float kTolerance = 0.003f;

// Compares bytes, not values within a tolerance, so a refused resize that changed the vector and
// then restored it with a rounding error would still be caught.
bool BitIdentical(const Vec3& a, const Vec3& b) {
    return std::memcmp(&a, &b, sizeof(Vec3)) == 0;
}

TEST(Resize, CrouchingKeepsTheFeetInPlace) {
    ControllerScene scene;
    scene.Ground();
    auto& controller = scene.Controller({0, 0, 0});
    const Vec3 feet = ControllerScene::Feet(controller);
    // Halving the height from 2 to 1 takes 0.5 off each end of the capsule, so the center has to
    // drop by 0.5 for the bottom to stay where it was.
    ASSERT_TRUE(controller.TrySetHeight(controller.defaultHeight() * 0.5f, true, true, false));
    EXPECT_FLOAT_EQ(controller.height, 1);
    EXPECT_NEAR(controller.center.y, kFeetCenterY - 0.5f, 1e-5f);
    const Vec3 after = ControllerScene::Feet(controller);
    EXPECT_NEAR(after.y, feet.y, 1e-5f);
    EXPECT_NEAR(after.x, feet.x, 1e-5f);
    EXPECT_NEAR(after.z, feet.z, 1e-5f);
    // The collider follows the capsule.
    auto* capsule = controller.GetComponent<CapsuleCollider>();
    EXPECT_FLOAT_EQ(capsule->height, 1);
    EXPECT_EQ(capsule->center, controller.center);
    // And standing up again in the open works.
    EXPECT_TRUE(controller.TryResetHeight(true, true, false));
    EXPECT_FLOAT_EQ(controller.height, 2);
    EXPECT_NEAR(controller.center.y, kFeetCenterY, 1e-5f);
}

TEST(Resize, StandingUpUnderABeamIsRefusedAndChangesNothing) {
    ControllerScene scene;
    scene.Ground();
    // The beam is 0.2 thick around y = 1.3, so it fills 1.2 to 1.4: a capsule of height 1 fits
    // below it and one of height 2 does not.
    scene.Box({0, 1.2f + 0.1f, 0}, {4, 0.2f, 0.4f}, {0, 0, 0}, "Beam");  // 1.2 m above the feet
    auto& controller = scene.Controller({0, 0, 0});
    ASSERT_TRUE(controller.TrySetHeight(1, true, true, false));
    const float height = controller.height;
    const Vec3 center = controller.center;
    const Vec3 position = controller.transform().position();
    EXPECT_FALSE(controller.CanSetHeight(2, true));
    EXPECT_FALSE(controller.TrySetHeight(2, true, true, true));
    EXPECT_EQ(std::memcmp(&height, &controller.height, sizeof(float)), 0);
    EXPECT_TRUE(BitIdentical(center, controller.center));
    EXPECT_TRUE(BitIdentical(position, controller.transform().position()));
}

TEST(Resize, HeightBelowTheDiameterIsRaisedToIt) {
    ControllerScene scene;
    scene.Ground();
    auto& controller = scene.Controller({0, 0, 0});
    EXPECT_FLOAT_EQ(controller.ValidateHeight(0.5f), 1);
    // Asks for 0.5, a quarter of 2, and gets the diameter of 1 instead of a refusal. The center
    // must follow the height actually set: lowered by 0.75 for the requested height, it would put
    // the feet 0.25 into the ground.
    ASSERT_TRUE(controller.TrySetHeight(controller.defaultHeight() * 0.25f, true, true, false));
    EXPECT_FLOAT_EQ(controller.height, 2 * controller.radius);
    EXPECT_NEAR(ControllerScene::Feet(controller).y, 0, 1e-5f);
}

// The grown capsule fits without its skin but the skin touches a wall; the push-out moves it
// free. Counting the controller's own collider (still at the old place) would undo it.
TEST(Resize, PushOutAfterAResizeIsKept) {
    ControllerScene scene;
    scene.Ground();
    // A wall whose face is 0.04 m from the capsule's side: inside the 0.08 m skin.
    scene.Box({0, 1.5f, 0.5f + 0.04f + 0.5f}, {4, 3, 1}, {0, 0, 0}, "Wall");
    auto& controller = scene.Controller({0, 0, 0});
    ASSERT_TRUE(controller.TrySetHeight(1, true, false, false));
    // Taken after the crouch, so the difference below holds just the push-out of the second
    // resize. The wall's face is at z = 0.54 and the capsule's side at 0.5; moving back 0.041
    // leaves a gap of 0.081, the skin plus 0.001.
    const Vec3 before = controller.transform().position();
    ASSERT_TRUE(controller.TrySetHeight(2, true, true, false));
    const Vec3 after = controller.transform().position();
    EXPECT_FLOAT_EQ(controller.height, 2);
    // Pushed back until the skin is 0.001 clear of the wall.
    EXPECT_NEAR(after.z - before.z, -(0.08f - 0.04f + 0.001f), kTolerance);
    EXPECT_FALSE(controller.CheckCapsule(after, true));
}

TEST(Resize, CheckCapsuleIgnoresTheOwnColliderOnly) {
    ControllerScene scene;
    // There is no ground here, so the controller's own collider is all that the first check could
    // hit.
    auto& controller = scene.Controller({0, 0, 0}, false, "Player", false);
    EXPECT_FALSE(controller.CheckCapsule(controller.transform().position(), true));
    // The gap of 0.05 is smaller than the 0.08 skin, so the answer depends on whether the skin is
    // counted.
    scene.Box({0, 1, 0.55f + 0.5f}, {4, 2, 1}, {0, 0, 0}, "Wall");  // 0.05 from the side
    EXPECT_TRUE(controller.CheckCapsule(controller.transform().position(), true));
    EXPECT_FALSE(controller.CheckCapsule(controller.transform().position(), false));
}

TEST(Resize, CenterAndHeightTogetherAreRefusedWhereTheyDoNotFit) {
    ControllerScene scene;
    scene.Ground();
    scene.Box({0, 1.2f + 0.1f, 0}, {4, 0.2f, 0.4f}, {0, 0, 0}, "Beam");
    auto& controller = scene.Controller({0, 0, 0});
    // Height 1 around 0.58 spans 0.08 to 1.08, below the beam. Moving that same capsule to 1.08
    // would span 0.58 to 1.58 and cross the beam, so the center alone is refused too.
    ASSERT_TRUE(controller.TrySetHeightAndCenter(1, {0, 0.58f, 0}, true, false));
    EXPECT_FLOAT_EQ(controller.height, 1);
    EXPECT_NEAR(controller.center.y, 0.58f, 1e-6f);
    EXPECT_FALSE(controller.TryResetHeightAndCenter(true, false));
    EXPECT_FLOAT_EQ(controller.height, 1);
    EXPECT_FALSE(controller.TrySetCenter({0, 1.08f, 0}, true, false));
    EXPECT_NEAR(controller.center.y, 0.58f, 1e-6f);
}

}  // namespace
}  // namespace survival::test
