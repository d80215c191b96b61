/*
 * Connects a hotbar use to the player's IStructurePlacer, which decides on the spot and creates
 * the object, while this item handles the cooldown and the payment from the slot. CanBuildThere is
 * the geometric test for a given box and changes nothing in the world.
 */
#include "game/items/structure_item.h"

#include <array>

#include "engine/physics/bounds.h"
#include "engine/physics/physics_world.h"
#include "game/common/utils.h"
#include "game/player/player.h"
#include "game/player/player_hotbar.h"

namespace survival {

namespace {

IStructurePlacer* PlacerOf(const Player& player) {
    return player.GetComponent<IStructurePlacer>();
}

}  // namespace

Usability StructureItem::CanUseInventory(const Player&, int32_t) const {
    return Usability::Never;
}

void StructureItem::UseInventory(Player&, int32_t) const {}

Usability StructureItem::CanUseHotbar(const Player& player, int32_t hotbarIndex,
                                      Vec3 lookAt) const {
    const Usability usability = UsableItem::CanUseHotbar(player, hotbarIndex, lookAt);
    // A cooldown is reported before the placer is asked, so the physics checks are not run for an
    // item that cannot be used yet.
    if (usability != Usability::Usable) return usability;
    IStructurePlacer* placer = PlacerOf(player);
    return placer && placer->CanPlace(*this, lookAt) ? Usability::Usable : Usability::Empty;
}

void StructureItem::UseHotbar(Player& player, int32_t hotbarIndex, Vec3 lookAt) const {
    // The cooldown starts before placing is tried: a refused placement still costs the cooldown,
    // but no item.
    UsableItem::UseHotbar(player, hotbarIndex, lookAt);
    IStructurePlacer* placer = PlacerOf(player);
    PlayerHotbar* hotbar = player.hotbar();
    // The slot is checked before Place, so nothing is built without a slot to take the item from.
    if (!placer || !hotbar || hotbarIndex < 0 ||
        static_cast<std::size_t>(hotbarIndex) >= hotbar->slots.size())
        return;
    if (!placer->Place(*this, lookAt)) return;
    ItemSlot slot = hotbar->slots[static_cast<std::size_t>(hotbarIndex)];
    slot.DecreaseAmount(1);
    hotbar->slots.Set(static_cast<std::size_t>(hotbarIndex), slot);
}

bool StructureItem::CanBuildThere(World& world, const Vec3& headPosition, const Bounds& bounds,
                                  LayerMask raycastLayers, GameObject* caster) const {
    PhysicsWorld& physics = PhysicsWorld::Of(world);
    // Room for one result is enough, as only zero or more than zero matters.
    std::array<Collider*, 1> found{};
    const auto none = QueryTriggerInteraction::Ignore;
    // With the default tolerances of 0.1, an extent of 1 is tested as 0.9 here and as 1.1 below. A
    // neighbour flush with the face therefore does not block the box, yet counts as its support.
    if (physics.OverlapBox(bounds.center, bounds.extents * (1 - buildToleranceCollision), found,
                           quat::identity, raycastLayers, none) > 0)
        return false;
    // Nothing may float in the air.
    if (physics.OverlapBox(bounds.center, bounds.extents * (1 + buildToleranceAir), found,
                           quat::identity, raycastLayers, none) == 0)
        return false;
    const Vec3 toCenter = bounds.center - headPosition;
    const float distance = glm::length(toCenter);
    // With the head at the centre there is no line to block, and dividing by the distance would
    // give no valid direction.
    if (distance < 1e-6f) return true;
    const Vec3 direction = toCenter / distance;
    if (caster)
        return !Utils::RaycastWithout(headPosition, direction, distance, *caster, raycastLayers);
    return !physics.Raycast(headPosition, direction, distance, raycastLayers);
}

}  // namespace survival
