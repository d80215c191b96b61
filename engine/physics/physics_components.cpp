/*
 * Ties each collider type and the rigidbody to a fixed string in the caller's registry, with one
 * call per type, so a further component type needs its own include and its own call before the
 * registry can know it by name.
 */
#include "engine/physics/physics_components.h"

#include "engine/core/component_registry.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/height_field_collider.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"

namespace survival {

void RegisterPhysicsComponents(ComponentRegistry& registry) {
    registry.Register<BoxCollider>("BoxCollider");
    registry.Register<SphereCollider>("SphereCollider");
    registry.Register<CapsuleCollider>("CapsuleCollider");
    registry.Register<MeshCollider>("MeshCollider");
    registry.Register<HeightFieldCollider>("HeightFieldCollider");
    registry.Register<Rigidbody>("Rigidbody");
}

}  // namespace survival
