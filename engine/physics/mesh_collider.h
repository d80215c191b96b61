#pragma once

#include <vector>

#include "engine/physics/collider.h"

namespace survival {

/// A static triangle mesh in the object's local space. Triangles are index triples into
/// `vertices`; a triple with an index out of range is dropped with a warning.
class MeshCollider : public Collider {
  public:
    std::vector<Vec3> vertices;
    std::vector<int> triangles;

    template <class V>
    void Fields(V& v) {
        ColliderFields(v);
        v("vertices", vertices);
        v("triangles", triangles);
    }

    /// Replaces the mesh and rebuilds the shape.
    void SetMesh(std::vector<Vec3> newVertices, std::vector<int> newTriangles);

  protected:
    physics_detail::BuiltShape BuildShape(const Vec3& scale) const override;
};

}  // namespace survival
