#pragma once

#include "engine/physics/collider.h"

namespace survival {

/// A sphere; the largest axis of the object's scale scales the radius.
class SphereCollider : public Collider {
  public:
    float radius = 0.5f;

    template <class V>
    void Fields(V& v) {
        ColliderFields(v);
        v("radius", radius);
    }

  protected:
    physics_detail::BuiltShape BuildShape(const Vec3& scale) const override;
    Vec3 LocalClosestPoint(const Vec3& point, const Vec3& scale) const override;
};

}  // namespace survival
