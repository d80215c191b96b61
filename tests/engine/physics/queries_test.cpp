// Queries against small hand-built scenes, with the values worked out by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>

#include "engine/math/scalar.h"
#include "engine/physics/detail/primitives.h"
#include "tests/support/physics_scene.h"

namespace survival {
namespace {

using test::PhysicsScene;

// Bullet's sweeps converge iteratively; a millimetre is far below what callers resolve.
constexpr float kTolerance = 1e-3f;

// Compares each axis on its own, so a failure shows which one is off, and what names the case.
void ExpectVec(const Vec3& actual, const Vec3& expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, kTolerance) << what;
}

// One ray against one shape. build puts the shape into a fresh scene and returns the collider that
// must be hit. The direction need not have length 1; distance is measured in world units along it
// all the same.
struct RayCase {
    const char* name;
    std::function<Collider&(PhysicsScene&)> build;
    Vec3 origin, direction;
    float distance;
    Vec3 normal;
};

TEST(PhysicsQueries, RayFirstHitDistanceAndNormal) {
    const float cos30 = std::cos(30 * math::kDeg2Rad);
    const std::vector<RayCase> cases = {
        {"box face",
         [](PhysicsScene& s) -> Collider& {
             // The box is 2 deep around z = 5, so its near face is at z = 4.
             return s.Box({0, 0, 5}, {2, 2, 2});
         },
         {0, 0, 0},
         {0, 0, 1},
         4,
         {0, 0, -1}},
        {"box from above at an angle",
         [](PhysicsScene& s) -> Collider& {
             // The top is at y = 0.5, which is 4.5 below the origin. The ray moves as far forward
             // as down, so its path is 4.5 * sqrt(2), about 6.36, and ends at z = 0.
             return s.Box({0, 0, 0}, {10, 1, 10});
         },
         {0, 5, -4.5f},
         {0, -1, 1},
         4.5f * std::sqrt(2.0f),
         {0, 1, 0}},
        {"sphere",
         [](PhysicsScene& s) -> Collider& {
             // The ray runs through the centre, so the hit lies one radius before it: 10 - 1.5 =
             // 8.5.
             return s.Sphere({0, 0, 10}, 1.5f);
         },
         {0, 0, 0},
         {0, 0, 1},
         8.5f,
         {0, 0, -1}},
        {"capsule side",
         [](PhysicsScene& s) -> Collider& {
             // The ray meets the straight part of the capsule at the height of its centre, one
             // radius before the axis: 3 - 0.5 = 2.5.
             return s.Capsule({3, 1, 0}, 0.5f, 2);
         },
         {0, 1, 0},
         {1, 0, 0},
         2.5f,
         {-1, 0, 0}},
        {"30 degree slope",
         [](PhysicsScene& s) -> Collider& {
             // The top face lies 0.5 from the centre along its normal. Measured straight up that
             // is 0.5 / cos 30, about 0.577, so the ray from y = 10 travels about 9.423.
             return s.Box({0, 0, 0}, {10, 1, 10}, {0, 0, 30});
         },
         {0, 10, 0},
         {0, -1, 0},
         10 - 0.5f / cos30,
         math::Euler(0, 0, 30) * vec3::up},
        {"two-triangle floor",
         [](PhysicsScene& s) -> Collider& { return s.TwoTriangleFloor(10, 0.25f); },
         {1, 5, 2},
         {0, -1, 0},
         4.75f,
         {0, 1, 0}},
        {"height field",
         [](PhysicsScene& s) -> Collider& {
             GameObject& o = s.world.CreateObject("Terrain");
             auto& h = o.AddComponent<HeightFieldCollider>();
             // Three samples along each side call for the nine heights assigned below.
             h.samplesX = h.samplesZ = 3;
             h.size = {10, 2, 10};
             // Heights are fractions of size.y: 0.5 * 2 puts the flat surface at y = 1, four below
             // the ray's origin.
             h.heights.assign(9, 0.5f);
             h.Refresh();
             return h;
         },
         {3, 5, 3},
         {0, -1, 0},
         4,
         {0, 1, 0}},
    };
    for (const auto& c : cases) {
        // A new scene for each case, so no shape from an earlier one can get in the ray's way.
        PhysicsScene scene;
        Collider& target = c.build(scene);
        auto hit = scene.physics.Raycast(c.origin, c.direction);
        ASSERT_TRUE(hit) << c.name;
        EXPECT_EQ(hit->collider.Get(), &target) << c.name;
        EXPECT_NEAR(hit->distance, c.distance, kTolerance) << c.name;
        ExpectVec(hit->normal, c.normal, c.name);
        // The hit point must agree with the distance, which takes a direction of length 1; for {0,
        // -1, 1} the raw vector would overshoot.
        ExpectVec(hit->point, c.origin + math::Normalized(c.direction) * c.distance, c.name);
        // A range one centimetre too short must find nothing, which shows that the limit is
        // measured in the same units as the distance.
        EXPECT_FALSE(scene.physics.Raycast(c.origin, c.direction, c.distance - 0.01f)) << c.name;
    }
}

// The capsule touches once its axis is one radius from the wall, a gap of 5 - radius along x. A
// slanted path is longer by the direction's length over its x part: for {1, 0, sqrt(3)} that is 2,
// so a radius of 0.4 gives 4.6 * 2 = 9.2.
TEST(PhysicsQueries, CapsuleCastStopsAtWallAtComputedDistance) {
    struct Case {
        const char* name;
        float radius;
        Vec3 direction;
        float distance;
    };
    // The wall's near face is the plane x = 5; the capsule's axis is at x = 0.
    const std::vector<Case> cases = {
        {"head on", 0.5f, {1, 0, 0}, 4.5f},
        {"thin capsule", 0.25f, {1, 0, 0}, 4.75f},
        {"at 45 degrees", 0.5f, {1, 0, 1}, 4.5f * std::sqrt(2.0f)},
        {"at 60 degrees", 0.4f, {1, 0, std::sqrt(3.0f)}, 4.6f * 2},
    };
    for (const auto& c : cases) {
        PhysicsScene scene;
        scene.Box({0, -0.5f, 0}, {40, 1, 40}, {0, 0, 0}, "Ground");
        BoxCollider& wall = scene.Box({5.5f, 2, 0}, {1, 4, 40}, {0, 0, 0}, "Wall");
        // With the largest radius, 0.5, the capsule's lowest point is at y = 0.1, clear of the
        // ground, so only the wall can stop it.
        const Vec3 p1{0, 0.6f, 0}, p2{0, 1.6f, 0};
        auto hit = scene.physics.CapsuleCast(p1, p2, c.radius, c.direction, 20);
        ASSERT_TRUE(hit) << c.name;
        EXPECT_EQ(hit->collider.Get(), &wall) << c.name;
        EXPECT_NEAR(hit->distance, c.distance, kTolerance) << c.name;
        ExpectVec(hit->normal, {-1, 0, 0}, c.name);
        // The contact point lies on the wall's face, not on the capsule's axis.
        EXPECT_NEAR(hit->point.x, 5, kTolerance) << c.name;
        EXPECT_FALSE(scene.physics.CapsuleCast(p1, p2, c.radius, c.direction, c.distance - 0.01f))
            << c.name;
    }
}

// Standing on a surface must not block movement along it or away from it. Otherwise a character on
// the ground could never take a step, as each sweep would stop at distance 0.
TEST(PhysicsQueries, SweepsStartingInContactFindOnlyWhatTheyMoveInto) {
    PhysicsScene scene;
    BoxCollider& ground = scene.Box({0, -0.5f, 0}, {20, 1, 20}, {0, 0, 0}, "Ground");
    // A sphere resting on the ground: sliding along it finds nothing, pressing into it does.
    EXPECT_FALSE(scene.physics.SphereCast({0, 0.5f, 0}, 0.5f, {1, 0, 0}, 5));
    EXPECT_FALSE(scene.physics.SphereCast({0, 0.5f, 0}, 0.5f, {0, 1, 0}, 5));
    auto down = scene.physics.SphereCast({0, 0.5f, 0}, 0.5f, {0, -1, 0}, 5);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->collider.Get(), &ground);
    // Pressing into the ground is a hit at once, with no distance travelled.
    EXPECT_NEAR(down->distance, 0, kTolerance);
    // The same for a capsule standing on it.
    EXPECT_FALSE(scene.physics.CapsuleCast({0, 0.5f, 0}, {0, 1.5f, 0}, 0.5f, {0, 0, 1}, 5));
    auto fall = scene.physics.SphereCast({0, 3, 0}, 0.5f, {0, -1, 0});
    ASSERT_TRUE(fall);
    // The sphere's centre stops one radius above the ground: 3 - 0.5 = 2.5.
    EXPECT_NEAR(fall->distance, 2.5f, kTolerance);
    ExpectVec(fall->normal, {0, 1, 0}, "sphere onto ground");
}

