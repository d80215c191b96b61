#pragma once

namespace survival {

class ComponentRegistry;

/// Registers BoxCollider, SphereCollider, CapsuleCollider, MeshCollider, HeightFieldCollider
/// and Rigidbody under those names.
void RegisterPhysicsComponents(ComponentRegistry& registry);

}  // namespace survival
