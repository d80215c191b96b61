#include "game/items/structure_item.h"

#include <array>

#include "engine/physics/bounds.h"
#include "engine/physics/physics_world.h"
#include "game/common/utils.h"

namespace survival {

bool StructureItem::CanBuildThere(World& world, const Vec3& headPosition, const Bounds& bounds,
                                  LayerMask raycastLayers, GameObject* caster) const {
    PhysicsWorld& physics = PhysicsWorld::Of(world);
    std::array<Collider*, 1> found{};
    const auto none = QueryTriggerInteraction::Ignore;
    if (physics.OverlapBox(bounds.center, bounds.extents * (1 - buildToleranceCollision), found,
                           quat::identity, raycastLayers, none) > 0)
        return false;
    // Nothing may float in the air.
    if (physics.OverlapBox(bounds.center, bounds.extents * (1 + buildToleranceAir), found,
                           quat::identity, raycastLayers, none) == 0)
        return false;
    const Vec3 toCenter = bounds.center - headPosition;
    const float distance = glm::length(toCenter);
    if (distance < 1e-6f) return true;
    const Vec3 direction = toCenter / distance;
    if (caster)
        return !Utils::RaycastWithout(headPosition, direction, distance, *caster, raycastLayers);
    return !physics.Raycast(headPosition, direction, distance, raycastLayers);
}

}  // namespace survival
