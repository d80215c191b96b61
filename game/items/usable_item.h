#pragma once
// The common data of every item that does something when used (potions, equipment,
// weapons, structures): its category, sounds and the cooldown it shares with its category.

#include <string>

#include "game/items/scriptable_item.h"

namespace survival {

class UsableItem : public ScriptableItem {
  public:
    /// Free-form kind label; equipment slots and hotbar model locations match it by prefix.
    std::string category;
    /// On the hotbar: keep using every frame while the primary button is held.
    bool keepUsingWhileButtonDown = false;
    /// Sound clip names (empty for none).
    std::string successfulUseSound;
    std::string failedUseSound;
    std::string emptySound;
    /// Seconds of cooldown a use starts; 0 or less means none.
    float cooldown = 0;
    /// Cooldown shared by every item with this category; read through cooldownCategory().
    std::string _cooldownCategory;
    /// While held, the shoulders turn towards the look direction.
    bool shoulderLookAtWhileHolding = false;
    /// Pressing the item's hotbar key uses it at once instead of selecting the slot.
    bool useDirectly = false;

    template <class V>
    void Fields(V& v) {
        ScriptableItem::Fields(v);
        v("category", category);
        v("keepUsingWhileButtonDown", keepUsingWhileButtonDown);
        v("successfulUseSound", successfulUseSound);
        v("failedUseSound", failedUseSound);
        v("emptySound", emptySound);
        v("cooldown", cooldown);
        v("_cooldownCategory", _cooldownCategory);
        v("shoulderLookAtWhileHolding", shoulderLookAtWhileHolding);
        v("useDirectly", useDirectly);
    }

    /// _cooldownCategory, or the definition's name when that is blank.
    const std::string& cooldownCategory() const;
    /// Adds {COOLDOWN}.
    std::string ToolTip() const override;

  protected:
    UsableItem() = default;  // abstract kind
};

}  // namespace survival
