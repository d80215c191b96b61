#pragma once
// The common data of every item that does something when used (potions, equipment,
// weapons, structures): its category, sounds and the cooldown it shares with its category.

#include <cstdint>
#include <string>

#include "engine/math/vector.h"
#include "game/items/scriptable_item.h"

namespace survival {

class Player;

/// Whether an item can be used right now, and if not, why.
enum class Usability : uint8_t {
    Usable = 0,
    /// The item's cooldown category is still cooling down.
    Cooldown = 1,
    /// The item lacks what it needs (a ranged weapon without loaded ammunition).
    Empty = 2,
    /// The item cannot be used this way at all.
    Never = 3,
};

/// "Usable", "Cooldown", "Empty" or "Never".
const char* ToString(Usability usability);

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

    // Callers ask a CanUse operation first and call the matching Use only on Usable; the Use
    // operations do not check again. Overrides of CanUse ask the base first (so a cooling-down
    // item answers Cooldown) or refuse outright with Never.

    /// Cooldown while the category cools down, otherwise Usable.
    virtual Usability CanUseInventory(const Player& player, int32_t inventoryIndex) const;
    virtual Usability CanUseHotbar(const Player& player, int32_t hotbarIndex, Vec3 lookAt) const;
    /// Server: the effect of a use from the bag or the hotbar; the base starts the cooldown.
    virtual void UseInventory(Player& player, int32_t inventoryIndex) const;
    virtual void UseHotbar(Player& player, int32_t hotbarIndex, Vec3 lookAt) const;
    /// Clients, after a use: local feedback only (sounds, effects), never game state.
    virtual void OnUsedInventory(Player& player) const;
    virtual void OnUsedHotbar(Player& player, Vec3 lookAt) const;

  protected:
    /// The cooldown check every kind starts with.
    Usability CooldownUsability(const Player& player) const;
    void StartCooldown(Player& player) const;

    UsableItem() = default;  // abstract kind
};

}  // namespace survival
