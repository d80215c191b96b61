#include "game/player/free_start_position.h"

#include <algorithm>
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
    return world.Registry<StartPositions>().NextFree(occupied, 4 * radius);
}

}  // namespace survival