TEST(PhysicsQueries, AllHitsReturnEachColliderOnceNearestFirst) {
    PhysicsScene scene;
    BoxCollider& a = scene.Box({0, 0, 3}, {1, 1, 1}, {0, 0, 0}, "A");
    BoxCollider& b = scene.Box({0, 0, 6}, {1, 1, 1}, {0, 0, 0}, "B");
    // A closed cube mesh: the ray crosses two of its triangles but must report it once.
    std::vector<Vec3> v;
    // The bits of i choose the corner: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5, for
    // example, is (0.5, -0.5, 0.5).
    for (int i = 0; i < 8; ++i)
        v.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
    // Twelve triangles, two for each face, listed by the corner numbers made above.
    MeshCollider& cube = scene.Mesh(v, {0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5, 0, 1, 5, 0, 5, 4,
                                        2, 6, 7, 2, 7, 3, 0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6},
                                    {0, 0, 9}, "Cube");
    // Lies 2.5 to the side of the line, beyond the reach of the 0.25 wide sweeps, and so must
    // appear in none of the results.
    scene.Box({3, 0, 0}, {1, 1, 1}, {0, 0, 0}, "Aside");

    std::vector<RaycastHit> hits;
    ASSERT_EQ(scene.physics.RaycastAll({0, 0, 0}, {0, 0, 1}, hits), 3);
    const Collider* expected[] = {&a, &b, &cube};
    const float distances[] = {2.5f, 5.5f, 8.5f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(hits[i].collider.Get(), expected[i]) << i;
        EXPECT_NEAR(hits[i].distance, distances[i], kTolerance) << i;
    }
    // The segment ends at the centre of B, so A and B are hit and the cube behind them is not.
    EXPECT_EQ(scene.physics.LinecastAll({0, 0, 0}, {0, 0, 6}, hits), 2);
    // The same vector serves for each call. The results begin again at index 0, so a call replaces
    // what the one before it left.
    ASSERT_EQ(scene.physics.SphereCastAll({0, 0, 0}, 0.25f, {0, 0, 1}, hits, 20), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(hits[i].collider.Get(), expected[i]) << i;
        // A sphere touches one radius earlier than a ray, so the distances become 2.25, 5.25 and
        // 8.25.
        EXPECT_NEAR(hits[i].distance, distances[i] - 0.25f, kTolerance) << i;
    }
    ASSERT_EQ(scene.physics.CapsuleCastAll({0, -0.2f, 0}, {0, 0.2f, 0}, 0.25f, {0, 0, 1}, hits), 3);
    EXPECT_EQ(hits[2].collider.Get(), &cube);
}

