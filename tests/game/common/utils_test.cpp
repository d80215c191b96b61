/*
 * Checks casts that ignore their caster, pitch clamping, noun parsing, distances between
 * colliders, vertical reachability and random points on the nav mesh. The cast and reachability
 * tests build a new physics scene for every row of their tables, so no collider or changed layer
 * carries over to the next row. The nav mesh test depends on order: it asks for a point before a
 * mesh exists, and only then builds one from the boxes already placed.
 */
#include "game/common/utils.h"

#include <gtest/gtest.h>

#include "engine/math/scalar.h"
#include "engine/nav/nav_mesh.h"
#include "engine/nav/nav_mesh_builder.h"
#include "tests/support/physics_scene.h"

namespace survival {
namespace {

using test::PhysicsScene;

TEST(Utils, CastsWithoutTheCasterRestoreEveryLayerAfterHitAndMiss) {
    struct Case {
        const char* name;
        bool sphere;
        bool targetThere;
    };
    const std::vector<Case> cases = {
        {"ray, hit", false, true},
        {"ray, miss", false, false},
        {"sphere, hit", true, true},
        {"sphere, miss", true, false},
    };
    for (const auto& c : cases) {
        PhysicsScene scene;
        // The caster: a body with a child and an inactive grandchild, all on own layers and all
        // in the way of the cast.
        BoxCollider& body = scene.Box({0, 0, 0}, {2, 2, 2}, {0, 0, 0}, "Caster", 8);
        // Each part of the caster has a layer of its own, 8, 9 and 0. Putting one common layer
        // back on the whole hierarchy would therefore fail the checks after the cast.
        BoxCollider& hand = scene.Box({0, 0, 1.5f}, {1, 1, 1}, {0, 0, 0}, "Hand", 9);
        hand.transform().SetParent(&body.transform());
        BoxCollider& weapon = scene.Box({0, 0, 2.5f}, {1, 1, 1}, {0, 0, 0}, "Weapon", 0);
        weapon.transform().SetParent(&hand.transform());
        weapon.gameObject().SetActive(false);
        BoxCollider* target =
            c.targetThere ? &scene.Box({0, 0, 6}, {1, 1, 1}, {0, 0, 0}, "Target") : nullptr;

        // The cast starts at z = -0.5, inside the body, and runs through the hand before it can
        // reach the target, whose near face is at z = 5.5. The ray therefore travels 6, and the
        // sphere stops its radius of 0.25 earlier, at 5.75.
        const std::optional<RaycastHit> hit =
            c.sphere ? Utils::SphereCastWithout({0, 0, -0.5f}, 0.25f, {0, 0, 1}, 20,
                                                body.gameObject(), LayerMask::Everything())
                     : Utils::RaycastWithout({0, 0, -0.5f}, {0, 0, 1}, 20, body.gameObject(),
                                             LayerMask::Everything());
        ASSERT_EQ(hit.has_value(), c.targetThere) << c.name;
        if (hit) {
            EXPECT_EQ(hit->collider.Get(), target) << c.name;
            EXPECT_NEAR(hit->distance, c.sphere ? 5.75f : 6, 1e-3f) << c.name;
        }
        // Checked in the rows that miss as well, since a cast that finds nothing must also put the
        // layers back. The inactive weapon is held to the same rule.
        EXPECT_EQ(body.gameObject().layer(), 8) << c.name;
        EXPECT_EQ(hand.gameObject().layer(), 9) << c.name;
        EXPECT_EQ(weapon.gameObject().layer(), 0) << c.name;
        // A plain ray from the same place still hits the caster itself.
        auto plain = scene.physics.Raycast({0, 0, -5}, {0, 0, 1}, 20);
        ASSERT_TRUE(plain);
        EXPECT_EQ(plain->collider.Get(), &body) << c.name;
    }
}

TEST(Utils, ClampRotationAroundXAxisClampsThePitch) {
    struct Case {
        float pitch, min, max, expected;
    };
    // The limits need not surround zero: in the last row a pitch of 0 is raised to the minimum of
    // 10.
    const std::vector<Case> cases = {
        {100, -90, 90, 90}, {-120, -90, 90, -90}, {30, -90, 90, 30},
        {80, -60, 60, 60},  {-45, -60, 60, -45},  {0, 10, 20, 10},
    };
    for (const auto& c : cases) {
        const Quat q = math::AngleAxis(c.pitch, vec3::right);
        const Quat clamped = Utils::ClampRotationAroundXAxis(q, c.min, c.max);
        // The result is scaled so that w is 1 and is therefore not a unit quaternion in general.
        // In that form x is the tangent of half the pitch, which is why the next check takes twice
        // the arctangent: x = 1 stands for 90 degrees.
        EXPECT_FLOAT_EQ(clamped.w, 1) << c.pitch;
        EXPECT_NEAR(2 * std::atan(clamped.x) * math::kRad2Deg, c.expected, 1e-3f) << c.pitch;
        EXPECT_NEAR(clamped.y, 0, 1e-6f);
        EXPECT_NEAR(clamped.z, 0, 1e-6f);
    }
}

TEST(Utils, ParseLastNounAndClamp) {
    // The last capital letter starts the noun, and the lower-case letters after it complete it.
    // Text without a capital gives an empty result, a lone final capital counts as a noun, and the
    // trailing digit of "Weapon2" is dropped.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"EquipmentWeapon", "Weapon"},
        {"weapon", ""},
        {"Potion", "Potion"},
        {"ItemAmmoX", "X"},
        {"", ""},
        {"Equipment Weapon2", "Weapon"},
        {"HTMLParser", "Parser"},
        {"healthPotion", "Potion"},
    };
    for (const auto& [text, noun] : cases)
        EXPECT_EQ(Utils::ParseLastNoun(text), noun) << text;
    EXPECT_EQ(Utils::Clamp(-1, 0, 10), 0);
    EXPECT_EQ(Utils::Clamp(11, 0, 10), 10);
    // A value inside the range keeps its fraction even though the limits are written as integers.
    EXPECT_EQ(Utils::Clamp(2.5, 0, 10), 2.5);
}

TEST(Utils, ClosestDistanceBetweenColliders) {
    PhysicsScene scene;
    BoxCollider& a = scene.Box({0, 0, 0}, {1, 1, 1});
    BoxCollider& b = scene.Box({2, 0, 0}, {1, 1, 1});
    BoxCollider& overlapping = scene.Box({0.5f, 0.5f, 0}, {1, 1, 1});
    SphereCollider& ball = scene.Sphere({0, 5, 0}, 1);
    // The unit boxes have facing sides at x = 0.5 and x = 1.5, a gap of 1 in whichever order they
    // are passed. Overlapping boxes give exactly 0, not a negative depth. The ball's lowest point
    // is at y = 4 and the box's top at 0.5, hence 3.5.
    EXPECT_NEAR(Utils::ClosestDistance(a, b), 1, 1e-5f);
    EXPECT_NEAR(Utils::ClosestDistance(b, a), 1, 1e-5f);
    EXPECT_EQ(Utils::ClosestDistance(a, overlapping), 0);
    EXPECT_NEAR(Utils::ClosestDistance(a, ball), 3.5f, 1e-5f);
}

TEST(Utils, IsReachableVerticallyNeedsAClearLine) {
    struct Case {
        const char* name;
        bool wall;
        Vec3 targetAt;
        float maxDistance;
        bool reachable;
    };
    const std::vector<Case> cases = {
        {"open ground", false, {3, 1, 0}, 5, true},
        {"wall between", true, {3, 1, 0}, 5, false},
        {"too far", false, {3, 1, 0}, 1, false},
        // On a 1 m box next to the origin, through the top or the bottom line.
        {"on a low box", false, {1.5f, 2, 0}, 2, true},
    };
    for (const auto& c : cases) {
        PhysicsScene scene;
        scene.Box({0, -0.5f, 0}, {20, 1, 20}, {0, 0, 0}, "Ground");
        CapsuleCollider& monster = scene.Capsule({0, 1, 0}, 0.5f, 2, "Monster");
        if (c.wall) scene.Box({1.5f, 2, 0}, {0.2f, 4, 6}, {0, 0, 0}, "Wall");
        // The target's height doubles as the switch for the crate. Its top is at y = 1, just where
        // the feet of a 2 m capsule centred at y = 2 come to rest.
        if (c.targetAt.y > 1) scene.Box({1.5f, 0.5f, 0}, {1, 1, 1}, {0, 0, 0}, "Crate");
        CapsuleCollider& player = scene.Capsule(c.targetAt, 0.4f, 2, "Player");
        EXPECT_EQ(Utils::IsReachableVertically(monster, player, c.maxDistance), c.reachable)
            << c.name;
    }
}

TEST(Utils, RandomPointsOnTheNavMesh) {
    PhysicsScene scene;
    scene.Box({0, -0.5f, 0}, {20, 1, 20}, {0, 0, 0}, "Ground");
    scene.Box({0, 1, 0}, {20, 2, 1}, {0, 0, 0}, "Wall");  // splits the ground in two
    // A fixed seed makes the generator produce the same numbers on every run, so a failure can be
    // repeated.
    std::mt19937 random(3);
    const Vec3 start{0, 0, -3};
    // No mesh yet: the position comes back.
    EXPECT_EQ(Utils::RandomUnitCircleOnNavMesh(scene.world, start, 2, random), start);
    ASSERT_NE(BuildNavMesh(scene.world), nullptr);
    // With 0 in place of the 10 used below, the start comes back although a mesh now exists.
    EXPECT_EQ(Utils::ReachableRandomUnitCircleOnNavMesh(scene.world, start, 5, 0, random), start);
    for (int i = 0; i < 40; ++i) {
        const Vec3 p = Utils::RandomUnitCircleOnNavMesh(scene.world, start, 2, random);
        // The bound is twice the radius of 2 plus 0.2 of slack, so a point may lie farther out
        // than the radius itself.
        EXPECT_LE(math::Distance(p, start), 2 * 2 + 0.2f);
        EXPECT_NEAR(p.y, 0, 0.15f);
        // Reachable points never lie behind the wall.
        const Vec3 q = Utils::ReachableRandomUnitCircleOnNavMesh(scene.world, start, 5, 10, random);
        // The wall fills z from -0.5 to 0.5. A radius of 5 around z = -3 reaches across it to z =
        // 2, so the search has to turn down points on the far side.
        EXPECT_LT(q.z, -0.9f);
    }
}

}  // namespace
}  // namespace survival
