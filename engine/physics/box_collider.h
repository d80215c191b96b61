/*
 * A box shape whose overrides receive the object's scale as an argument and supply the collider
 * base with a physics shape, closest points and triangles.
 */
#pragma once

#include "engine/physics/collider.h"

namespace survival {

/// A box, `size` across in the object's local axes.
class BoxCollider : public Collider {
  public:
    Vec3 size{1, 1, 1};

    template <class V>
    void Fields(V& v) {
        ColliderFields(v);
        v("size", size);
    }

  protected:
    physics_detail::BuiltShape BuildShape(const Vec3& scale) const override;
    // Point and result are relative to the shape's centre, with rotation already undone.
    Vec3 LocalClosestPoint(const Vec3& point, const Vec3& scale) const override;
    void LocalTriangles(const Vec3& scale, std::vector<Vec3>& vertices,
                        std::vector<int>& indices) const override;
};

}  // namespace survival
