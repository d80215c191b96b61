#pragma once
// A stack of items. Empty exactly when amount is 0; an empty slot may still hold the fields of
// the item it last held, and every operation ignores them. Slots are values: read a copy,
// change it, write it back to the same index.

#include <cstdint>
#include <string>

#include "game/items/item.h"

namespace survival {

struct ItemSlot {
    Item item;
    int32_t amount = 0;

    ItemSlot() = default;
    ItemSlot(const Item& item, int32_t amount) : item(item), amount(amount) {}

    bool operator==(const ItemSlot&) const = default;
    bool empty() const { return amount == 0; }

    /// Takes up to `reduceBy` (clamped into [0, amount]); returns how many were taken.
    int32_t DecreaseAmount(int32_t reduceBy);
    /// Adds up to `increaseBy` (clamped into [0, maxStack - amount]); returns the change, which
    /// is negative when an overfull stack (a lowered maxStack) is cut down to maxStack.
    int32_t IncreaseAmount(int32_t increaseBy, const ItemDefinitions& definitions);
    /// Empty for an empty slot; otherwise the item's tooltip with {AMOUNT} filled in.
    std::string ToolTip(const ItemDefinitions& definitions) const;
};

/// A merge of two stacks: as much of `from` as `to` can take moves over (what does not fit
/// stays); returns how many moved. The caller checks that both hold equal items.
int32_t PourInto(ItemSlot& from, ItemSlot& to, const ItemDefinitions& definitions);

}  // namespace survival
