/*
 * Overlap, containment, clamping and growth for a box kept as centre and half size, each worked
 * out on its two corners.
 */
#include "engine/physics/bounds.h"

#include <glm/common.hpp>

namespace survival {

bool Bounds::Intersects(const Bounds& other) const {
    const Vec3 a0 = min(), a1 = max(), b0 = other.min(), b1 = other.max();
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z &&
           a1.z >= b0.z;
}

bool Bounds::Contains(const Vec3& point) const {
    const Vec3 lo = min(), hi = max();
    return point.x >= lo.x && point.x <= hi.x && point.y >= lo.y && point.y <= hi.y &&
           point.z >= lo.z && point.z <= hi.z;
}

Vec3 Bounds::ClosestPoint(const Vec3& point) const {
    return glm::clamp(point, min(), max());
}

// The centre moves too: on x, a box from 0 to 2 given 4 ends with centre 2 and extent 2.
void Bounds::Encapsulate(const Vec3& point) {
    *this = FromMinMax(glm::min(min(), point), glm::max(max(), point));
}

}  // namespace survival
