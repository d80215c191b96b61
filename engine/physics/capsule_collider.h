#pragma once

#include "engine/physics/collider.h"

namespace survival {

/// A capsule standing along one local axis; `height` is the full height, caps included.
class CapsuleCollider : public Collider {
  public:
    float radius = 0.5f;
    float height = 2.0f;
    /// 0 = x, 1 = y, 2 = z.
    int direction = 1;

    template <class V>
    void Fields(V& v) {
        ColliderFields(v);
        v("radius", radius);
        v("height", height);
        v("direction", direction);
    }

    /// World-space centres of the two cap spheres and the world radius.
    void Endpoints(Vec3& point1, Vec3& point2, float& worldRadius) const;

  protected:
    physics_detail::BuiltShape BuildShape(const Vec3& scale) const override;
    Vec3 LocalClosestPoint(const Vec3& point, const Vec3& scale) const override;
    /// Scaled radius and half distance between the cap centres.
    void Dimensions(const Vec3& scale, float& r, float& halfSegment) const;
};

}  // namespace survival
