#pragma once
// A small hand-built physics scene for tests: a test world with its physics and helpers that
// place one collider per object.

#include <string>
#include <vector>

#include "engine/core/component_registry.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/height_field_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "tests/support/test_world.h"

namespace survival::test {

class PhysicsScene {
  public:
    PhysicsScene();

    TestWorld world;
    PhysicsWorld& physics;

    /// A box `size` across centred at `position`, turned by `euler` degrees.
    BoxCollider& Box(const Vec3& position, const Vec3& size, const Vec3& euler = {0, 0, 0},
                     const std::string& name = "Box", int layer = 0);
    /// A trigger box.
    BoxCollider& TriggerBox(const Vec3& position, const Vec3& size,
                            const std::string& name = "Trigger");
    SphereCollider& Sphere(const Vec3& position, float radius, const std::string& name = "Sphere");
    /// An upright capsule of full `height` whose centre is at `position`.
    CapsuleCollider& Capsule(const Vec3& position, float radius, float height,
                             const std::string& name = "Capsule");
    MeshCollider& Mesh(std::vector<Vec3> vertices, std::vector<int> triangles,
                       const Vec3& position = {0, 0, 0}, const std::string& name = "Mesh");
    /// A square floor of two triangles, `size` across, at height `y`, centred on the origin.
    MeshCollider& TwoTriangleFloor(float size, float y = 0);
};

/// A scene node (or a whole scene) with only what `registry` knows: template instances and
/// components of other modules (networking, database, drawing) are left out.
Json GeometryOnly(const Json& node, const ComponentRegistry& registry);

}  // namespace survival::test
