/*
 * Runs the hotbar from key press to effect. On the owning client Update turns keys and the mouse
 * button into commands, after testing locally whether a use would succeed. The server checks each
 * use again, carries it out and tells the observers, who play the feedback; a local player that
 * isn't the host has played it already when sending. Drag handlers likewise choose one command
 * from the client's copy of the slots. Slot and selection changes come back through the synced
 * state, whose listeners lay out the models again.
 */
#include "game/player/player_hotbar.h"

#include <cmath>
#include <sstream>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/content.h"
#include "engine/core/log.h"
#include "engine/core/object_template.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/net/network_client.h"
#include "engine/net/stable_hash.h"
#include "game/common/utils.h"
#include "game/items/usable_item.h"
#include "game/items/weapon_item.h"
#include "game/persistence/container_storage.h"
#include "game/persistence/database.h"
#include "game/player/current_usable_item.h"
#include "game/player/item_models.h"
#include "game/player/look_source.h"
#include "game/player/move_state.h"
#include "game/player/player.h"
#include "game/player/player_inventory.h"
#include "game/player/player_look.h"
#include "game/player/player_reloading.h"
#include "game/player/slot_moves.h"
#include "game/survival/combat.h"

namespace survival {

namespace {
void WarnUnusableDefault(const std::string& owner, const std::string& item, const char* why) {
    log::Warning(std::string("PlayerHotbar: default item ") + item + " for " + owner + " " + why);
}
std::size_t At(int32_t index) {
    return static_cast<std::size_t>(index);
}
// False if any component is NaN or infinite. CmdUseItem needs this because the position arrives
// from the client.
bool IsFinite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
}  // namespace

PlayerHotbar::PlayerHotbar() {
    // The commands travel from the owning client to the server; RpcUsedItem, registered last, goes
    // from the server to the observers.
    RegisterCommand<&PlayerHotbar::CmdSelect>("CmdSelect");
    RegisterCommand<&PlayerHotbar::CmdUseItem>("CmdUseItem");
    RegisterCommand<&PlayerHotbar::CmdDropItem>("CmdDropItem");
    RegisterCommand<&PlayerHotbar::CmdSwapHotbarHotbar>("CmdSwapHotbarHotbar");
    RegisterCommand<&PlayerHotbar::CmdHotbarSplit>("CmdHotbarSplit");
    RegisterCommand<&PlayerHotbar::CmdHotbarMerge>("CmdHotbarMerge");
    RegisterCommand<&PlayerHotbar::CmdSwapInventoryHotbar>("CmdSwapInventoryHotbar");
    RegisterCommand<&PlayerHotbar::CmdMergeInventoryHotbar>("CmdMergeInventoryHotbar");
    RegisterCommand<&PlayerHotbar::CmdMergeHotbarInventory>("CmdMergeHotbarInventory");
    RegisterObserverCall<&PlayerHotbar::RpcUsedItem>("RpcUsedItem");
}

void PlayerHotbar::OnStartServer() {
    // An object without Combat gets no listener, so hits don't wear its hotbar items.
    if (Combat* combat = GetComponent<Combat>())
        combat->onServerReceivedDamage.AddListener(
            [this](Entity* attacker, int32_t damage) { OnReceivedDamage(attacker, damage); });
}

void PlayerHotbar::OnStartClient() {
    // The selected item's model is hidden at its location, so a new selection changes what is
    // visible even though no slot changed.
    selection.onChanged.AddListener(lifetime(), [this](int32_t, int32_t) { RefreshLocations(); });
    // A change of amount, ammunition or wear alone keeps the models.
    slots.onChange.AddListener(
        lifetime(), [this](SyncListOp, std::size_t, const ItemSlot& old, const ItemSlot& now) {
            const int32_t before = old.empty() ? 0 : old.item.hash;
            const int32_t after = now.empty() ? 0 : now.item.hash;
            // One changed item redoes all locations, because they are handed out in slot order and
            // an item more or less can shift the ones after it.
            if (before != after) RefreshLocations();
        });
    // Shows what the slots hold already; the listeners hear of later changes only.
    RefreshLocations();
}

// Hands out the locations first come, first served: lowest slot first, each item taking the first
// free location that exists and whose required category its own begins with. With two "Weapon"
// locations and weapons in slots 0, 2 and 5, slots 0 and 2 are shown and slot 5 is not.
void PlayerHotbar::RefreshLocations() {
    if (!RequireClient("PlayerHotbar.RefreshLocations")) return;
    std::vector<bool> taken(modelLocations.size(), false);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].empty()) continue;
        const auto* usable =
            dynamic_cast<const UsableItem*>(definitions().Find(slots[i].item.hash));
        if (!usable || usable->modelTemplate.empty()) continue;
        for (std::size_t l = 0; l < modelLocations.size(); ++l) {
            Transform* location = transform().Find(modelLocations[l].location);
            if (taken[l] || !location ||
                !usable->category.starts_with(modelLocations[l].requiredCategory))
                continue;
            // Marked even if no model comes of it, so that a later item doesn't take the place and
            // the clearing loop below leaves it alone.
            taken[l] = true;
            // The selected item keeps its location but its model is switched off. With selection
            // 2, the model of slot 2 is inactive and those of the other slots are active.
            if (GameObject* model = ShowItemModel(world(), *location, usable))
                model->SetActive(static_cast<int32_t>(i) != selection.get());
            break;
        }
    }
    // Locations that no item took are emptied, which removes the model of an item that has left
    // the hotbar.
    for (std::size_t l = 0; l < modelLocations.size(); ++l)
        if (!taken[l])
            if (Transform* location = transform().Find(modelLocations[l].location))
                ClearItemModel(world(), *location);
}

