#pragma once
// What a ray or shape cast hit.

#include "engine/core/ref.h"
#include "engine/math/vector.h"
#include "engine/physics/collider.h"

namespace survival {

struct RaycastHit {
    /// Where the ray (or the swept shape) touches the collider, in world space.
    Vec3 point{0, 0, 0};
    /// Unit surface normal at the hit, pointing back towards the caster.
    Vec3 normal{0, 0, 0};
    /// Distance travelled along the cast direction until the hit.
    float distance = 0;
    Ref<Collider> collider;
    /// Triangle of a mesh or height-field collider, -1 for other shapes.
    int triangleIndex = -1;
};

/// How far a collider must move to stop overlapping another.
struct Penetration {
    /// Unit direction to move the first collider in.
    Vec3 direction{0, 0, 0};
    float distance = 0;
};

}  // namespace survival