// The query covers -1 to 1 on each axis. Four boxes reach into it: one ordinary, one disabled, one
// on an inactive object and one trigger. Only the ordinary one must be found under each policy.
TEST(PhysicsQueries, OverlapsFindWhatIsInsideNeverDisabledTriggersPerPolicy) {
    PhysicsScene scene;
    BoxCollider& inside = scene.Box({0.5f, 0, 0}, {1, 1, 1}, {0, 0, 0}, "Inside");
    scene.Box({4, 0, 0}, {1, 1, 1}, {0, 0, 0}, "Outside");
    BoxCollider& disabled = scene.Box({-0.5f, 0, 0}, {1, 1, 1}, {0, 0, 0}, "Disabled");
    disabled.SetEnabled(false);
    BoxCollider& inactive = scene.Box({0, 0.5f, 0}, {1, 1, 1}, {0, 0, 0}, "Inactive");
    inactive.gameObject().SetActive(false);
    BoxCollider& trigger = scene.TriggerBox({0, 0, 0.5f}, {1, 1, 1});

    // global is the world's own setting, which counts only under UseGlobal. Ignore and Collide
    // decide for themselves, whatever it says.
    struct Case {
        const char* name;
        bool global;
        QueryTriggerInteraction policy;
        bool findsTrigger;
    };
    const std::vector<Case> cases = {
        {"default, global on", true, QueryTriggerInteraction::UseGlobal, true},
        {"default, global off", false, QueryTriggerInteraction::UseGlobal, false},
        {"ignore", true, QueryTriggerInteraction::Ignore, false},
        {"collide, global off", false, QueryTriggerInteraction::Collide, true},
    };
    // Larger than the number of colliders in the scene, so a wrong extra result would show up in
    // the count.
    Collider* buffer[8];
    for (const auto& c : cases) {
        scene.physics.queriesHitTriggers = c.global;
        const int count = scene.physics.OverlapBox({0, 0, 0}, {1, 1, 1}, buffer, quat::identity,
                                                   LayerMask::Everything(), c.policy);
        std::vector<Collider*> found(buffer, buffer + count);
        EXPECT_EQ(found.size(), c.findsTrigger ? 2u : 1u) << c.name;
        EXPECT_NE(std::find(found.begin(), found.end(), &inside), found.end()) << c.name;
        EXPECT_EQ(std::find(found.begin(), found.end(), &trigger) != found.end(), c.findsTrigger)
            << c.name;
        // The sphere and the capsule below are sized to reach the same boxes, so they must report
        // the count the box query gave.
        EXPECT_EQ(
            scene.physics.OverlapSphere({0, 0, 0}, 1, buffer, LayerMask::Everything(), c.policy),
            count)
            << c.name;
        EXPECT_EQ(scene.physics.OverlapCapsule({0, -0.5f, 0}, {0, 0.5f, 0}, 0.9f, buffer,
                                               LayerMask::Everything(), c.policy),
                  count)
            << c.name;
        // The trigger policy applies to rays and sweeps alike.
        auto ray = scene.physics.Raycast({0.25f, -0.25f, 5}, {0, 0, -1}, 10,
                                         LayerMask::Everything(), c.policy);
        ASSERT_TRUE(ray) << c.name;
        // On this line the trigger's face is at z = 1 and the ordinary box's at z = 0.5. The
        // trigger is hit first if it counts, and otherwise the ray goes on to the box behind.
        EXPECT_EQ(ray->collider.Get() == &trigger, c.findsTrigger) << c.name;
    }
    // The loop leaves this at the last case's value, so it is set again before the checks that use
    // the global policy.
    scene.physics.queriesHitTriggers = true;

    // A full buffer keeps what fits; a mask leaves out other layers.
    EXPECT_EQ(scene.physics.OverlapBox({0, 0, 0}, {1, 1, 1}, std::span<Collider*>(buffer, 1)), 1);
    inside.gameObject().SetLayer(8);
    EXPECT_EQ(
        scene.physics.OverlapBox({0, 0, 0}, {1, 1, 1}, buffer, quat::identity, LayerMask::Of(8)),
        1);
    EXPECT_EQ(buffer[0], &inside);
    // The inverted mask drops the only ordinary box, now on layer 8, and Ignore drops the trigger,
    // so nothing is left.
    EXPECT_EQ(scene.physics.OverlapBox({0, 0, 0}, {1, 1, 1}, buffer, quat::identity,
                                       ~LayerMask::Of(8), QueryTriggerInteraction::Ignore),
              0);
    // Disabled and inactive colliders are never found, by any query.
    EXPECT_FALSE(scene.physics.Raycast({-0.75f, 5, -0.25f}, {0, -1, 0}, 4.6f));
    // The inactive box's top at y = 1 would be hit after 4. The range of 4.2 stops at y = 0.8,
    // short of the disabled box's top at 0.5, so each of the two rays tests one box.
    EXPECT_FALSE(scene.physics.Raycast({-0.25f, 5, -0.25f}, {0, -1, 0}, 4.2f));
    disabled.SetEnabled(true);
    // The same ray that found nothing before now meets the top at y = 0.5 after 4.5, within its
    // range of 4.6.
    auto back = scene.physics.Raycast({-0.75f, 5, -0.25f}, {0, -1, 0}, 4.6f);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->collider.Get(), &disabled);
}

