#pragma once
// A wearable item; its bonuses are summed over the worn items by Equipment.

#include "game/items/usable_item.h"

namespace survival {

class PlayerEquipment;

class EquipmentItem : public UsableItem {
  public:
    int healthBonus = 0;
    int hydrationBonus = 0;
    int nutritionBonus = 0;
    int damageBonus = 0;
    int defenseBonus = 0;

    template <class V>
    void Fields(V& v) {
        UsableItem::Fields(v);
        v("healthBonus", healthBonus);
        v("hydrationBonus", hydrationBonus);
        v("nutritionBonus", nutritionBonus);
        v("damageBonus", damageBonus);
        v("defenseBonus", defenseBonus);
    }

    /// Adds {CATEGORY} and the five bonus placeholders.
    std::string ToolTip() const override;

    /// Whether equipment slot `equipmentIndex` takes this item: its requiredCategory is not
    /// empty and begins `category`. What the slot holds does not matter.
    bool CanEquip(const PlayerEquipment& equipment, int32_t inventoryIndex,
                  int32_t equipmentIndex) const;
    /// The lowest slot CanEquip accepts, or -1.
    int32_t FindEquipableSlotFor(const PlayerEquipment& equipment, int32_t inventoryIndex) const;

    /// Never without a slot that takes it.
    Usability CanUseInventory(const Player& player, int32_t inventoryIndex) const override;
    /// Never: equipment is put on from the bag only.
    Usability CanUseHotbar(const Player& player, int32_t hotbarIndex, Vec3 lookAt) const override;
    /// Server: puts the item on (merging into an equal worn stack, else swapping with the worn
    /// slot); starts no cooldown.
    void UseInventory(Player& player, int32_t inventoryIndex) const override;
    void UseHotbar(Player& player, int32_t hotbarIndex, Vec3 lookAt) const override;
};

}  // namespace survival
