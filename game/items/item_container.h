#pragma once
// The base of every networked component that owns a list of slots (bag, hotbar, equipment,
// storage boxes). The list replicates per operation; its length is set by whoever fills it
// (character creation, loading) and does not change during play.

#include <cstdint>
#include <string>
#include <utility>  // sync_list.h uses std::exchange without including it

#include "engine/net/sync_list.h"
#include "game/common/network_component_non_alloc.h"
#include "game/items/item_codec.h"
#include "game/items/item_definitions.h"

namespace survival {

using ItemSlotList = SyncList<ItemSlot>;

class ItemContainer : public NetworkComponentNonAlloc {
  public:
    /// The replicated slots (collection 0 of the component).
    ItemSlotList slots{*this};

    /// Lowest index of an occupied slot holding the named item, or -1.
    int32_t GetItemIndexByName(const std::string& itemName) const;
    /// The definitions items of this world resolve through.
    const ItemDefinitions& definitions() const { return ItemDefinitionsOf(world()); }

    /// Replaces the whole list with `count` empty slots.
    void ResetSlots(int count);

  protected:
    ItemContainer() = default;  // abstract
};

}  // namespace survival
