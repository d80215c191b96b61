/*
 * Checks slot indices and moves, splits, merges and wears the item stacks of containers. Swap,
 * Split and Merge index their slots without a range check, so a guard has to pass before they are
 * called. Each change copies the slots, works on the copies and writes them back whole with Set.
 */
#include "game/player/slot_moves.h"

#include <algorithm>

#include "game/player/player.h"
#include "game/survival/energies.h"

namespace survival::slot_moves {

namespace {
// A negative index would wrap to a huge value here, so the guards test the sign before they
// compare with the slot count.
std::size_t At(int32_t index) {
    return static_cast<std::size_t>(index);
}
}  // namespace

bool Alive(const Player* player) {
    const Health* life = player ? player->health() : nullptr;
    return life && life->current() > 0;
}

bool InRange(const ItemContainer& container, int32_t index) {
    return index >= 0 && At(index) < container.slots.size();
}

bool TwoSlotGuard(const Player* player, const ItemContainer& container, int32_t from, int32_t to) {
    const std::size_t count = container.slots.size();
    if (from < 0 || !Alive(player)) return false;
    if (to < 0 || At(from) >= count) return false;
    return from != to && At(to) < count;
}

bool BagHotbarGuard(const Player* player, const ItemContainer& bag, int32_t bagIndex,
                    const ItemContainer& hotbar, int32_t hotbarIndex) {
    if (bagIndex < 0 || !Alive(player)) return false;
    return hotbarIndex >= 0 && At(bagIndex) < bag.slots.size() &&
           At(hotbarIndex) < hotbar.slots.size();
}

void Swap(ItemContainer& container, int32_t from, int32_t to) {
    // Both slots are copied before the first write; otherwise the second Set would write back what
    // the first had just stored.
    const ItemSlot oldFrom = container.slots[At(from)];
    const ItemSlot oldTo = container.slots[At(to)];
    container.slots.Set(At(from), oldTo);
    container.slots.Set(At(to), oldFrom);
}

void Split(ItemContainer& container, int32_t from, int32_t to) {
    ItemSlot source = container.slots[At(from)];
    if (source.amount < 2 || !container.slots[At(to)].empty()) return;
    // Integer division rounds down: of 5 items, 2 move and 3 stay. The test for at least 2 keeps
    // half from being 0.
    const int32_t half = source.amount / 2;
    source.amount -= half;
    container.slots.Set(At(from), source);
    container.slots.Set(At(to), ItemSlot(source.item, half));
}

bool Mergeable(const ItemSlot& a, const ItemSlot& b) {
    return !a.empty() && !b.empty() && a.item == b.item;
}

void Merge(ItemContainer& fromContainer, int32_t from, ItemContainer& toContainer, int32_t to) {
    ItemSlot source = fromContainer.slots[At(from)];
    ItemSlot target = toContainer.slots[At(to)];
    if (!Mergeable(source, target)) return;
    // PourInto changes the two local copies, so nothing reaches the containers until both Set
    // calls below.
    PourInto(source, target, toContainer.definitions());
    fromContainer.slots.Set(At(from), source);
    toContainer.slots.Set(At(to), target);
}

void Wear(ItemContainer& container, int32_t damage) {
    const ItemDefinitions& definitions = container.definitions();
    for (std::size_t i = 0; i < container.slots.size(); ++i) {
        ItemSlot slot = container.slots[i];
        const ScriptableItem* data = definitions.Find(slot.item.hash);
        if (slot.empty() || !data) continue;
        // With durability 3 and damage 5 the result is -2, clamped to 0. The next hit gives 0
        // again, and the unchanged slot is not written.
        const int32_t worn = std::clamp(slot.item.durability - damage, 0, data->maxDurability);
        if (worn == slot.item.durability) continue;
        slot.item.durability = worn;
        container.slots.Set(i, slot);
    }
}

}  // namespace survival::slot_moves
