#pragma once
// Weapons: melee weapons, hitscan guns and projectile weapons. Ranged weapons carry their
// loaded shots in the item copy (Item::ammo).

#include <string>

#include "game/items/ammo_item.h"
#include "game/items/usable_item.h"

namespace survival {

class WeaponItem : public UsableItem {
  public:
    /// Reach of the hit test, metres.
    float attackRange = 20;
    int damage = 10;
    /// Animator boolean set while the weapon is selected ("UPPERBODY_RIFLE", ...).
    std::string upperBodyAnimationParameter;

    template <class V>
    void Fields(V& v) {
        UsableItem::Fields(v);
        v("attackRange", attackRange);
        v("damage", damage);
        v("upperBodyAnimationParameter", upperBodyAnimationParameter);
    }

    /// Adds {ATTACKRANGE} and {DAMAGE}.
    std::string ToolTip() const override;

  protected:
    WeaponItem() = default;  // abstract kind
};

class MeleeWeaponItem : public WeaponItem {
  public:
    /// Radius of the swept sphere, metres.
    float sphereCastRadius = 0.5f;

    template <class V>
    void Fields(V& v) {
        WeaponItem::Fields(v);
        v("sphereCastRadius", sphereCastRadius);
    }
};

class RangedWeaponItem : public WeaponItem {
  public:
    /// What the weapon is loaded with; nullptr means it needs no ammunition. Resolved from
    /// requiredAmmoName when the definitions are loaded.
    const AmmoItem* requiredAmmo = nullptr;
    std::string requiredAmmoName;
    /// Most shots one copy holds.
    int magazineSize = 20;
    /// Seconds a reload blocks use.
    float reloadTime = 1;
    std::string reloadSound;
    /// Field-of-view reduction while aiming, degrees.
    float zoom = 20;
    /// Impact mark template and its distance from the surface.
    std::string decalTemplate;
    float decalOffset = 0.01f;
    /// Recoil kicks, degrees.
    float recoilHorizontal = 0;
    float recoilVertical = 0;

    template <class V>
    void Fields(V& v) {
        WeaponItem::Fields(v);
        v("requiredAmmo", requiredAmmoName);
        v("magazineSize", magazineSize);
        v("reloadTime", reloadTime);
        v("reloadSound", reloadSound);
        v("zoom", zoom);
        v("decalTemplate", decalTemplate);
        v("decalOffset", decalOffset);
        v("recoilHorizontal", recoilHorizontal);
        v("recoilVertical", recoilVertical);
    }

    /// Adds {REQUIREDAMMO} and {MAGAZINESIZE}.
    std::string ToolTip() const override;
    void ResolveReferences(const ItemDefinitions& definitions,
                           const TemplateLibrary* templates) override;

  protected:
    RangedWeaponItem() = default;  // abstract kind
};

class RangedRaycastWeaponItem : public RangedWeaponItem {};

class RangedProjectileWeaponItem : public RangedWeaponItem {
  public:
    /// Template of the networked projectile that is spawned.
    std::string projectile;

    template <class V>
    void Fields(V& v) {
        RangedWeaponItem::Fields(v);
        v("projectile", projectile);
    }
    void ResolveReferences(const ItemDefinitions& definitions,
                           const TemplateLibrary* templates) override;
};

}  // namespace survival
