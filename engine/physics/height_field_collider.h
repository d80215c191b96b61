#pragma once

#include <vector>

#include "engine/physics/collider.h"

namespace survival {

/// Terrain from a grid of heights. The grid's corner is at the object's origin (plus `center`)
/// and spans `size.x` by `size.z`; each height from 0 to 1 is scaled by `size.y`.
class HeightFieldCollider : public Collider {
  public:
    /// Samples along x and along z (at least 2 each).
    int samplesX = 2;
    int samplesZ = 2;
    Vec3 size{10, 1, 10};
    /// samplesX * samplesZ heights, row by row along x, rows ordered along z.
    std::vector<float> heights;

    template <class V>
    void Fields(V& v) {
        ColliderFields(v);
        v("samplesX", samplesX);
        v("samplesZ", samplesZ);
        v("size", size);
        v("heights", heights);
    }

  protected:
    physics_detail::BuiltShape BuildShape(const Vec3& scale) const override;
    Vec3 ShapeOrigin() const override;

  private:
    bool Valid() const;
    float MinHeight() const;
    float MaxHeight() const;
};

}  // namespace survival