// No world step runs in this test, so the queries themselves must take up each change of a
// transform.
TEST(PhysicsQueries, QueriesSeeATransformMovedJustBefore) {
    PhysicsScene scene;
    BoxCollider& box = scene.Box({0, 0, 5}, {1, 1, 1});
    ASSERT_TRUE(scene.physics.Raycast({0, 0, 0}, {0, 0, 1}));
    box.transform().SetPosition({0, 0, 8});
    auto hit = scene.physics.Raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 7.5f, kTolerance);
    // A parent's move carries its child's collider.
    GameObject& parent = scene.world.CreateObject("Parent");
    // The parent is still at the origin, so the box keeps z = 8 as its local position. Moving the
    // parent to 2 then puts it at 10, with its near face at 9.5.
    box.transform().SetParent(&parent.transform());
    parent.transform().SetPosition({0, 0, 2});
    hit = scene.physics.Raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 9.5f, kTolerance);
    // Scale grows the shape.
    box.transform().SetLocalScale({1, 1, 3});
    // A depth of 3 around z = 10 brings the near face to 8.5.
    hit = scene.physics.Raycast({0, 0, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 8.5f, kTolerance);
}

TEST(PhysicsQueries, QueriesSeeEveryColliderBelowAMovedTransform) {
    PhysicsScene scene;
    // A fist two levels below a character's capsule rides along with each of its moves.
    CapsuleCollider& body = scene.Capsule({0, 1, 0}, 0.5f, 2, "Body");
    // The arm and the hand carry no collider. A move must therefore be passed down through objects
    // that have nothing to update themselves.
    GameObject& arm = scene.world.CreateObject("Arm", &body.transform());
    GameObject& hand = scene.world.CreateObject("Hand", &arm.transform());
    BoxCollider& fist = scene.Box({0, 1, 3}, {1, 1, 1}, {0, 0, 0}, "Fist");
    fist.transform().SetParent(&hand.transform());
    // Looks along x at height 1 through the given z. It returns -1 for no hit, a value that no
    // real distance can have, so absence can be checked like a distance.
    auto distanceAlongX = [&](float z) {
        auto hit = scene.physics.Raycast({-5, 1, z}, {1, 0, 0}, 20);
        return hit ? hit->distance : -1.0f;
    };
    EXPECT_NEAR(distanceAlongX(3), 4.5f, kTolerance);

    // The fist keeps its offset of 3 from the body and goes to z = 13.
    scene.physics.SetColliderPosition(body, {0, 1, 10});
    EXPECT_EQ(distanceAlongX(3), -1.0f) << "the fist left with the body";
    EXPECT_NEAR(distanceAlongX(10), 4.5f, kTolerance) << "the body";
    EXPECT_NEAR(distanceAlongX(13), 4.5f, kTolerance) << "the fist";
    // The fist is now centred at x = 2 with its near face at 1.5, which is 6.5 from the ray's
    // start at -5. The body above the arm in the hierarchy must not move.
    arm.transform().SetLocalPosition({2, 0, 0});
    EXPECT_NEAR(distanceAlongX(13), 6.5f, kTolerance) << "the arm carries the fist";
    EXPECT_NEAR(distanceAlongX(10), 4.5f, kTolerance) << "the body stays";

    // Let go of, the hand stays where it is when the body moves on.
    hand.transform().SetParent(nullptr);
    // The fist stays at z = 13 and x = 2, as its chain of parents now ends at the hand.
    scene.physics.SetColliderPosition(body, {0, 1, 20});
    EXPECT_NEAR(distanceAlongX(13), 6.5f, kTolerance);
    EXPECT_NEAR(distanceAlongX(20), 4.5f, kTolerance);

    // An object moved and destroyed in one frame is never looked at again.
    body.transform().SetPosition({0, 1, 30});
    scene.world.Destroy(body.gameObject());
    // The step comes between the move and the next query, so the world must cope with a pending
    // move whose object has been destroyed.
    scene.world.Step();
    EXPECT_EQ(distanceAlongX(30), -1.0f);
    EXPECT_EQ(distanceAlongX(20), -1.0f);
    // The fist outlives the body because the hand was detached before the body was destroyed.
    EXPECT_NEAR(distanceAlongX(13), 6.5f, kTolerance);
}

