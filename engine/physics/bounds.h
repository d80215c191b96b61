#pragma once
// An axis-aligned box in world space: centre and half size.

#include "engine/math/vector.h"

namespace survival {

struct Bounds {
    Vec3 center{0, 0, 0};
    /// Half the size along each axis.
    Vec3 extents{0, 0, 0};

    static Bounds FromMinMax(const Vec3& min, const Vec3& max) {
        return {(min + max) * 0.5f, (max - min) * 0.5f};
    }
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    Vec3 size() const { return extents * 2.0f; }
    /// True when the boxes share a point; touching faces count.
    bool Intersects(const Bounds& other) const;
    /// Borders included.
    bool Contains(const Vec3& point) const;
    /// The point of the box closest to `point` (the point itself when inside).
    Vec3 ClosestPoint(const Vec3& point) const;
    /// Grows the box to include `point`.
    void Encapsulate(const Vec3& point);
};

}  // namespace survival
