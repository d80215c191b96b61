#pragma once
// Loads ammunition from the bag into ranged weapons. The shots move at once on the server;
// the weapon's reloadTime then blocks every weapon, the hotbar selection and further reloads
// until `reloadTimeEnd`.
//
// Wire layout: dirty bit 0 `reloadTimeEnd` (double). Commands:
// CmdReloadWeaponOnHotbar(inventoryAmmoIndex, hotbarWeaponIndex) and
// CmdReloadWeaponInInventory(ammoIndex, weaponIndex), all int32.

#include <cstdint>

#include "engine/input/key_code.h"
#include "engine/net/sync_var.h"
#include "game/common/network_component_non_alloc.h"

namespace survival {

class Item;
class ItemContainer;
class ItemDefinitions;
class Player;
struct ItemSlot;

class PlayerReloading : public NetworkComponentNonAlloc {
  public:
    PlayerReloading();

    /// Starts a reload of the selected weapon.
    KeyCode reloadKey = KeyCode::R;
    /// Network time at which the running reload ends.
    SyncVar<double> reloadTimeEnd{*this, 0.0};

    template <class V>
    void Fields(V& v) {
        v("reloadKey", reloadKey);
    }

    /// Seconds left of the running reload, 0 when none runs (any peer).
    float ReloadTimeRemaining() const;
    /// Whether `ammoSlot` holds ammunition that `weapon` takes and `weapon` has room for it.
    static bool CanLoadAmmoIntoWeapon(const ItemSlot& ammoSlot, const Item& weapon,
                                      const ItemDefinitions& definitions);

    /// Owning client: what the reload key does; false when nothing was sent.
    bool TryReloadSelected();

    /// Owning client, for a drag of bag slot `ammoIndex` onto a weapon in the hotbar (or in
    /// the bag): sends the reload when the ammunition fits, silently; false when it does not.
    bool TryDragReload(int32_t ammoIndex, int32_t weaponIndex, bool weaponOnHotbar);

    void CmdReloadWeaponOnHotbar(int32_t inventoryAmmoIndex, int32_t hotbarWeaponIndex);
    void CmdReloadWeaponInInventory(int32_t ammoIndex, int32_t weaponIndex);

  protected:
    void Update() override;

  private:
    Player* player() const;
    const ItemDefinitions& definitions() const;
    /// Whether the player may start a reload now: alive, not climbing, none running.
    bool MayReload() const;
    /// Moves what fits from `ammo` into `weapon` and starts the block; false when refused.
    bool Load(ItemSlot& ammo, ItemSlot& weapon);
    /// The server side of both reload commands: ammunition from the bag, weapon in `weapons`.
    void Reload(ItemContainer* weapons, int32_t ammoIndex, int32_t weaponIndex);
};

}  // namespace survival
