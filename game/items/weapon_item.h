#pragma once
// Weapons: melee weapons, hitscan guns and projectile weapons. Ranged weapons carry their
// loaded shots in the item copy (Item::ammo).

#include <optional>
#include <string>

#include "engine/physics/raycast_hit.h"
#include "game/items/ammo_item.h"
#include "game/items/usable_item.h"

namespace survival {

class Collider;
class Entity;
class PlayerEquipment;
class WeaponDetails;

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

    /// Weapons are used from the hotbar only.
    Usability CanUseInventory(const Player& player, int32_t inventoryIndex) const override;
    void UseInventory(Player& player, int32_t inventoryIndex) const override;

  protected:
    /// The base answer, else Cooldown while the player reloads, else Usable.
    Usability WeaponUsability(const Player& player) const;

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

    /// The entity a sphere swept from `collider`'s centre towards `lookAt` hits (none when it
    /// hits something that is not one), with the hit; no hit at all gives nullopt.
    std::optional<RaycastHit> SphereCastToLookAt(const Player& player, const Collider& collider,
                                                 Vec3 lookAt, Entity** victim) const;

    Usability CanUseHotbar(const Player& player, int32_t hotbarIndex, Vec3 lookAt) const override;
    /// Server: hurts the entity swept (weapon damage plus the attacker's combat damage) and
    /// wears the weapon by one; a miss costs nothing.
    void UseHotbar(Player& player, int32_t hotbarIndex, Vec3 lookAt) const override;
    /// The hit or miss sound.
    void OnUsedHotbar(Player& player, Vec3 lookAt) const override;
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

    /// A ray of attackRange from the player's head towards `lookAt`, past the player itself.
    std::optional<RaycastHit> RaycastToLookAt(const Player& player, Vec3 lookAt) const;
    /// The details of the model held in the equipment's weapon mount, or none.
    static WeaponDetails* GetWeaponDetails(const PlayerEquipment& equipment);
    static void ShowMuzzleFlash(const PlayerEquipment& equipment);

    /// As the weapon, else Empty when it needs ammunition and the slot's copy has none.
    Usability CanUseHotbar(const Player& player, int32_t hotbarIndex, Vec3 lookAt) const override;
    /// Server: one shot and one point of durability off the slot's copy.
    void UseHotbar(Player& player, int32_t hotbarIndex, Vec3 lookAt) const override;
    /// Sound, muzzle flash, impact mark and, for the shooter, recoil.
    void OnUsedHotbar(Player& player, Vec3 lookAt) const override;

  protected:
    RangedWeaponItem() = default;  // abstract kind
};

class RangedRaycastWeaponItem : public RangedWeaponItem {
  public:
    /// Server: hurts the entity on the ray's hit object by the weapon's damage alone, then
    /// spends the shot, hit or miss.
    void UseHotbar(Player& player, int32_t hotbarIndex, Vec3 lookAt) const override;
};

class RangedProjectileWeaponItem : public RangedWeaponItem {
  public:
    /// Template of the networked projectile that is spawned.
    std::string projectile;

    template <class V>
    void Fields(V& v) {
        RangedWeaponItem::Fields(v);
        v("projectile", projectile);
    }
    /// Server: launches the projectile from the held model's muzzle, then spends the shot
    /// (also when no projectile could be made).
    void UseHotbar(Player& player, int32_t hotbarIndex, Vec3 lookAt) const override;
    void ResolveReferences(const ItemDefinitions& definitions,
                           const TemplateLibrary* templates) override;

  private:
    void Launch(Player& player, Vec3 lookAt) const;
};

}  // namespace survival
