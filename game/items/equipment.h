#pragma once
// Worn items: sums the bonuses of every worn, unbroken item for the owner's energies and
// combat. Every occupied slot holds an EquipmentItem; the commands that fill slots keep that
// so. The sums are kept until a slot (item, amount or wear) changes.

#include <cstdint>

#include "game/items/item_container.h"
#include "game/survival/bonus_interfaces.h"

namespace survival {

class EquipmentItem;
class Health;
class Inventory;

class Equipment : public ItemContainer,
                  public IHealthBonus,
                  public IHydrationBonus,
                  public INutritionBonus,
                  public ICombatBonus {
  public:
    /// The wearer's health (nothing is put on or taken off by the dead) and bag (where items
    /// taken off go), found on the same object.
    Health* health() const;
    Inventory* inventory() const;

    /// The base value arguments are not used; the bonuses do not scale.
    int32_t GetHealthBonus(int32_t baseHealth) const override;
    int32_t GetHealthRecoveryBonus() const override { return 0; }
    int32_t GetHydrationBonus(int32_t baseHydration) const override;
    int32_t GetHydrationRecoveryBonus() const override { return 0; }
    int32_t GetNutritionBonus(int32_t baseNutrition) const override;
    int32_t GetNutritionRecoveryBonus() const override { return 0; }
    int32_t GetDamageBonus() const override;
    int32_t GetDefenseBonus() const override;

  protected:
    Equipment() = default;  // abstract

  private:
    /// The five bonuses of what is worn now.
    struct Bonuses {
        int32_t health = 0, hydration = 0, nutrition = 0, damage = 0, defense = 0;
    };
    /// The bonuses, summed again only when the slots changed since the last sum.
    const Bonuses& bonuses() const;
    /// Sums every bonus over the occupied slots whose item is not broken; one bonus per slot,
    /// whatever its amount.
    Bonuses Sum() const;

    // Energies ask for their maximum many times a frame; the slots seldom change.
    mutable Bonuses bonuses_;
    mutable uint64_t summedVersion_ = 0;
    mutable bool summed_ = false;
};

}  // namespace survival
