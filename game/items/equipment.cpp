/*
 * Adds up what worn items give and answers each bonus query from one kept sum. The getters all go
 * through bonuses(), which calls Sum() again only when the version of the slots differs from the
 * one last summed. Health and inventory are looked up on the owner at each call, not kept.
 */
#include "game/items/equipment.h"

#include <algorithm>

#include "engine/core/log.h"
#include "game/items/equipment_item.h"
#include "game/items/inventory.h"
#include "game/survival/energies.h"

namespace survival {

Health* Equipment::health() const {
    return GetComponent<Health>();
}

Inventory* Equipment::inventory() const {
    return GetComponent<Inventory>();
}

Equipment::Bonuses Equipment::Sum() const {
    const ItemDefinitions& items = definitions();
    Bonuses total;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const ItemSlot& slot = slots[i];
        // The amount is tested first, so the item left in an emptied slot is not examined.
        if (slot.amount <= 0 || !slot.item.CheckDurability(items)) continue;
        // The pointer form of the cast yields null for another item type instead of throwing.
        const auto* equipment = dynamic_cast<const EquipmentItem*>(&slot.item.data(items));
        if (!equipment) {
            // Broken invariant: nothing but equipment may be worn. Count it as no bonus.
            log::Error("equipment slot " + std::to_string(i) + " holds " + slot.item.name(items) +
                       ", which is not an EquipmentItem");
            continue;
        }
        total.health += equipment->healthBonus;
        total.hydration += equipment->hydrationBonus;
        total.nutrition += equipment->nutritionBonus;
        total.damage += equipment->damageBonus;
        total.defense += equipment->defenseBonus;
    }
    return total;
}

const Equipment::Bonuses& Equipment::bonuses() const {
    // The flag is needed besides the version: before the first sum summedVersion_ is 0, which a
    // real version could equal.
    if (summed_ && slots.version() == summedVersion_) return bonuses_;
    // A missing definition throws before anything is kept, as it did on every call.
    bonuses_ = Sum();
    summed_ = true;
    summedVersion_ = slots.version();
    return bonuses_;
}

int32_t Equipment::GetHealthBonus(int32_t) const {
    return bonuses().health;
}
int32_t Equipment::GetHydrationBonus(int32_t) const {
    return bonuses().hydration;
}
int32_t Equipment::GetNutritionBonus(int32_t) const {
    return bonuses().nutrition;
}
int32_t Equipment::GetDamageBonus() const {
    return bonuses().damage;
}
int32_t Equipment::GetDefenseBonus() const {
    return bonuses().defense;
}

}  // namespace survival
