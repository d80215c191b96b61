/*
 * Carries out the scalar, vector and rotation helpers of the math headers as free functions
 * without shared state. Callers pass and get degrees; radians appear only around the trigonometric
 * calls. The angle helpers rest on Repeat, which DeltaAngle uses to find the short way round.
 * Rotations are built mainly on AngleAxis, and LookRotation falls back on FromToRotation when its
 * two directions give no usable frame.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/gtc/quaternion.hpp>

#include "engine/math/quaternion.h"
#include "engine/math/scalar.h"
#include "engine/math/vector.h"

namespace survival::math {

// --- scalars ---------------------------------------------------------------

float InverseLerp(float a, float b, float value) {
    // Equal ends would divide by zero below. The ends may be in falling order: (10, 0, 2.5) gives
    // -7.5 / -10 = 0.75.
    if (a == b) return 0.0f;
    return Clamp01((value - a) / (b - a));
}

float MoveTowards(float current, float target, float maxDelta) {
    // A negative maxDelta never passes this test, so it pushes current away from the target.
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + Sign(target - current) * maxDelta;
}

float Repeat(float t, float length) {
    // floor, unlike truncation, wraps negative input upwards: (-30, 360) gives -30 + 360 = 330.
    // The clamp catches rounding just outside the range.
    return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}

float PingPong(float t, float length) {
    // A triangle wave of period 2 * length: for length 3, t = 4 gives 3 - |4 - 3| = 2.
    t = Repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}

float DeltaAngle(float current, float target) {
    // From 10 to 350 the raw 340 becomes -20; exactly 180 stays positive.
    float delta = Repeat(target - current, 360.0f);
    if (delta > 180.0f) delta -= 360.0f;
    return delta;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
    const float delta = DeltaAngle(current, target);
    // Returns target as given, but a partial step counts on from current and isn't wrapped: (350,
    // 10, 15) gives 365.
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

float LerpAngle(float a, float b, float t) {
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float Round(float value) {
    // Explicit half-to-even, independent of the floating-point rounding mode.
    const double floor = std::floor(static_cast<double>(value));
    // In [0, 1) for negative values too: -2.5 has floor -3 and fraction 0.5, and as -3 is odd the
    // result is -2.
    const double fraction = static_cast<double>(value) - floor;
    if (fraction > 0.5) return static_cast<float>(floor + 1.0);
    if (fraction < 0.5) return static_cast<float>(floor);
    return std::fmod(floor, 2.0) == 0.0 ? static_cast<float>(floor)
                                        : static_cast<float>(floor + 1.0);
}

int RoundToInt(float value) {
    return static_cast<int>(Round(value));
}
int FloorToInt(float value) {
    // A bare cast would truncate towards zero, turning -0.5 into 0 instead of -1. The result must
    // fit an int.
    return static_cast<int>(std::floor(value));
}
int CeilToInt(float value) {
    return static_cast<int>(std::ceil(value));
}

bool Approximately(float a, float b) {
    // The lower bound keeps the tolerance above zero, or the strict comparison below would call 0
    // and 0 different.
    const float tolerance = std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)),
                                     std::numeric_limits<float>::min() * 8.0f);
    return std::fabs(b - a) < tolerance;
}

// --- vectors ---------------------------------------------------------------

Vec3 Normalized(const Vec3& v) {
    const float length = glm::length(v);
    return length > kNormalizeEpsilon ? v / length : vec3::zero;
}

Vec2 Normalized(const Vec2& v) {
    const float length = glm::length(v);
    return length > kNormalizeEpsilon ? v / length : Vec2(0, 0);
}

float Angle(const Vec3& from, const Vec3& to) {
    const float denominator = std::sqrt(SqrMagnitude(from) * SqrMagnitude(to));
    if (denominator < 1e-15f) return 0.0f;
    // Rounding can push the quotient just past 1, where acos gives NaN.
    const float cosine = Clamp(Dot(from, to) / denominator, -1.0f, 1.0f);
    return std::acos(cosine) * kRad2Deg;
}

float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis) {
    return Angle(from, to) * Sign(Dot(axis, Cross(from, to)));
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
    const Vec3 toTarget = target - current;
    const float squared = SqrMagnitude(toTarget);
    // The sign test is needed because squaring would hide a negative maxDelta, which moves away
    // from the target. The zero test then prevents a division by zero.
    if (squared == 0.0f || (maxDelta >= 0.0f && squared <= maxDelta * maxDelta)) return target;
    return current + toTarget / std::sqrt(squared) * maxDelta;
}

Vec3 Lerp(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * Clamp01(t);
}
Vec3 LerpUnclamped(const Vec3& a, const Vec3& b, float t) {
    return a + (b - a) * t;
}

Vec3 ClampMagnitude(const Vec3& v, float maxLength) {
    const float squared = SqrMagnitude(v);
    if (squared > maxLength * maxLength) return v / std::sqrt(squared) * maxLength;
    return v;
}

Vec3 Project(const Vec3& v, const Vec3& onNormal) {
    const float squared = SqrMagnitude(onNormal);
    if (squared < std::numeric_limits<float>::epsilon()) return vec3::zero;
    // Dividing by the squared length lets onNormal have any length: (3, 4, 0) on (2, 0, 0) gives
    // (3, 0, 0).
    return onNormal * (Dot(v, onNormal) / squared);
}

Vec3 ProjectOnPlane(const Vec3& v, const Vec3& planeNormal) {
    return v - Project(v, planeNormal);
}

Vec3 Reflect(const Vec3& direction, const Vec3& normal) {
    // Holds for a unit normal only: (1, -1, 0) off (0, 1, 0) gives (1, 1, 0).
    return direction - 2.0f * Dot(normal, direction) * normal;
}

bool IsFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// --- rotations ---------------------------------------------------------------
// The per-axis rotation matrices of a left-handed frame with clockwise-positive angles are
// the same matrices as those of a right-handed frame with counter-clockwise angles, so glm's
// quaternion algebra applies unchanged.

Quat AngleAxis(float degrees, const Vec3& axis) {
    const Vec3 unit = Normalized(axis);
    if (unit == vec3::zero) return quat::identity;
    return glm::angleAxis(degrees * kDeg2Rad, unit);
}

Quat Euler(float x, float y, float z) {
    // A quaternion product applies its rightmost factor first, hence z, x, y.
    return AngleAxis(y, vec3::up) * AngleAxis(x, vec3::right) * AngleAxis(z, vec3::forward);
}

Quat Euler(const Vec3& degrees) {
    return Euler(degrees.x, degrees.y, degrees.z);
}

namespace {
float Wrap360(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f) wrapped += 360.0f;
    // Adding 360 to a tiny negative angle can round to exactly 360, which must become 0.
    if (wrapped >= 360.0f) wrapped -= 360.0f;
    return wrapped;
}
}  // namespace

Vec3 EulerAngles(const Quat& q) {
    // R = Ry * Rx * Rz; glm matrices are indexed [column][row].
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // Row 1, column 2 of the product is -sin(x).
    const float m12 = m[2][1];
    const float sinX = Clamp(-m12, -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y;
    float z;
    if (std::fabs(sinX) < 0.99999f) {
        // Both arguments carry the factor cos(x), which atan2 cancels; near x = ±90 it vanishes,
        // hence the other branch.
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: z is folded into y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

Quat FromToRotation(const Vec3& from, const Vec3& to) {
    const Vec3 a = Normalized(from);
    const Vec3 b = Normalized(to);
    if (a == vec3::zero || b == vec3::zero) return quat::identity;
    const float cosine = Dot(a, b);
    if (cosine > 0.999999f) return quat::identity;
    if (cosine < -0.999999f) {
        // Opposite vectors have no cross product to turn about, so take an axis perpendicular to
        // a, from up if a lies along right.
        Vec3 axis = Cross(vec3::right, a);
        if (SqrMagnitude(axis) < 1e-6f) axis = Cross(vec3::up, a);
        return AngleAxis(180.0f, axis);
    }
    const Vec3 axis = Cross(a, b);
    // (1 + cos, cross) is a multiple of the half-angle quaternion, so normalising is enough,
    // without trigonometry.
    return glm::normalize(Quat(1.0f + cosine, axis.x, axis.y, axis.z));
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    const Vec3 z = Normalized(forward);
    if (z == vec3::zero) return quat::identity;
    Vec3 x = Cross(up, z);
    // With up parallel to forward, or zero, no sideways axis can be derived.
    if (SqrMagnitude(x) < 1e-12f) return FromToRotation(vec3::forward, z);
    x = glm::normalize(x);
    // Recomputed so that the three axes are perpendicular even when up leans towards forward.
    const Vec3 y = Cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

float Angle(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, so the sign of the dot product is dropped.
    const float dot = std::min(std::fabs(glm::dot(a, b)), 1.0f);
    return dot > 1.0f - 1e-6f ? 0.0f : std::acos(dot) * 2.0f * kRad2Deg;
}

Quat Inverse(const Quat& q) {
    return glm::inverse(q);
}
Quat Slerp(const Quat& a, const Quat& b, float t) {
    return glm::slerp(a, b, Clamp01(t));
}
Quat Normalized(const Quat& q) {
    return glm::normalize(q);
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    const float angle = Angle(from, to);
    // Angle returns exactly 0 for nearly equal rotations, so this also avoids dividing by zero.
    if (angle == 0.0f) return to;
    return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

}  // namespace survival::math
