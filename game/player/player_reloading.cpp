/*
 * Fills ranged weapons from the bag in two stages, a check on the owning client and the actual
 * move on the server. TryReloadSelected, run by the key press in Update, and TryDragReload test
 * the slots they can see and send one of two commands. Both commands end in Reload, which tests
 * everything again on its own slots, lets Load do the arithmetic and writes the result back. The
 * client side changes no slot itself. Load sets reloadTimeEnd, and MayReload refuses while that
 * time lies ahead.
 */
#include "game/player/player_reloading.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/net/network_client.h"
#include "game/items/item_definitions.h"
#include "game/items/weapon_item.h"
#include "game/player/move_state.h"
#include "game/player/player.h"
#include "game/player/player_hotbar.h"
#include "game/player/player_inventory.h"
#include "game/player/slot_moves.h"

namespace survival {

PlayerReloading::PlayerReloading() {
    RegisterCommand<&PlayerReloading::CmdReloadWeaponOnHotbar>("CmdReloadWeaponOnHotbar");
    RegisterCommand<&PlayerReloading::CmdReloadWeaponInInventory>("CmdReloadWeaponInInventory");
}

Player* PlayerReloading::player() const {
    return GetComponent<Player>();
}

const ItemDefinitions& PlayerReloading::definitions() const {
    return ItemDefinitionsOf(world());
}

float PlayerReloading::ReloadTimeRemaining() const {
    const double now = NetworkTimeOf(world());
    // The subtraction is done in double and only the small difference is narrowed, so a large
    // network time costs no precision. With an end of 1000.5 and a time of 998.0 this gives 2.5;
    // an end already passed gives 0, not a negative number.
    return reloadTimeEnd.get() > now ? static_cast<float>(reloadTimeEnd.get() - now) : 0.0f;
}

bool PlayerReloading::CanLoadAmmoIntoWeapon(const ItemSlot& ammoSlot, const Item& weapon,
                                            const ItemDefinitions& definitions) {
    if (ammoSlot.amount <= 0) return false;
    const auto* ammo = dynamic_cast<const AmmoItem*>(definitions.Find(ammoSlot.item.hash));
    const auto* ranged = dynamic_cast<const RangedWeaponItem*>(definitions.Find(weapon.hash));
    // Ammunition matches by being the very definition the weapon points to, not by name. An
    // unknown hash or an item of another kind leaves a null pointer from the casts and so gives
    // false, as does a full magazine.
    return ammo && ranged && ranged->requiredAmmo == ammo && weapon.ammo < ranged->magazineSize;
}

bool PlayerReloading::MayReload() const {
    const Player* self = player();
    if (!slot_moves::Alive(self) || ReloadTimeRemaining() > 0) return false;
    const IMoveStateSource* movement = self->movement();
    // A player without a movement source counts as not climbing.
    return !movement || movement->moveState() != MoveState::CLIMBING;
}

bool PlayerReloading::Load(ItemSlot& ammo, ItemSlot& weapon) {
    if (ammo.empty() || weapon.empty() || !CanLoadAmmoIntoWeapon(ammo, weapon.item, definitions()))
        return false;
    // The reference cast cannot fail here, because CanLoadAmmoIntoWeapon has just found this
    // definition to be a ranged weapon.
    const auto& ranged =
        dynamic_cast<const RangedWeaponItem&>(*definitions().Find(weapon.item.hash));
    // With a magazine of 30 holding 12 rounds, 18 are missing: a slot of 50 gives 18 and keeps 32,
    // while a slot of 5 gives all 5 and the weapon ends at 17. The upper bound stays above 0
    // because a full weapon was refused above.
    const int32_t n = std::clamp(ammo.amount, 0, ranged.magazineSize - weapon.item.ammo);
    weapon.item.ammo += n;
    ammo.amount -= n;
    // Stored as an end moment on the network clock, so ReloadTimeRemaining can work out the rest
    // without a countdown being sent.
    reloadTimeEnd = NetworkTimeOf(world()) + ranged.reloadTime;
    return true;
}

void PlayerReloading::Reload(ItemContainer* weapons, int32_t ammoIndex, int32_t weaponIndex) {
    // A reload that is running (or one on a ladder) is not restarted: it would stretch it.
    Player* self = player();
    PlayerInventory* bag = self ? self->inventory() : nullptr;
    // The indices arrive with the command, so they are cast to an unsigned type only after these
    // checks. The last condition matters when the weapon lies in the bag too: one slot named as
    // both ammunition and weapon would have its two copies written over each other.
    if (!bag || !weapons || !MayReload() ||
        !slot_moves::BagHotbarGuard(self, *bag, ammoIndex, *weapons, weaponIndex) ||
        (weapons == bag && ammoIndex == weaponIndex))
        return;
    const auto a = static_cast<std::size_t>(ammoIndex);
    const auto w = static_cast<std::size_t>(weaponIndex);
    // Load edits copies, so a refusal leaves both stored slots as they were; on success both must
    // go back through Set.
    ItemSlot ammo = bag->slots[a];
    ItemSlot weapon = weapons->slots[w];
    if (!Load(ammo, weapon)) return;
    bag->slots.Set(a, ammo);
    weapons->slots.Set(w, weapon);
}

void PlayerReloading::CmdReloadWeaponOnHotbar(int32_t inventoryAmmoIndex,
                                              int32_t hotbarWeaponIndex) {
    Player* self = player();
    // A missing player becomes a null container, which Reload turns away.
    Reload(self ? self->hotbar() : nullptr, inventoryAmmoIndex, hotbarWeaponIndex);
}

void PlayerReloading::CmdReloadWeaponInInventory(int32_t ammoIndex, int32_t weaponIndex) {
    Player* self = player();
    Reload(self ? self->inventory() : nullptr, ammoIndex, weaponIndex);
}

bool PlayerReloading::TryReloadSelected() {
    if (!RequireClient("PlayerReloading.TryReloadSelected") || !MayReload()) return false;
    Player* self = player();
    PlayerHotbar* hotbar = self->hotbar();
    PlayerInventory* bag = self->inventory();
    if (!hotbar || !bag) return false;
    const int32_t selection = hotbar->selection.get();
    if (!slot_moves::InRange(*hotbar, selection)) return false;
    const ItemSlot& slot = hotbar->slots[static_cast<std::size_t>(selection)];
    const auto* weapon =
        slot.empty() ? nullptr
                     : dynamic_cast<const RangedWeaponItem*>(definitions().Find(slot.item.hash));
    if (!weapon || !weapon->requiredAmmo || slot.item.ammo >= weapon->magazineSize) return false;
    // One reload draws on a single bag slot. If that slot holds 5 rounds and 18 are missing, the
    // weapon stays 13 short until another reload.
    const int32_t ammoIndex = bag->GetItemIndexByName(weapon->requiredAmmo->name());
    if (ammoIndex == -1) return false;
    CallCommand<&PlayerReloading::CmdReloadWeaponOnHotbar>(ammoIndex, selection);
    // Sound and pose start as soon as the command is sent, without waiting for an answer; a
    // refusal by the server does not stop them.
    if (!weapon->reloadSound.empty())
        if (AudioSource* audio = self->audioSource()) audio->PlayOneShot(weapon->reloadSound);
    // The reload pose; the animator's "RELOADING" trigger plays it on this client.
    if (Animator* animator = self->animator()) animator->SetTrigger("RELOADING");
    return true;
}

bool PlayerReloading::TryDragReload(int32_t ammoIndex, int32_t weaponIndex, bool weaponOnHotbar) {
    Player* self = player();
    const PlayerInventory* bag = self ? self->inventory() : nullptr;
    const ItemContainer* weapons =
        weaponOnHotbar ? static_cast<const ItemContainer*>(self ? self->hotbar() : nullptr) : bag;
    // True from this method means only that a command was sent. It does not ask MayReload, so
    // Reload on the server can still refuse, for instance while another reload runs.
    if (!bag || !weapons || !slot_moves::InRange(*bag, ammoIndex) ||
        !slot_moves::InRange(*weapons, weaponIndex))
        return false;
    const ItemSlot& weapon = weapons->slots[static_cast<std::size_t>(weaponIndex)];
    if (weapon.empty() || !CanLoadAmmoIntoWeapon(bag->slots[static_cast<std::size_t>(ammoIndex)],
                                                 weapon.item, definitions()))
        return false;
    if (weaponOnHotbar)
        CallCommand<&PlayerReloading::CmdReloadWeaponOnHotbar>(ammoIndex, weaponIndex);
    else
        CallCommand<&PlayerReloading::CmdReloadWeaponInInventory>(ammoIndex, weaponIndex);
    return true;
}

void PlayerReloading::Update() {
    if (!isLocalPlayer()) {
        PauseUpdates(kUpdatePhase);
        return;
    }
    const Input& input = Input::Of(world());
    // The key counts only while the cursor is locked and no text field has the focus, so typing
    // the same letter into a field does not reload.
    if (!input.GetKeyDown(reloadKey) || input.cursorLockState() != CursorLockMode::Locked ||
        input.textFieldFocused())
        return;
    TryReloadSelected();
}

}  // namespace survival
