#include "game/items/item_slot.h"

#include "game/items/scriptable_item.h"

namespace survival {

namespace {
// Lower bound first, then upper bound: an upper bound below the lower one wins, which is
// what cuts an overfull stack down.
int32_t Clamp(int32_t value, int32_t low, int32_t high) {
    if (value < low) return low;
    if (value > high) return high;
    return value;
}
}  // namespace

int32_t ItemSlot::DecreaseAmount(int32_t reduceBy) {
    const int32_t taken = Clamp(reduceBy, 0, amount);
    amount -= taken;
    return taken;
}

int32_t ItemSlot::IncreaseAmount(int32_t increaseBy, const ItemDefinitions& definitions) {
    const int32_t put = Clamp(increaseBy, 0, item.maxStack(definitions) - amount);
    amount += put;
    return put;
}

std::string ItemSlot::ToolTip(const ItemDefinitions& definitions) const {
    if (amount == 0) return {};
    std::string text = item.ToolTip(definitions);
    tooltip::Replace(text, "{AMOUNT}", std::to_string(amount));
    return text;
}

int32_t PourInto(ItemSlot& from, ItemSlot& to, const ItemDefinitions& definitions) {
    const int32_t put = to.IncreaseAmount(from.amount, definitions);
    from.DecreaseAmount(put);
    return put;
}

}  // namespace survival
