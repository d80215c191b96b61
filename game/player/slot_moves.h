#pragma once
// The server side of the rearranging commands that bag and hotbar share: their guards and the
// swap, split and merge of two slots. Every check fails silently: the client sees only the
// unchanged replicated slots.

#include <cstdint>

#include "game/items/item_container.h"

namespace survival {

class Player;

namespace slot_moves {

/// The player lives (dead players cannot rearrange, use or drop).
bool Alive(const Player* player);
/// 0 <= index < the container's slot count.
bool InRange(const ItemContainer& container, int32_t index);
/// The guard of the two-slot commands inside one container, in its order: from >= 0 and
/// alive; to >= 0 and from < count; from != to and to < count.
bool TwoSlotGuard(const Player* player, const ItemContainer& container, int32_t from, int32_t to);
/// The guard of the commands between bag and hotbar: bag index >= 0 and alive; hotbar index >=
/// 0, both below their slot counts.
bool BagHotbarGuard(const Player* player, const ItemContainer& bag, int32_t bagIndex,
                    const ItemContainer& hotbar, int32_t hotbarIndex);

/// Exchanges two slots of one container (the old "to" is written first).
void Swap(ItemContainer& container, int32_t from, int32_t to);
/// Moves half of a stack of at least 2 into an empty slot; the source keeps the larger half.
void Split(ItemContainer& container, int32_t from, int32_t to);
/// Pours `from` into `to` when both hold equal items; "from" is written first. The two may
/// be one container.
void Merge(ItemContainer& fromContainer, int32_t from, ItemContainer& toContainer, int32_t to);
/// Takes `damage` durability from every occupied slot, clamped into [0, maxDurability].
void Wear(ItemContainer& container, int32_t damage);
/// Both slots occupied with equal items (a drag onto them merges).
bool Mergeable(const ItemSlot& a, const ItemSlot& b);

}  // namespace slot_moves
}  // namespace survival
