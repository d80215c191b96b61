#include "game/items/equipment.h"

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

int32_t Equipment::Sum(int EquipmentItem::*field) const {
    const ItemDefinitions& items = definitions();
    int32_t total = 0;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const ItemSlot& slot = slots[i];
        if (slot.amount <= 0 || !slot.item.CheckDurability(items)) continue;
        const auto* equipment = dynamic_cast<const EquipmentItem*>(&slot.item.data(items));
        if (!equipment) {
            // Broken invariant: nothing but equipment may be worn. Count it as no bonus.
            log::Error("equipment slot " + std::to_string(i) + " holds " + slot.item.name(items) +
                       ", which is not an EquipmentItem");
            continue;
        }
        total += equipment->*field;
    }
    return total;
}

int32_t Equipment::GetHealthBonus(int32_t) const {
    return Sum(&EquipmentItem::healthBonus);
}
int32_t Equipment::GetHydrationBonus(int32_t) const {
    return Sum(&EquipmentItem::hydrationBonus);
}
int32_t Equipment::GetNutritionBonus(int32_t) const {
    return Sum(&EquipmentItem::nutritionBonus);
}
int32_t Equipment::GetDamageBonus() const {
    return Sum(&EquipmentItem::damageBonus);
}
int32_t Equipment::GetDefenseBonus() const {
    return Sum(&EquipmentItem::defenseBonus);
}

}  // namespace survival
