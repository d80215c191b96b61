#pragma once
// What every station command checks first on the server, and the merge of two slots that
// furnaces and storages share.

#include "game/items/item_definitions.h"
#include "game/items/item_slot.h"

namespace survival {

class Component;
class GameObject;

/// The player `user` belongs to is alive and its head is within its interaction range of
/// the station object's position.
bool PlayerCanReach(const Component& user, const GameObject& station);

/// Equal items that may stack: both slots hold items, of the same definition, ammunition
/// and durability.
bool CanMerge(const ItemSlot& from, const ItemSlot& to);

/// Moves as much of `from` onto `to` as the item's maxStack lets `to` take; returns how many
/// moved. Only call with CanMerge(from, to).
int32_t MergeInto(ItemSlot& from, ItemSlot& to, const ItemDefinitions& definitions);

}  // namespace survival