using Names = std::vector<std::string>;

// A character's move asks for what is near while it moves its own capsule, leaving the capsule
// out: the capsule must still be found where it went by everyone else's next query.
TEST(PhysicsQueries, AQueryThatLeavesOutAMovingBodyLosesNoneOfItsMoves) {
    PhysicsScene scene;
    CapsuleCollider& mover = scene.Capsule({0, 1, 0}, 0.5f, 2, "Mover");
    CapsuleCollider& other = scene.Capsule({3, 1, 0}, 0.5f, 2, "Other");
    // The fist sits on a child object with its own collider, so leaving out the mover must not
    // leave out the fist.
    BoxCollider& fist = scene.Box({0, 1, 1}, {0.2f, 0.2f, 0.2f}, {0, 0, 0}, "Fist");
    fist.transform().SetParent(&mover.transform());
    // Gathers candidates within 1.5 m on each axis, without leftOut, and returns their names in
    // sorted order, so that the order of gathering does not matter. The other capsule begins at x
    // = 2.5 and is out of reach from x = 0.
    auto near = [&](const Vec3& at, const Collider& leftOut) {
        std::vector<physics_detail::Candidate> found;
        scene.physics.GatherCandidates(at - Vec3(1.5f), at + Vec3(1.5f), LayerMask::Everything(),
                                       QueryTriggerInteraction::UseGlobal, &leftOut, found);
        Names names;
        for (const auto& candidate : found)
            names.push_back(candidate.collider->gameObject().name());
        std::sort(names.begin(), names.end());
        return names;
    };
    auto distanceAlongX = [&](float z) {
        auto hit = scene.physics.Raycast({-5, 1, z}, {1, 0, 0}, 20);
        return hit ? hit->distance : -1.0f;
    };

    // Each round moves the capsule twice and asks only while leaving it out. Had such a query
    // marked the move as dealt with, later queries would still see the capsule in its old place.
    for (float z : {10.0f, 20.0f}) {
        scene.physics.SetColliderPosition(mover, {0, 1, z});
        EXPECT_EQ(near({0, 1, z}, mover), Names{"Fist"}) << "what rides along is found at " << z;
        scene.physics.SetColliderPosition(mover, {0, 1, z + 0.5f});
        EXPECT_EQ(near({0, 1, z}, mover), Names{"Fist"});
    }
    EXPECT_EQ(near({0, 1, 20.5f}, other), (Names{"Fist", "Mover"})) << "the last move counts";
    EXPECT_EQ(near({0, 1, 0}, other), Names{}) << "nothing is left where it started";
    // A ray uses its own path to the bodies, so it is checked as well as the candidates.
    EXPECT_NEAR(distanceAlongX(20.5f), 4.5f, kTolerance);

    // Moved, left out, then switched off or gone before anyone else asked.
    scene.physics.SetColliderPosition(mover, {0, 1, 30});
    EXPECT_EQ(near({0, 1, 30}, mover), Names{"Fist"});
    // Switching off the mover's collider leaves its object active, so the fist on the child is
    // still found.
    mover.SetEnabled(false);
    EXPECT_EQ(near({0, 1, 30}, other), Names{"Fist"});
    mover.SetEnabled(true);
    EXPECT_EQ(near({0, 1, 30}, other), (Names{"Fist", "Mover"}));
    scene.physics.SetColliderPosition(mover, {0, 1, 40});
    EXPECT_EQ(near({0, 1, 40}, mover), Names{"Fist"});
    // Destroying the object takes its children along, so the fist disappears with the mover.
    scene.world.Destroy(mover.gameObject());
    scene.world.Step();
    EXPECT_EQ(near({0, 1, 40}, other), Names{});
    EXPECT_EQ(distanceAlongX(40), -1.0f);
    EXPECT_EQ(near({3, 1, 0}, fist), Names{"Other"});
}