Player* PlayerHotbar::player() const {
    return GetComponent<Player>();
}

PlayerInventory* PlayerHotbar::inventory() const {
    return GetComponent<PlayerInventory>();
}

// --- queries ---

const UsableItem* PlayerHotbar::GetUsableItemOrHands(int32_t index) const {
    const ItemDefinitions& items = definitions();
    // Hands stand in only for an empty slot or an index out of range. A filled slot whose item is
    // unknown or not usable gives null, so callers must test the result.
    if (slot_moves::InRange(*this, index) && !slots[At(index)].empty())
        return dynamic_cast<const UsableItem*>(items.Find(slots[At(index)].item.hash));
    return hands.empty() ? nullptr : items.FindAs<UsableItem>(hands);
}

const UsableItem* PlayerHotbar::GetCurrentUsableItemOrHands() const {
    return GetUsableItemOrHands(selection.get());
}

const ScriptableItem* CurrentUsableItemOrHands(const PlayerHotbar& hotbar) {
    return hotbar.GetCurrentUsableItemOrHands();
}

bool PlayerHotbar::IsHandsOrItemWithValidDurability(int32_t slotIndex) const {
    // Empty slots and indices out of range mean the hands, which have no durability to run out.
    if (!slot_moves::InRange(*this, slotIndex) || slots[At(slotIndex)].empty()) return true;
    const Item& item = slots[At(slotIndex)].item;
    // The definition is looked up first, so an item that content doesn't know counts as unusable
    // and its durability isn't asked for.
    return definitions().Find(item.hash) && item.CheckDurability(definitions());
}

bool PlayerHotbar::IsAllowedOnHotbar(const Item& item) const {
    // An unknown hash gives null here and is refused like an item that isn't usable.
    return dynamic_cast<const UsableItem*>(definitions().Find(item.hash)) != nullptr;
}

bool PlayerHotbar::IsAllowedOnHotbar(const ItemSlot& slot) const {
    // Empty slots pass, which lets a swap with an empty bag slot carry a hotbar item into the bag.
    return slot.empty() || IsAllowedOnHotbar(slot.item);
}

int32_t PlayerHotbar::GetDamageBonus() const {
    const int32_t index = selection.get();
    // Bare hands add nothing here, whatever the hands item is: only a weapon lying in the selected
    // slot counts.
    if (!slot_moves::InRange(*this, index) || slots[At(index)].empty()) return 0;
    const auto* weapon =
        dynamic_cast<const WeaponItem*>(definitions().Find(slots[At(index)].item.hash));
    return weapon ? weapon->damage : 0;
}

// --- commands ---

