/*
 * Collects the components of a player object that store state, sorts them by their order number
 * and runs the creation defaults over them; loading and saving walk the same sorted list.
 */
#include "game/persistence/character_persistence.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace survival {

std::vector<ICharacterPersistence*> CharacterParts(GameObject& player) {
    auto parts = player.GetComponentsInChildren<ICharacterPersistence>(true);
    std::stable_sort(parts.begin(), parts.end(), [](auto* a, auto* b) {
        return a->persistenceOrder() < b->persistenceOrder();
    });
    return parts;
}

void InitializeNewCharacter(GameObject& player) {
    for (ICharacterPersistence* part : CharacterParts(player))
        part->InitializeNewCharacter();
}

}  // namespace survival
