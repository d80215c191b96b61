#pragma once
// The item in the local player's selected hotbar slot, as the displays read it.

#include "game/items/item_slot.h"
#include "game/player/player.h"
#include "game/player/player_hotbar.h"

namespace survival {

/// The selected slot, or an empty slot when the player has no hotbar or the selection lies
/// outside it.
inline ItemSlot SelectedSlot(const Player& player) {
    const PlayerHotbar* hotbar = player.hotbar();
    if (!hotbar) return {};
    const int32_t index = hotbar->selection.get();
    if (index < 0 || static_cast<std::size_t>(index) >= hotbar->slots.size()) return {};
    return hotbar->slots[static_cast<std::size_t>(index)];
}

}  // namespace survival