bool PlayerHotbar::Reloading() const {
    // A player without PlayerReloading is never held up by a reload.
    const auto* reloading = GetComponent<PlayerReloading>();
    return reloading && reloading->ReloadTimeRemaining() > 0;
}

void PlayerHotbar::CmdSelect(int32_t index) {
    // The weapon being reloaded stays in the hand until the reload is over.
    if (slot_moves::InRange(*this, index) && !Reloading()) selection = index;
}

void PlayerHotbar::CmdUseItem(int32_t index, Vec3 lookAt) {
    Player* self = player();
    // Runs before the item is looked up, so slots may be indexed directly further down.
    if (!self || !slot_moves::InRange(*this, index) || !slot_moves::Alive(self) ||
        !IsHandsOrItemWithValidDurability(index) || !IsFinite(lookAt))
        return;
    const UsableItem* itemData = GetUsableItemOrHands(index);
    if (!itemData) return;
    // Only the selection is used, so that a client cannot fire one item while the selected
    // one lends its combat bonus; useDirectly items are the exception their key makes.
    const bool direct = !slots[At(index)].empty() && itemData->useDirectly;
    // With selection 0, a request for slot 3 goes on only if slot 3 holds a useDirectly item. An
    // empty slot is not direct, so the hands can be used only through the selected slot.
    if (index != selection.get() && !direct) return;
    // The client made the same test before sending in TryUseItem, but its state may differ from
    // the server's by the time the command arrives, so this answer decides.
    if (itemData->CanUseHotbar(*self, index, lookAt) != Usability::Usable) {
        std::ostringstream line;
        line << "CmdUseItem rejected for: " << self->name() << " item=" << itemData->name() << "@"
             << NetworkTimeOf(world());
        log::Info(line.str());
        return;
    }
    itemData->UseHotbar(*self, index, lookAt);
    // Sends the hash of the item's name and not the slot, because the use may have changed the
    // slot. itemData itself points to the definition and isn't affected by that.
    CallObservers<&PlayerHotbar::RpcUsedItem>(GetStableHashCode(itemData->name()), lookAt);
}

void PlayerHotbar::RpcUsedItem(int32_t itemNameHash, Vec3 lookAt) {
    Player* self = player();
    // The host's own player is not skipped: TryUseItem predicts only for a local player that isn't
    // the host, so the host gets its feedback here.
    if (!self || self->isNonHostLocalPlayer()) return;  // it predicted the feedback already
    if (const auto* itemData = dynamic_cast<const UsableItem*>(definitions().Find(itemNameHash)))
        OnUsedItem(*itemData, lookAt);
}

void PlayerHotbar::CmdDropItem(int32_t index) {
    if (index < 0 || !slot_moves::Alive(player()) || At(index) >= slots.size()) return;
    // An empty slot is left alone, so a repeated request drops nothing.
    if (!slots[At(index)].empty()) DropItemAndClearSlot(index);
}

void PlayerHotbar::CmdSwapHotbarHotbar(int32_t fromIndex, int32_t toIndex) {
    // The guard has to pass before the slots are touched; split and merge below keep the same
    // order.
    if (slot_moves::TwoSlotGuard(player(), *this, fromIndex, toIndex))
        slot_moves::Swap(*this, fromIndex, toIndex);
}

void PlayerHotbar::CmdHotbarSplit(int32_t fromIndex, int32_t toIndex) {
    if (slot_moves::TwoSlotGuard(player(), *this, fromIndex, toIndex))
        slot_moves::Split(*this, fromIndex, toIndex);
}

void PlayerHotbar::CmdHotbarMerge(int32_t fromIndex, int32_t toIndex) {
    // Merge takes a container for each end, and both ends are this hotbar.
    if (slot_moves::TwoSlotGuard(player(), *this, fromIndex, toIndex))
        slot_moves::Merge(*this, fromIndex, *this, toIndex);
}

