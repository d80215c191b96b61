/*
 * Both use paths run the same helpers and differ only in the container that pays for the potion.
 * Neither checks the cooldown or what the slot holds, so the caller must have had Usable from the
 * matching CanUse call.
 */
#include "game/items/potion_item.h"

#include "game/items/item_container.h"
#include "game/player/player.h"
#include "game/player/player_hotbar.h"
#include "game/player/player_inventory.h"
#include "game/survival/energies.h"

namespace survival {

namespace {

void Add(Energy* energy, int32_t amount) {
    // A player without this energy is skipped, and an amount of 0 writes nothing. A current value
    // of 40 with an amount of -15 asks for 25.
    if (energy && amount != 0) energy->SetCurrent(energy->current() + amount);
}

void TakeOne(ItemContainer* container, int32_t index) {
    if (!container || index < 0 || static_cast<std::size_t>(index) >= container->slots.size())
        return;
    // The slot is changed in a copy and stored back through Set.
    ItemSlot slot = container->slots[static_cast<std::size_t>(index)];
    slot.DecreaseAmount(1);
    container->slots.Set(static_cast<std::size_t>(index), slot);
}

}  // namespace

void PotionItem::ApplyEffects(Player& player) const {
    Add(player.health(), usageHealth);
    Add(player.hydration(), usageHydration);
    Add(player.nutrition(), usageNutrition);
}

void PotionItem::UseInventory(Player& player, int32_t inventoryIndex) const {
    UsableItem::UseInventory(player, inventoryIndex);
    ApplyEffects(player);
    TakeOne(player.inventory(), inventoryIndex);
}

void PotionItem::UseHotbar(Player& player, int32_t hotbarIndex, Vec3 lookAt) const {
    UsableItem::UseHotbar(player, hotbarIndex, lookAt);
    ApplyEffects(player);
    TakeOne(player.hotbar(), hotbarIndex);
}

}  // namespace survival
