/*
 * Places characters so that their capsules do not overlap, measuring against every
 * CharacterControllerVelt in the world except the arriving one. StepOutOfOthers tests for an
 * overlap first and asks FreeStartPosition for a new place only when it finds one.
 */
#include "game/player/free_start_position.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/world.h"
#include "engine/net/start_positions.h"
#include "game/controller/character_controller_velt.h"

namespace survival {

Transform* FreeStartPosition(World& world, const GameObject* arriving) {
    std::vector<Vec3> occupied;
    float radius = 0.5f;
    for (const CharacterControllerVelt* other :
         world.FindObjectsOfType<CharacterControllerVelt>()) {
        if (&other->gameObject() == arriving) continue;
        occupied.push_back(other->transform().position());
        radius = std::max(radius, other->scaledRadius());
    }
    // Four radii are two diameters of the widest other character, with 0.5 as the least radius:
    // others of 0.4 and 0.6 give a distance of 2.4.
    return world.Registry<StartPositions>().NextFree(occupied, 4 * radius);
}

bool StepOutOfOthers(World& world, GameObject& arriving) {
    const Vec3 at = arriving.transform().position();
    const auto* own = arriving.GetComponent<CharacterControllerVelt>();
    bool inside = false;
    for (const CharacterControllerVelt* other :
         world.FindObjectsOfType<CharacterControllerVelt>()) {
        if (&other->gameObject() == &arriving) continue;
        const Vec3 apart = other->transform().position() - at;
        const float contact = other->scaledRadius() + (own ? own->scaledRadius() : 0.5f);
        const float height = std::max(other->scaledHeight(), own ? own->scaledHeight() : 2.0f);
        // Treats both as upright cylinders. With radii of 0.5 and heights of 2, characters 0.8
        // apart sideways and 1 apart in height overlap, since 0.8 < 1 and 1 < 2.
        inside = inside || (std::fabs(apart.y) < height && std::hypot(apart.x, apart.z) < contact);
    }
    if (!inside) return false;
    Transform* start = FreeStartPosition(world, &arriving);
    // With no start position the character stays where it is, and the caller gets false as if
    // nothing overlapped.
    if (!start) return false;
    arriving.transform().SetPosition(start->position());
    arriving.transform().SetRotation(start->rotation());
    return true;
}

}  // namespace survival