void PlayerHotbar::CmdSwapInventoryHotbar(int32_t inventoryIndex, int32_t hotbarIndex) {
    PlayerInventory* bag = inventory();
    // Comes before the slots are read, since both indices are used unchecked below.
    if (!bag || !slot_moves::BagHotbarGuard(player(), *bag, inventoryIndex, *this, hotbarIndex))
        return;
    const ItemSlot fromBag = bag->slots[At(inventoryIndex)];
    // Only the item entering the hotbar is tested; the one going to the bag isn't. An empty bag
    // slot passes, and the hotbar item then simply moves over.
    if (!IsAllowedOnHotbar(fromBag)) return;
    // A copy, because the first Set overwrites this slot and the second writes its old content to
    // the bag.
    const ItemSlot fromHotbar = slots[At(hotbarIndex)];
    slots.Set(At(hotbarIndex), fromBag);
    bag->slots.Set(At(inventoryIndex), fromHotbar);
}

void PlayerHotbar::CmdMergeInventoryHotbar(int32_t inventoryIndex, int32_t hotbarIndex) {
    PlayerInventory* bag = inventory();
    if (bag && slot_moves::BagHotbarGuard(player(), *bag, inventoryIndex, *this, hotbarIndex))
        slot_moves::Merge(*bag, inventoryIndex, *this, hotbarIndex);
}

void PlayerHotbar::CmdMergeHotbarInventory(int32_t hotbarIndex, int32_t inventoryIndex) {
    PlayerInventory* bag = inventory();
    // The guard keeps the order bag, hotbar for both directions; only Merge has its ends turned
    // round.
    if (bag && slot_moves::BagHotbarGuard(player(), *bag, inventoryIndex, *this, hotbarIndex))
        slot_moves::Merge(*this, hotbarIndex, *bag, inventoryIndex);
}

// --- owning client ---

Vec3 PlayerHotbar::LookAt() const {
    if (const ILookSource* look = GetComponent<ILookSource>()) return look->lookPositionRaycasted();
    // Without a look source the aim is a point 2 units straight ahead of the object.
    return transform().position() + transform().forward() * 2.0f;
}

// Asks whether the left button is held, not whether it has just gone down; TryUseItem decides if
// holding is enough for the item.
bool PlayerHotbar::PrimaryUseAllowed() const {
    const Input& input = Input::Of(world());
    const Player* self = player();
    if (!input.GetMouseButton(0) || input.cursorLockState() != CursorLockMode::Locked) return false;
    if (!slot_moves::Alive(self) || input.touchCount() > 1 || Reloading()) return false;
    // A player without a movement source passes this test, as does one without PlayerLook the
    // next.
    if (const IMoveStateSource* movement = self->movement();
        movement && movement->moveState() == MoveState::CLIMBING)
        return false;
    if (const PlayerLook* look = GetComponent<PlayerLook>(); look && look->IsFreeLooking())
        return false;
    return !Utils::IsCursorOverUserInterface(world());
}

// Returns true only if a command was sent. The order matters: the local tests come first, then the
// command, then the predicted feedback.
bool PlayerHotbar::TryUseItem(const UsableItem& itemData, bool buttonWentDown) {
    if (!RequireClient("PlayerHotbar.TryUseItem")) return false;
    Player* self = player();
    if (!self) return false;
    // Items that don't repeat act only in the frame the button went down; the others go on to the
    // usability test for as long as it is held.
    if (!itemData.keepUsingWhileButtonDown && !buttonWentDown) return false;
    const int32_t index = selection.get();
    if (!IsHandsOrItemWithValidDurability(index)) return false;
    const Vec3 lookAt = LookAt();
    const Usability usability = itemData.CanUseHotbar(*self, index, lookAt);
    if (usability == Usability::Usable) {
        CallCommand<&PlayerHotbar::CmdUseItem>(index, lookAt);
        // On a host this is left to RpcUsedItem, otherwise the feedback would play twice.
        if (self->isNonHostLocalPlayer()) OnUsedItem(itemData, lookAt);
        return true;
    }
    // Tied to the press and not to the holding, or the sound would start again every frame while
    // the button stays down.
    if (usability == Usability::Empty && buttonWentDown && !itemData.emptySound.empty())
        if (AudioSource* audio = self->audioSource()) audio->PlayOneShot(itemData.emptySound);
    return false;
}

