/*
 * Pins down the conventions of the math library that other code depends on: the order and sense of
 * Euler turns, the range of angles read back, and what happens with zero-length, parallel or
 * overshooting input. Forward is +z, right is +x and up is +y. Most checks compare a result with
 * values worked out by hand; where several angle triples describe one rotation, the rotations
 * themselves are compared.
 */
#include <gtest/gtest.h>

#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"
#include "engine/math/vector.h"

namespace survival {
namespace {

void ExpectVec(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(Rotation, EulerAnglesTurnClockwiseAboutEachAxisZThenXThenY) {
    struct Case {
        Vec3 euler;
        Vec3 input;
        Vec3 expected;
    };
    // For the combined case: a pitch of 30 turns forward into (0, -0.5, c30), and a yaw of 45 then
    // splits c30 evenly between x and z, about 0.61 each. One constant serves for both, since sin
    // 45 equals cos 45.
    const float c30 = std::cos(30 * math::kDeg2Rad), s45 = std::sin(45 * math::kDeg2Rad);
    const Case cases[] = {
        {{0, 90, 0}, vec3::forward, vec3::right},  // yaw right
        {{0, -90, 0}, vec3::forward, vec3::left},
        {{90, 0, 0}, vec3::forward, vec3::down},  // pitch down
        {{0, 0, 90}, vec3::right, vec3::up},      // roll
        {{30, 45, 0}, vec3::forward, {s45 * c30, -0.5f, s45 * c30}},
        {{0, 90, 90}, vec3::right, vec3::up},  // z applies before y
        {{90, 90, 0}, vec3::up, vec3::right},  // x applies before y
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        // The last two cases tell the order apart. For (0, 90, 90), z first takes right to up,
        // which the yaw leaves alone; y first would give back instead.
        ExpectVec(math::Euler(c.euler) * c.input, c.expected);
    }
    ExpectVec(math::AngleAxis(90, vec3::up) * vec3::forward, vec3::right);
    // The axis need not have unit length.
    ExpectVec(math::AngleAxis(90, {0, 5, 0}) * vec3::forward, vec3::right);
}

TEST(Rotation, EulerAnglesReadBackInZeroTo360) {
    // Pairs of the angles put in and those read back: -10 returns as 350 and 450 as 90.
    const Vec3 cases[][2] = {
        {{10, 200, 30}, {10, 200, 30}}, {{-10, 0, 0}, {350, 0, 0}},     {{0, -90, 0}, {0, 270, 0}},
        {{0, 450, 0}, {0, 90, 0}},      {{45, 135, 60}, {45, 135, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c[0].x << "," << c[0].y << "," << c[0].z);
        ExpectVec(math::EulerAngles(math::Euler(c[0])), c[1], 1e-2f);
    }
    // Looking straight down folds roll into yaw, and still reproduces the rotation.
    const Quat down = math::Euler(90, 30, 20);
    EXPECT_NEAR(math::Angle(math::Euler(math::EulerAngles(down)), down), 0.0f, 0.05f);
}

TEST(Rotation, LookRotationFacesTheDirectionWithUpKept) {
    ExpectVec(math::EulerAngles(math::LookRotation({1, 0, 1})), {0, 45, 0}, 1e-2f);
    ExpectVec(math::EulerAngles(math::LookRotation({0, -1, 1})), {45, 0, 0}, 1e-2f);
    ExpectVec(math::EulerAngles(math::LookRotation({0, 0, -3})), {0, 180, 0}, 1e-2f);
    const Quat up = math::LookRotation({0, 1, 0});  // parallel to up: still faces it
    ExpectVec(up * vec3::forward, vec3::up);
    // A zero direction has nothing to face and gives the identity.
    EXPECT_EQ(math::LookRotation(vec3::zero), quat::identity);
}

TEST(Angles, SignedAngleIsPositiveClockwiseAboutTheAxis) {
    EXPECT_NEAR(math::SignedAngle(vec3::forward, vec3::right, vec3::up), 90, 1e-4);
    EXPECT_NEAR(math::SignedAngle(vec3::forward, vec3::left, vec3::up), -90, 1e-4);
    // Opposite vectors give +180, not -180.
    EXPECT_NEAR(math::SignedAngle(vec3::forward, vec3::back, vec3::up), 180, 1e-4);
    // Looking along the opposite axis reverses the sign: 45 about up is -45 about down.
    EXPECT_NEAR(math::SignedAngle(vec3::forward, {1, 0, 1}, vec3::down), -45, 1e-4);
    EXPECT_NEAR(math::Angle(vec3::forward, vec3::zero), 0, 1e-6);
    EXPECT_NEAR(math::DeltaAngle(350, 10), 20, 1e-4);
    EXPECT_NEAR(math::DeltaAngle(10, 350), -20, 1e-4);
    EXPECT_NEAR(math::DeltaAngle(0, 180), 180, 1e-4);
    // Whole turns are dropped first, and the result stays above -180 and at most 180: 540 is 180.
    EXPECT_NEAR(math::DeltaAngle(0, 540), 180, 1e-4);
    // Takes the short way through 360, upwards from 350, not down towards 10.
    EXPECT_NEAR(math::MoveTowardsAngle(350, 10, 5), 355, 1e-4);
    EXPECT_NEAR(math::Angle(math::Euler(0, 30, 0), math::Euler(0, 90, 0)), 60, 1e-2);
}

TEST(Scalars, MoveTowardsLerpClampAndRounding) {
    EXPECT_FLOAT_EQ(math::MoveTowards(0.0f, 10.0f, 3.0f), 3.0f);
    EXPECT_FLOAT_EQ(math::MoveTowards(9.0f, 10.0f, 3.0f), 10.0f);
    EXPECT_FLOAT_EQ(math::MoveTowards(0.0f, -10.0f, 3.0f), -3.0f);
    // The distance is 5, so a step of 2.5 ends halfway; the step of 6 below would overshoot and
    // stops at the target.
    ExpectVec(math::MoveTowards(Vec3(0, 0, 0), Vec3(3, 4, 0), 2.5f), {1.5f, 2, 0});
    ExpectVec(math::MoveTowards(Vec3(0, 0, 0), Vec3(3, 4, 0), 6), {3, 4, 0});
    EXPECT_FLOAT_EQ(math::Lerp(0.0f, 10.0f, 1.5f), 10.0f);
    EXPECT_FLOAT_EQ(math::Lerp(0.0f, 10.0f, 0.25f), 2.5f);
    EXPECT_FLOAT_EQ(math::LerpUnclamped(0.0f, 10.0f, 1.5f), 15.0f);
    EXPECT_FLOAT_EQ(math::InverseLerp(2.0f, 4.0f, 3.0f), 0.5f);
    EXPECT_EQ(math::Clamp(5, 0, 3), 3);
    EXPECT_EQ(math::Clamp(-1.5, 0.0, 3.0), 0.0);

    // Halves go to the nearest even number, so 1.5 and 2.5 both give 2, where rounding away from
    // zero would give 3 for 2.5. The values beside 2.5 show that only exact halves are treated so.
    const std::pair<float, int> halves[] = {{0.5f, 0},    {1.5f, 2},   {2.5f, 2},   {3.5f, 4},
                                            {-0.5f, 0},   {-1.5f, -2}, {-2.5f, -2}, {2.4999f, 2},
                                            {2.5001f, 3}, {-7.6f, -8}};
    for (const auto& [value, expected] : halves)
        EXPECT_EQ(math::RoundToInt(value), expected) << value;
}

TEST(Vectors, NormalisingProjectingAndFiniteness) {
    ExpectVec(math::Normalized(Vec3(0, 3, 4)), {0, 0.6f, 0.8f});
    // A vector this short has no dependable direction and becomes zero instead of being blown up
    // to unit length.
    ExpectVec(math::Normalized(Vec3(1e-6f, 0, 0)), vec3::zero);
    ExpectVec(math::ProjectOnPlane({1, 2, 3}, vec3::up), {1, 0, 3});
    ExpectVec(math::ClampMagnitude({0, 0, 10}, 2), {0, 0, 2});
    ExpectVec(math::Reflect({1, -1, 0}, vec3::up), {1, 1, 0});
    EXPECT_TRUE(math::IsFinite({1, 2, 3}));
    // One bad component is enough to make the vector not finite.
    EXPECT_FALSE(math::IsFinite({1, std::nanf(""), 3}));
    EXPECT_FALSE(math::IsFinite({INFINITY, 0, 0}));
}

}  // namespace
}  // namespace survival