/// The names of what a box query of half size `half` about `at` finds, sorted.
Names NamesInBox(PhysicsScene& scene, const Vec3& at, float half = 0.5f,
                 PhysicsWorld::BodiesOf of = PhysicsWorld::BodiesOf::All) {
    // Room for sixteen results; callers must not expect more names than that.
    Collider* buffer[16];
    const int count = scene.physics.OverlapBounds(at - Vec3(half), at + Vec3(half), buffer,
                                                  LayerMask::Everything(),
                                                  QueryTriggerInteraction::UseGlobal, of);
    Names names;
    for (int i = 0; i < count; ++i)
        names.push_back(buffer[i]->gameObject().name());
    // The query promises no order, so the names are sorted and the expected lists are written in
    // alphabetical order.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(PhysicsQueries, BoundsQueriesFollowBodiesWhereverTheyGo) {
    PhysicsScene scene;
    auto found = [&](const Vec3& at, float half = 0.5f,
                     PhysicsWorld::BodiesOf of = PhysicsWorld::BodiesOf::All) {
        return NamesInBox(scene, at, half, of);
    };
    // The ground's top is at y = -4.5, so the small queries around y = 0 do not reach it and only
    // those made at its own height or with a large half size do.
    scene.Box({0, -5, 0}, {400, 1, 400}, {0, 0, 0}, "Ground");
    BoxCollider& crate = scene.Box({1, 0, 1}, {1, 1, 1}, {0, 0, 0}, "Crate");
    EXPECT_EQ(found({1, 0, 1}), Names{"Crate"});
    EXPECT_EQ(found({150, -5, -150}), Names{"Ground"}) << "far out on the ground";

    crate.transform().SetPosition({30, 0, 30});
    // Both places are asked about after a move: the old one must have let go of the crate, and the
    // new one must have taken it in.
    EXPECT_EQ(found({1, 0, 1}), Names{}) << "left behind";
    EXPECT_EQ(found({30, 0, 30}), Names{"Crate"});
    // Across the origin and the lines between cells.
    crate.transform().SetPosition({-0.2f, 0, -8.1f});
    // The crate spans -0.7 to 0.3 in x and -8.6 to -7.6 in z. This query begins at just 0.3 and
    // -7.6, so touching at the edge counts as found.
    EXPECT_EQ(found({0.8f, 0, -7.1f}), Names{"Crate"});
    // This one ends at -0.8 and -8.7, a gap of 0.1 on both axes, and must not find the crate.
    EXPECT_EQ(found({-1.3f, 0, -9.2f}), Names{}) << "a hair apart";
    crate.transform().SetPosition({30, 0, 30});

    // Stretched across many cells and back.
    crate.transform().SetLocalScale({100, 1, 1});
    // Scaled to 100, the crate runs from x = -20 to 80, so both ends of it are asked about.
    EXPECT_EQ(found({75, 0, 30}), Names{"Crate"});
    EXPECT_EQ(found({-15, 0, 30}), Names{"Crate"});
    crate.transform().SetLocalScale({1, 1, 1});
    // The cells the long crate filled must be given up when it shrinks, or it would still be found
    // here.
    EXPECT_EQ(found({75, 0, 30}), Names{});
    EXPECT_EQ(found({30, 0, 30}), Names{"Crate"});

    // A box over the whole world finds everything in it.
    EXPECT_EQ(found({0, 0, 0}, 300), (Names{"Crate", "Ground"}));

    // A thrown body is found where the steps took it.
    SphereCollider& ball = scene.Sphere({50, 20, 50}, 0.5f, "Ball");
    ball.gameObject().AddComponent<Rigidbody>().SetVelocity({20, 0, 0});
    // Fifty steps of 0.02 are one second, in which the ball travels about 20 in x and falls about
    // 5. It is still well above the ground.
    scene.world.Step(50);
    const Vec3 fallen = ball.transform().position();
    // Makes sure that the ball really left its starting place; without that the next two checks
    // would prove little.
    ASSERT_GT(fallen.x, 60);
    EXPECT_EQ(found(fallen), Names{"Ball"});
    EXPECT_EQ(found({50, 20, 50}), Names{});

    crate.SetEnabled(false);
    EXPECT_EQ(found({30, 0, 30}), Names{});
    // A query over everything must respect the switched-off crate just as the small one does.
    EXPECT_EQ(found({0, 0, 0}, 300), (Names{"Ball", "Ground"}));

    // Asked for what has a rigidbody, the static world is left out, in a cell and over all.
    crate.SetEnabled(true);
    CapsuleCollider& walker = scene.Capsule({30, 0, 31}, 0.5f, 2, "Walker");
    walker.gameObject().AddComponent<Rigidbody>().isKinematic = true;
    const auto moving = PhysicsWorld::BodiesOf::RigidbodiesOnly;
    // The crate ends at z = 30.5, where the walker begins, so a query of half size 1 around that
    // line reaches both. The filter then has something to leave out.
    EXPECT_EQ(found({30, 0, 30.5f}, 1), (Names{"Crate", "Walker"}));
    EXPECT_EQ(found({30, 0, 30.5f}, 1, moving), Names{"Walker"});
    EXPECT_EQ(found({0, 0, 0}, 300, moving), (Names{"Ball", "Walker"}));
    // The rigidbody-only search must follow moves as well, so the old and the new place are both
    // asked about with the filter on.
    walker.transform().SetPosition({-40, 0, 12});
    EXPECT_EQ(found({30, 0, 30.5f}, 1, moving), Names{}) << "left behind";
    EXPECT_EQ(found({-40, 0, 12}, 1, moving), Names{"Walker"});
    EXPECT_EQ(found({0, 0, 0}, 300, moving), (Names{"Ball", "Walker"}));
    scene.world.Destroy(walker.gameObject());
    scene.world.Step();
    // A destroyed body must leave the filtered search too.
    EXPECT_EQ(found({-40, 0, 12}, 1, moving), Names{});
}