void PlayerHotbar::OnUsedItem(const UsableItem& itemData, Vec3 lookAt) {
    Player* self = player();
    if (!self) return;
    // Only the predicting client sets the cooldown here. Observers run this method through
    // RpcUsedItem and skip this step.
    if (self->isNonHostLocalPlayer())
        self->SetItemCooldown(itemData.cooldownCategory(), itemData.cooldown);
    itemData.OnUsedHotbar(*self, lookAt);
    // The trigger is for weapons; other usable items leave the animators alone.
    if (dynamic_cast<const WeaponItem*>(&itemData))
        for (Animator* animator : gameObject().GetComponentsInChildren<Animator>(true))
            animator->SetTrigger("UPPERBODY_USED");
}

void PlayerHotbar::PressKey(int32_t index) {
    if (!slot_moves::InRange(*this, index)) return;
    const ItemSlot& slot = slots[At(index)];
    // Null for an empty slot, which therefore falls through to CmdSelect: selecting an empty slot
    // is how the player gets the hands.
    const auto* usable = slot.empty()
                             ? nullptr
                             : dynamic_cast<const UsableItem*>(definitions().Find(slot.item.hash));
    // A useDirectly item is used without changing the selection. With selection 0, the key of slot
    // 3 uses slot 3 and the selection stays 0.
    if (usable && usable->useDirectly)
        CallCommand<&PlayerHotbar::CmdUseItem>(index, LookAt());
    else
        CallCommand<&PlayerHotbar::CmdSelect>(index);
}

void PlayerHotbar::Update() {
    if (!isLocalPlayer()) {
        PauseUpdates(kUpdatePhase);
        return;
    }
    const Input& input = Input::Of(world());
    // Keys typed into a text field must not switch items, and during a reload the server would
    // refuse the selection anyway.
    if (!input.textFieldFocused() && !Reloading())
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (input.GetKeyDown(keys[i])) PressKey(static_cast<int32_t>(i));
    if (!PrimaryUseAllowed()) return;
    // The second argument tells a fresh press from a held button, which TryUseItem needs for items
    // that don't repeat and for the empty sound.
    if (const UsableItem* itemData = GetCurrentUsableItemOrHands())
        TryUseItem(*itemData, input.GetMouseButtonDown(0));
}

void PlayerHotbar::OnDragAndDrop_HotbarSlot_HotbarSlot(std::span<const int32_t> slotIndices) {
    if (slotIndices.size() < 2) return;
    const int32_t from = slotIndices[0];
    const int32_t to = slotIndices[1];
    if (!slot_moves::InRange(*this, from) || !slot_moves::InRange(*this, to)) return;
    const PlayerInventory* bag = inventory();
    // Merging is tried first, so stacks that fit together merge even while the split key is held.
    // Without an inventory there is no split key to ask and the drag becomes a swap.
    if (slot_moves::Mergeable(slots[At(from)], slots[At(to)]))
        CallCommand<&PlayerHotbar::CmdHotbarMerge>(from, to);
    else if (bag && bag->SplitKeyHeld())
        CallCommand<&PlayerHotbar::CmdHotbarSplit>(from, to);
    else
        CallCommand<&PlayerHotbar::CmdSwapHotbarHotbar>(from, to);
}

void PlayerHotbar::OnDragAndDrop_InventorySlot_HotbarSlot(std::span<const int32_t> slotIndices) {
    const PlayerInventory* bag = inventory();
    if (!bag || slotIndices.size() < 2) return;
    const int32_t bagIndex = slotIndices[0];
    const int32_t hotbarIndex = slotIndices[1];
    if (!slot_moves::InRange(*bag, bagIndex) || !slot_moves::InRange(*this, hotbarIndex)) return;
    // Tried before merge and swap: once the reload has taken the drag, no second command may move
    // the same item.
    if (auto* reloading = GetComponent<PlayerReloading>();
        reloading && reloading->TryDragReload(bagIndex, hotbarIndex, true))
        return;
    const ItemSlot& bagSlot = bag->slots[At(bagIndex)];
    // If the items can't merge and the bag's item isn't allowed on the hotbar, nothing is sent and
    // both slots stay as they are.
    if (slot_moves::Mergeable(bagSlot, slots[At(hotbarIndex)]))
        CallCommand<&PlayerHotbar::CmdMergeInventoryHotbar>(bagIndex, hotbarIndex);
    else if (IsAllowedOnHotbar(bagSlot))
        CallCommand<&PlayerHotbar::CmdSwapInventoryHotbar>(bagIndex, hotbarIndex);
}

