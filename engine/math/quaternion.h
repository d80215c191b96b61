#pragma once
// Rotations with the game's conventions: left-handed, y up, z forward, angles in degrees.
// A positive angle turns clockwise when seen along the axis (+90 about y turns z into x).
// Euler angles apply z first, then x, then y.

#include <glm/gtc/quaternion.hpp>

#include "engine/math/vector.h"

namespace survival {

using Quat = glm::quat;

namespace quat {
inline const Quat identity{1, 0, 0, 0};
}

namespace math {

/// Rotation by the Euler angles in degrees (z, then x, then y).
Quat Euler(float x, float y, float z);
Quat Euler(const Vec3& degrees);
/// Euler angles in degrees, each in [0, 360), such that Euler(EulerAngles(q)) == q.
Vec3 EulerAngles(const Quat& q);
/// Rotation of `degrees` about `axis` (need not be unit length).
Quat AngleAxis(float degrees, const Vec3& axis);
/// Rotation whose forward (z) is `forward` and whose up is as close to `up` as possible;
/// identity for a zero forward.
Quat LookRotation(const Vec3& forward, const Vec3& up = vec3::up);
/// Smallest rotation that turns `from` into `to`.
Quat FromToRotation(const Vec3& from, const Vec3& to);
/// Angle in degrees between two rotations.
float Angle(const Quat& a, const Quat& b);
Quat Inverse(const Quat& q);
Quat Slerp(const Quat& a, const Quat& b, float t);
/// Turns `from` towards `to` by at most `maxDegrees`.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
Quat Normalized(const Quat& q);
inline Vec3 Rotate(const Quat& q, const Vec3& v) {
    return q * v;
}

}  // namespace math
}  // namespace survival
