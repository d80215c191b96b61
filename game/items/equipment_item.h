#pragma once
// A wearable item; its bonuses are summed over the worn items by Equipment.

#include "game/items/usable_item.h"

namespace survival {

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
};

}  // namespace survival