// Bodies kilometres apart, which leave the grid's table of nearby cells behind, are found as
// near ones are, in cells made before and after the far ones, while they come and go.
TEST(PhysicsQueries, BoundsQueriesFindBodiesKilometresApart) {
    PhysicsScene scene;
    auto found = [&](const Vec3& at) { return NamesInBox(scene, at); };
    const std::vector<Vec3> spots = {{1, 0, 1},        {5000, 0, -3},  {-20, 0, 40},
                                     {-7000, 0, 9000}, {60, 0, -100},  {1, 0, 1500},
                                     {2500, 0, 2500},  {-3, 0, -12000}};
    std::vector<BoxCollider*> crates;
    for (std::size_t i = 0; i < spots.size(); ++i) {
        crates.push_back(&scene.Box(spots[i], {1, 1, 1}, {0, 0, 0}, "Crate" + std::to_string(i)));
        // After each new crate all earlier ones are looked up again, so an entry lost while the
        // grid grows is noticed at the crate that caused it.
        for (std::size_t j = 0; j <= i; ++j)
            ASSERT_EQ(found(spots[j]), Names{"Crate" + std::to_string(j)})
                << "after " << i + 1 << " crates";
    }
    // Each crate moves to the next one's spot and back.
    for (std::size_t i = 0; i < spots.size(); ++i) {
        // The remainder sends the last crate to the first one's spot.
        const Vec3& next = spots[(i + 1) % spots.size()];
        // Three metres up keeps the visitor clear of the crate that already stands there: the
        // boxes are 1 m high, which leaves 2 m between them, so each query finds just one of them.
        crates[i]->transform().SetPosition(next + Vec3(0, 3, 0));
        EXPECT_EQ(found(spots[i]), Names{}) << "crate " << i << " left";
        EXPECT_EQ(found(next + Vec3(0, 3, 0)), Names{"Crate" + std::to_string(i)});
        // Going back must restore the entry in the cell that was just left.
        crates[i]->transform().SetPosition(spots[i]);
        EXPECT_EQ(found(spots[i]), Names{"Crate" + std::to_string(i)}) << "crate " << i;
    }
}

// Many bodies in a few cells, moved, moved again and removed in a shuffled order: every box
// query finds exactly the bodies at the spot it asks about. Spots 2 m apart keep the boxes
// (1 m, plus Bullet's margin) clear of the neighbours' queries; spots on a cell line put a
// body in two cells.
TEST(PhysicsQueries, ACrowdInFewCellsIsFoundExactlyAsItMovesAndThinsOut) {
    PhysicsScene scene;
    std::mt19937 random(7);
    // Picks one of 9 * 9 = 81 places with coordinates from 0 to 16. Several crates may share a
    // place, and a query there must return all of them.
    auto spot = [&] {
        std::uniform_int_distribution<int> pick(0, 8);
        return Vec3(2.0f * static_cast<float>(pick(random)), 0,
                    2.0f * static_cast<float>(pick(random)));
    };
    // The test's own record of where each crate should be, against which the world's answers are
    // compared.
    struct Crate {
        BoxCollider* collider;
        Vec3 at;
        bool moving;
    };
    std::vector<Crate> crates;
    for (int i = 0; i < 60; ++i) {
        const Vec3 at = spot();
        BoxCollider& box = scene.Box(at, {1, 1, 1}, {0, 0, 0}, "Crate" + std::to_string(i));
        // Every other crate gets a kinematic rigidbody, so the two kinds are mixed within the same
        // cells.
        const bool moving = i % 2 == 0;
        if (moving) box.gameObject().AddComponent<Rigidbody>().SetKinematic(true);
        crates.push_back({&box, at, moving});
    }
    // Asks about all 81 places, with and without the filter, including the empty ones, so a body
    // left behind in an old cell is noticed as well as a missing one.
    auto check = [&](const char* when) {
        for (int x = 0; x <= 16; x += 2)
            for (int z = 0; z <= 16; z += 2)
                for (const auto of :
                     {PhysicsWorld::BodiesOf::All, PhysicsWorld::BodiesOf::RigidbodiesOnly}) {
                    const Vec3 at(static_cast<float>(x), 0, static_cast<float>(z));
                    // Holds more than the 60 crates, so a result can never be cut short by the
                    // buffer.
                    Collider* buffer[64];
                    const int count = scene.physics.OverlapBounds(
                        at - Vec3(0.5f), at + Vec3(0.5f), buffer, LayerMask::Everything(),
                        QueryTriggerInteraction::UseGlobal, of);
                    std::vector<const Collider*> found(buffer, buffer + count), expected;
                    // Comparing positions with == is sound here, because the coordinates are small
                    // whole numbers that a float holds exactly.
                    for (const Crate& crate : crates)
                        if (crate.at == at && (crate.moving || of == PhysicsWorld::BodiesOf::All))
                            expected.push_back(crate.collider);
                    // Both lists are sorted by address, so only which crates were found matters
                    // and not their order.
                    std::sort(found.begin(), found.end());
                    std::sort(expected.begin(), expected.end());
                    ASSERT_EQ(found, expected) << when << " at " << x << ", " << z;
                }
    };
    check("placed");
    for (int round = 0; round < 6; ++round) {
        // Moves about a third of the crates, sometimes to the place they already have, and checks
        // without a world step in between.
        for (Crate& crate : crates)
            if (random() % 3 == 0) {
                crate.at = spot();
                crate.collider->transform().SetPosition(crate.at);
            }
        check("moved");
        // Shuffled so that removal follows neither the order of creation nor that of the cells.
        // Four go in each of the six rounds, which leaves 36 of 60 at the end.
        std::shuffle(crates.begin(), crates.end(), random);
        for (int i = 0; i < 4 && !crates.empty(); ++i) {
            scene.world.Destroy(crates.back().collider->gameObject());
            crates.pop_back();
        }
        scene.world.Step();
        check("thinned out");
    }
}

