/*
 * Answers questions about a bag's slots and changes them by walking the list in index order. Add
 * first asks CanAdd and stops without touching a slot if the answer is no; only then does it top
 * up matching stacks and open new ones. Changes are made on a copied slot and written back through
 * slots.Set, since the list replicates its operations.
 */
#include "game/items/inventory.h"

#include <algorithm>

#include "engine/core/log.h"

namespace survival {

int32_t Inventory::SlotsFree() const {
    return static_cast<int32_t>(
        std::count_if(slots.begin(), slots.end(), [](const ItemSlot& s) { return s.amount == 0; }));
}

int32_t Inventory::SlotsOccupied() const {
    return static_cast<int32_t>(
        std::count_if(slots.begin(), slots.end(), [](const ItemSlot& s) { return s.amount > 0; }));
}

int32_t Inventory::Count(const Item& item) const {
    int32_t total = 0;
    // The amount is tested first because an emptied slot keeps the fields of its last item and
    // would otherwise still compare equal.
    for (const ItemSlot& slot : slots)
        if (slot.amount > 0 && slot.item == item) total += slot.amount;
    return total;
}

// Sums the room slot by slot until the amount is covered. With maxStack 5, adding 7 to a stack of
// 3 and an empty slot leaves 7 - 2 = 5, then 5 - 5 = 0, so it fits.
bool Inventory::CanAdd(const Item& item, int32_t amount) const {
    const ItemDefinitions& items = definitions();
    int32_t remaining = amount;
    for (const ItemSlot& slot : slots) {
        if (slot.amount == 0)
            remaining -= item.maxStack(items);
        else if (slot.item == item)
            remaining -= slot.item.maxStack(items) - slot.amount;
        if (remaining <= 0) return true;
    }
    return false;
}

bool Inventory::Add(const Item& item, int32_t amount) {
    if (!CanAdd(item, amount)) return false;
    const ItemDefinitions& items = definitions();
    int32_t remaining = amount;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].amount > 0 && slots[i].item == item) {
            ItemSlot slot = slots[i];
            remaining -= slot.IncreaseAmount(remaining, items);
            slots.Set(i, slot);
        }
        if (remaining <= 0) return true;
    }
    // Starts after the whole top-up pass, so a new stack is opened only for what the existing
    // stacks could not hold.
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].amount == 0) {
            const int32_t put = std::min(remaining, item.maxStack(items));
            slots.Set(i, ItemSlot(item, put));
            remaining -= put;
        }
        if (remaining <= 0) return true;
    }
    log::Error("inventory add failed: " + item.name(items) + " " + std::to_string(remaining));
    return false;
}

bool Inventory::Remove(const Item& item, int32_t amount) {
    int32_t remaining = amount;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].amount > 0 && slots[i].item == item) {
            ItemSlot slot = slots[i];
            // DecreaseAmount takes no more than the slot holds. Removing 4 from stacks of 3 and 5
            // empties the first, then takes 1 from the second.
            remaining -= slot.DecreaseAmount(remaining);
            slots.Set(i, slot);
            if (remaining == 0) return true;
        }
    }
    return false;
}

}  // namespace survival
