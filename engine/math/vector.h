#pragma once
// Vectors with the game's conventions: left-handed, y up, z forward, x right; world units.

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace survival {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;

namespace vec3 {
inline constexpr Vec3 zero{0, 0, 0};
inline constexpr Vec3 one{1, 1, 1};
inline constexpr Vec3 up{0, 1, 0};
inline constexpr Vec3 down{0, -1, 0};
inline constexpr Vec3 forward{0, 0, 1};
inline constexpr Vec3 back{0, 0, -1};
inline constexpr Vec3 right{1, 0, 0};
inline constexpr Vec3 left{-1, 0, 0};
}  // namespace vec3

namespace math {

/// Length below which a vector counts as zero for normalising.
inline constexpr float kNormalizeEpsilon = 1e-5f;

inline float Magnitude(const Vec3& v) {
    return glm::length(v);
}
inline float SqrMagnitude(const Vec3& v) {
    return glm::dot(v, v);
}
inline float Distance(const Vec3& a, const Vec3& b) {
    return glm::length(a - b);
}
inline float Dot(const Vec3& a, const Vec3& b) {
    return glm::dot(a, b);
}
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
    return glm::cross(a, b);
}

/// Unit vector in the direction of v, or zero when v is (nearly) zero.
Vec3 Normalized(const Vec3& v);
Vec2 Normalized(const Vec2& v);

/// Unsigned angle between two vectors in degrees, 0 when either is (nearly) zero.
float Angle(const Vec3& from, const Vec3& to);
/// Angle from `from` to `to` in degrees, positive when clockwise seen along `axis`
/// (the sign of the cross product's component along the axis; +1 when it is 0).
float SignedAngle(const Vec3& from, const Vec3& to, const Vec3& axis);

/// Moves `current` towards `target` by at most `maxDelta`, never overshooting.
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);
/// Linear interpolation with t clamped to [0, 1].
Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
Vec3 LerpUnclamped(const Vec3& a, const Vec3& b, float t);
Vec3 ClampMagnitude(const Vec3& v, float maxLength);
Vec3 Project(const Vec3& v, const Vec3& onNormal);
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& planeNormal);
Vec3 Reflect(const Vec3& direction, const Vec3& normal);
/// Component-wise product.
inline Vec3 Scale(const Vec3& a, const Vec3& b) {
    return a * b;
}
bool IsFinite(const Vec3& v);

}  // namespace math
}  // namespace survival