// Two triangles touched at once must give one depth and one direction. Adding up a result for each
// would push the capsule out by 0.1 where 0.05 is enough.
TEST(PhysicsQueries, PenetrationIsOneVectorPerConcaveCollider) {
    PhysicsScene scene;
    MeshCollider& floor = scene.TwoTriangleFloor(10);
    // The capsule and the crate are placed far from everything else. Their poses are passed in
    // with each call, so the result must come from those and not from where the objects stand.
    CapsuleCollider& capsule = scene.Capsule({20, 20, 20}, 0.5f, 2);
    BoxCollider& ground = scene.Box({0, -10.5f, 0}, {10, 1, 10}, {0, 0, 0}, "Ground");
    BoxCollider& crate = scene.Box({20, 30, 20}, {1, 1, 1}, {0, 0, 0}, "Crate");

    struct Case {
        const char* name;
        const Collider* a;
        Vec3 position;
        const Collider* b;
        float distance;
        Vec3 direction;
    };
    // The capsule stands on the triangles' shared diagonal, so both triangles touch it.
    const std::vector<Case> cases = {
        {"capsule 0.05 into two triangles", &capsule, {0, 0.95f, 0}, &floor, 0.05f, {0, 1, 0}},
        {"capsule 0.2 into two triangles", &capsule, {1, 0.8f, 1}, &floor, 0.2f, {0, 1, 0}},
        {"box 0.1 into a box", &crate, {0, -9.6f, 0}, &ground, 0.1f, {0, 1, 0}},
        {"box 0.3 into a box side", &crate, {-5.2f, -10.6f, 0}, &ground, 0.3f, {-1, 0, 0}},
    };
    for (const auto& c : cases) {
        // The direction is the way the first collider must move to leave the second. In the last
        // case the crate reaches 0.3 past the side at x = -5 but is 0.9 deep from above, so the
        // shorter way out is to the side.
        auto p = scene.physics.ComputePenetration(*c.a, c.position, quat::identity, *c.b,
                                                  c.b->transform().position(), quat::identity);
        ASSERT_TRUE(p) << c.name;
        EXPECT_NEAR(p->distance, c.distance, kTolerance) << c.name;
        ExpectVec(p->direction, c.direction, c.name);
    }
    // At y = 1.2 the capsule's lowest point is 0.2 above the floor, and without contact there is
    // no result.
    EXPECT_FALSE(scene.physics.ComputePenetration(capsule, {0, 1.2f, 0}, quat::identity, floor,
                                                  {0, 0, 0}, quat::identity));
}

TEST(PhysicsQueries, ClosestPointAndBounds) {
    PhysicsScene scene;
    BoxCollider& box = scene.Box({0, 0, 0}, {2, 2, 2});
    SphereCollider& sphere = scene.Sphere({10, 0, 0}, 1);
    CapsuleCollider& capsule = scene.Capsule({20, 0, 0}, 0.5f, 2);
    // The floor is 4 wide around the origin at y = -5, so it ends at x = 2. A point beyond that is
    // drawn back to the edge.
    MeshCollider& floor = scene.TwoTriangleFloor(4, -5);
    BoxCollider& turned = scene.Box({0, 0, 30}, {2, 2, 2}, {0, 45, 0});

    struct Case {
        const char* name;
        const Collider* collider;
        Vec3 query, expected;
    };
    // A point inside a solid shape is its own closest point. The capsule is 2 high in all, caps
    // included, so its top is at y = 1 and its side half a metre from the axis.
    const std::vector<Case> cases = {
        {"box outside", &box, {5, 0.5f, 0}, {1, 0.5f, 0}},
        {"box corner", &box, {3, 3, 3}, {1, 1, 1}},
        {"box inside", &box, {0.2f, 0.1f, 0}, {0.2f, 0.1f, 0}},
        {"sphere", &sphere, {10, 5, 0}, {10, 1, 0}},
        {"capsule cap", &capsule, {20, 5, 0}, {20, 1, 0}},
        {"capsule side", &capsule, {23, 0.2f, 0}, {20.5f, 0.2f, 0}},
        {"mesh", &floor, {1, 3, 1}, {1, -5, 1}},
        {"mesh beyond its edge", &floor, {5, -5, 0}, {2, -5, 0}},
    };
    for (const auto& c : cases)
        ExpectVec(c.collider->ClosestPoint(c.query), c.expected, c.name);

    const Bounds b = turned.bounds();
    ExpectVec(b.center, {0, 0, 30}, "turned box centre");
    // Turned by 45 degrees about y, the box points its corners along x and z, so its half size of
    // 1 grows to sqrt(2) there and stays 1 in y.
    ExpectVec(b.extents, {std::sqrt(2.0f), 1, std::sqrt(2.0f)}, "turned box extents");
    ExpectVec(capsule.bounds().extents, {0.5f, 1, 0.5f}, "capsule extents");
    // Nothing in this scene has set gravity, so this is the default value.
    EXPECT_EQ(scene.physics.gravity(), Vec3(0, -9.81f, 0));
}

}  // namespace
}  // namespace survival
