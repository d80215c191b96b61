/*
 * Checks the transform hierarchy: how local and world poses convert, what reparenting keeps, how
 * siblings are ordered and found, and which moves the world reports. Each test builds a small tree
 * in its own TestWorld, changes one node and reads the result from that node or a relative. Most
 * turns are multiples of 90 degrees, so expected values are whole numbers that can be worked out
 * by hand.
 */
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

// Compares by component, so a failure shows which axis is off. Rotations go through sines and
// cosines, so exact equality would be too strict.
void ExpectVec(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(Transform, ChildFollowsParentPositionRotationAndScale) {
    test::TestWorld world;
    Transform& parent = world.CreateObject("parent").transform();
    Transform& child = world.CreateObject("child", &parent).transform();
    parent.SetPosition({1, 0, 0});
    parent.SetRotation(math::Euler(0, 90, 0));
    child.SetLocalPosition({0, 0, 1});
    // A yaw of 90 degrees turns +z into +x, so the local offset (0, 0, 1) becomes (1, 0, 0) and is
    // added to the parent's (1, 0, 0).
    ExpectVec(child.position(), {2, 0, 0});
    ExpectVec(child.forward(), {1, 0, 0});

    parent.SetLocalScale({2, 2, 2});
    ExpectVec(child.position(), {3, 0, 0});
    ExpectVec(child.lossyScale(), {2, 2, 2});

    child.SetPosition({1, 5, -4});
    ExpectVec(child.position(), {1, 5, -4});
    // World to local undoes the parent step by step: minus its position gives (0, 5, -4), the
    // inverse yaw gives (4, 5, 0), and dividing by the scale of 2 gives (2, 2.5, 0).
    ExpectVec(child.localPosition(), {2, 2.5f, 0});
}

TEST(Transform, PointAndDirectionConversionsRoundTrip) {
    test::TestWorld world;
    Transform& t = world.CreateObject().transform();
    t.SetPosition({0, 1, 0});
    t.SetRotation(math::Euler(0, -90, 0));
    t.SetLocalScale({1, 1, 3});
    // The three conversions differ in what they apply: a point takes scale, rotation and position,
    // a direction only rotation, a vector scale and rotation. The z scale of 3 and the y offset of
    // 1 make each difference visible.
    ExpectVec(t.TransformPoint({0, 0, 1}), {-3, 1, 0});
    ExpectVec(t.TransformDirection({0, 0, 1}), {-1, 0, 0});
    ExpectVec(t.TransformVector({0, 0, 1}), {-3, 0, 0});
    ExpectVec(t.InverseTransformPoint({-3, 1, 0}), {0, 0, 1});
    ExpectVec(t.InverseTransformDirection({-1, 0, 0}), {0, 0, 1});
    ExpectVec(t.right(), {0, 0, 1});
}

TEST(Transform, ReparentingKeepsWorldPoseWhenAsked) {
    test::TestWorld world;
    Transform& a = world.CreateObject("a").transform();
    Transform& b = world.CreateObject("b").transform();
    Transform& child = world.CreateObject("child").transform();
    a.SetPosition({10, 0, 0});
    a.SetRotation(math::Euler(0, 180, 0));
    child.SetPosition({1, 2, 3});
    child.SetParent(&a, true);
    ExpectVec(child.position(), {1, 2, 3});
    // Relative to a, the child is at (-9, 2, 3); undoing the 180 degree yaw flips x and z.
    ExpectVec(child.localPosition(), {9, 2, -3});
    // With false the local position is kept instead, and as b stands at the origin it now reads as
    // the world position.
    child.SetParent(&b, false);
    ExpectVec(child.position(), {9, 2, -3});
    b.SetParent(&child);  // would make a cycle: refused
    EXPECT_EQ(b.parent(), nullptr);
}

TEST(Transform, SiblingOrderAndLookup) {
    test::TestWorld world;
    Transform& root = world.CreateObject("root").transform();
    Transform& first = world.CreateObject("first", &root).transform();
    Transform& second = world.CreateObject("second", &root).transform();
    Transform& third = world.CreateObject("third", &root).transform();
    world.CreateObject("leaf", &second);
    EXPECT_EQ(third.GetSiblingIndex(), 2);
    // The order becomes third, first, second; after first goes last it is third, second, first.
    third.SetAsFirstSibling();
    EXPECT_EQ(&root.GetChild(0), &third);
    EXPECT_EQ(first.GetSiblingIndex(), 1);
    first.SetAsLastSibling();
    EXPECT_EQ(&root.GetChild(2), &first);
    // An index past the end is clamped to the last place, here 2.
    second.SetSiblingIndex(99);
    EXPECT_EQ(second.GetSiblingIndex(), 2);
    ASSERT_NE(root.Find("second/leaf"), nullptr);
    EXPECT_EQ(root.Find("second/leaf")->gameObject().name(), "leaf");
    // Find follows a path from direct children down and does not search deeper levels for a bare
    // name.
    EXPECT_EQ(root.Find("leaf"), nullptr);
}

TEST(Transform, MovesAreListedAtAndAboveWatchedTransformsOnly) {
    test::TestWorld world;
    Transform& root = world.CreateObject("root").transform();
    Transform& arm = world.CreateObject("arm", &root).transform();
    Transform& hand = world.CreateObject("hand", &arm).transform();
    Transform& other = world.CreateObject("other").transform();
    std::vector<Transform*> moved;
    // Empties the list first, so nothing noted while the objects were created counts in the checks
    // below.
    world.TakeMovedTransforms(moved);
    hand.Watch();
    auto movesOf = [&](auto&& change) {
        change();
        // The vector is not cleared here, so the empty results expected below also need this call
        // to replace the old contents. The lambda returns a copy.
        world.TakeMovedTransforms(moved);
        return moved;
    };
    using List = std::vector<Transform*>;
    // Only the transform that was changed is listed, not the watched hand below it, which moves
    // along.
    EXPECT_EQ(movesOf([&] { root.SetPosition({1, 0, 0}); }), List{&root});
    EXPECT_EQ(movesOf([&] {
                  arm.SetLocalPosition({1, 0, 0});
                  arm.SetLocalRotation(math::Euler(0, 90, 0));
              }),
              List{&arm})
        << "once until taken";
    EXPECT_EQ(movesOf([&] { other.SetPosition({1, 0, 0}); }), List{}) << "nothing watched there";
    // The watch moves with the hand to its new parent.
    hand.SetParent(&other);
    world.TakeMovedTransforms(moved);
    EXPECT_EQ(movesOf([&] { root.SetPosition({2, 0, 0}); }), List{});
    EXPECT_EQ(movesOf([&] { other.SetPosition({2, 0, 0}); }), List{&other});
    hand.Unwatch();
    EXPECT_EQ(movesOf([&] { other.SetPosition({3, 0, 0}); }), List{});
    // A watched object moved and destroyed in one frame is never handed out.
    hand.Watch();
    other.SetPosition({4, 0, 0});
    world.Destroy(other.gameObject());
    world.Step();
    EXPECT_EQ(movesOf([] {}), List{});
}

TEST(Transform, LookAtPointsForwardAtTheTarget) {
    test::TestWorld world;
    Transform& t = world.CreateObject().transform();
    t.SetPosition({1, 1, 1});
    t.LookAt({1, 1, -5});
    ExpectVec(t.forward(), {0, 0, -1});
    ExpectVec(t.up(), {0, 1, 0});
    // Looser than the default because these are degrees, where the same rounding error gives a
    // larger number.
    ExpectVec(t.eulerAngles(), {0, 180, 0}, 1e-3f);
}

}  // namespace
}  // namespace survival