void PlayerHotbar::OnDragAndDrop_HotbarSlot_InventorySlot(std::span<const int32_t> slotIndices) {
    const PlayerInventory* bag = inventory();
    if (!bag || slotIndices.size() < 2) return;
    // The hotbar index comes first in this direction, while the swap command below still expects
    // the bag's index first.
    const int32_t hotbarIndex = slotIndices[0];
    const int32_t bagIndex = slotIndices[1];
    if (!slot_moves::InRange(*bag, bagIndex) || !slot_moves::InRange(*this, hotbarIndex)) return;
    const ItemSlot& bagSlot = bag->slots[At(bagIndex)];
    // A drag onto an empty bag slot that isn't mergeable ends in the swap, because
    // IsAllowedOnHotbar accepts empty slots.
    if (slot_moves::Mergeable(slots[At(hotbarIndex)], bagSlot))
        CallCommand<&PlayerHotbar::CmdMergeHotbarInventory>(hotbarIndex, bagIndex);
    else if (IsAllowedOnHotbar(bagSlot))  // the swap would bring the bag's item onto the hotbar
        CallCommand<&PlayerHotbar::CmdSwapInventoryHotbar>(bagIndex, hotbarIndex);
}

void PlayerHotbar::OnDragAndClear_HotbarSlot(int32_t slotIndex) {
    // Sent without a look at the slot: CmdDropItem tests life, range and emptiness.
    CallCommand<&PlayerHotbar::CmdDropItem>(slotIndex);
}

// --- server ---

void PlayerHotbar::DropItemAndClearSlot(int32_t index) {
    // The inventory does the dropping for the hotbar too; without one the slot keeps its item.
    if (PlayerInventory* bag = inventory()) bag->DropSlotOf(*this, index);
}

void PlayerHotbar::OnDeath() {
    if (PlayerInventory* bag = inventory()) bag->DropAllOf(*this);
}

void PlayerHotbar::OnReceivedDamage(Entity*, int32_t damage) {
    // The whole hotbar is handed over, not just the selected slot.
    slot_moves::Wear(*this, damage);
}

// --- persistence ---

void PlayerHotbar::LoadCharacter(Database& database, const CharacterRow& row) {
    LoadCharacterContainer(database, CharacterContainer::Hotbar, row.name, size, slots,
                           definitions());
    // With no stored selection, the current one is kept.
    if (const auto stored = LoadHotbarSelection(database, row.name)) {
        // A selection outside the hotbar (its size was lowered) would select nothing.
        if (*stored >= 0 && *stored < size)
            selection = *stored;
        else
            log::Warning("LoadHotbarSelection: skipped selection " + std::to_string(*stored) +
                         " for " + row.name + " because it's outside size " + std::to_string(size));
    }
}

void PlayerHotbar::SaveCharacterTables(Database& database, const std::string& character) {
    SaveCharacterContainer(database, CharacterContainer::Hotbar, character, slots, definitions());
    // The selection isn't part of the slots, so it is stored by a call of its own, matching the
    // separate load above.
    SaveHotbarSelection(database, character, selection.get());
}

void PlayerHotbar::InitializeNewCharacter() {
    const ItemDefinitions& items = definitions();
    ResetSlots(size);
    // Stops at the shorter of the two: with size 10 and 3 default items only slots 0 to 2 are
    // visited, and defaults beyond size are ignored.
    for (int i = 0; i < size && i < static_cast<int>(defaultItems.size()); ++i) {
        const std::string& name = defaultItems[static_cast<std::size_t>(i)];
        // A nameless entry still uses up its position, so the defaults after it keep their slots.
        if (name.empty()) continue;
        const ScriptableItem* definition = items.Find(name);
        // Only usable items may sit on the hotbar.
        if (!dynamic_cast<const UsableItem*>(definition)) {
            WarnUnusableDefault(gameObject().name(), name,
                                definition ? "is not a UsableItem" : "doesn't exist");
            continue;
        }
        // Defaults are names without an amount, so each gives a single item.
        slots.Set(static_cast<std::size_t>(i), ItemSlot(Item(*definition), 1));
    }
}

}  // namespace survival
