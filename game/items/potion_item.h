#pragma once
// A consumable that changes the user's health, hydration and nutrition.

#include "game/items/usable_item.h"

namespace survival {

class PotionItem : public UsableItem {
  public:
    /// Added to the user's stats; negative values take away.
    int usageHealth = 0;
    int usageHydration = 0;
    int usageNutrition = 0;

    template <class V>
    void Fields(V& v) {
        UsableItem::Fields(v);
        v("usageHealth", usageHealth);
        v("usageHydration", usageHydration);
        v("usageNutrition", usageNutrition);
    }

    /// Adds {USAGEHEALTH}, {USAGEHYDRATION} and {USAGENUTRITION}.
    std::string ToolTip() const override;

    /// Server: adds the usage amounts to health, hydration and nutrition, in that order, each
    /// clamped by its energy (a health brought to 0 kills).
    void ApplyEffects(Player& player) const;
    /// Cooldown, effects, then one potion less in the slot used.
    void UseInventory(Player& player, int32_t inventoryIndex) const override;
    void UseHotbar(Player& player, int32_t hotbarIndex, Vec3 lookAt) const override;
};

}  // namespace survival
