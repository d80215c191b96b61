/*
 * Tests whether a living player is close enough to a station, and merges one item slot into
 * another. MergeInto does not compare the items itself, so it depends on CanMerge having returned
 * true for the same two slots.
 */
#include "game/stations/station_reach.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "game/player/look_source.h"
#include "game/player/player_interaction.h"
#include "game/survival/energies.h"

namespace survival {

bool PlayerCanReach(const Component& user, const GameObject& station) {
    const Health* health = user.GetComponent<Health>();
    const PlayerInteraction* interaction = user.GetComponent<PlayerInteraction>();
    if (!health || !interaction || health->current() <= 0) return false;
    const ILookSource* look = user.GetComponent<ILookSource>();
    const Vec3 head = look ? look->lookOrigin() : user.transform().position();
    // The limit is inclusive: with a range of 3, a station exactly 3 away is in reach.
    return glm::distance(head, station.transform().position()) <= interaction->range;
}

bool CanMerge(const ItemSlot& from, const ItemSlot& to) {
    return from.amount > 0 && to.amount > 0 && from.item == to.item;
}

int32_t MergeInto(ItemSlot& from, ItemSlot& to, const ItemDefinitions& definitions) {
    // A stack at or above a lowered maxStack takes nothing; IncreaseAmount would cut it.
    if (to.amount >= to.item.maxStack(definitions)) return 0;
    // The source loses just what the target took: 8 onto 5 with a maxStack of 10 moves 5 and
    // leaves 3.
    const int32_t taken = to.IncreaseAmount(from.amount, definitions);
    from.DecreaseAmount(taken);
    return taken;
}

}  // namespace survival
