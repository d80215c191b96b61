/*
 * Finds occupied slots by item name, resolving each hash through the world's definitions, and
 * rebuilds the list as empty slots; a count of 0 leaves no slots.
 */
#include "game/items/item_container.h"

namespace survival {

int32_t ItemContainer::GetItemIndexByName(const std::string& itemName) const {
    const ItemDefinitions& items = definitions();
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (slots[i].amount > 0 && slots[i].item.name(items) == itemName)
            return static_cast<int32_t>(i);
    return -1;
}

void ItemContainer::ResetSlots(int count) {
    if (!slots.empty()) slots.Clear();
    for (int i = 0; i < count; ++i)
        slots.Add(ItemSlot{});
}

}  // namespace survival
