/*
 * Drags on the owning client become commands, and the server checks each command before it changes
 * the slot list that both peers read. Drops of one slot or a whole container run through
 * DropSlotOf and DropItem, which also serve containers other than this bag. A slot is emptied only
 * after its item has spawned in the world. Starting content is written by FillDefaults, both for a
 * new character and after a respawn.
 */
#include "game/player/player_inventory.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/net/network_identity.h"
#include "engine/net/network_server.h"
#include "engine/net/spawnable_templates.h"
#include "game/common/utils.h"
#include "game/items/item_drop.h"
#include "game/items/usable_item.h"
#include "game/persistence/container_storage.h"
#include "game/persistence/database.h"
#include "game/player/player.h"
#include "game/player/player_reloading.h"
#include "game/player/slot_moves.h"
#include "game/survival/combat.h"

namespace survival {

namespace {
void WarnUnusableDefault(const std::string& owner, const std::string& item, const char* why) {
    log::Warning(std::string("PlayerInventory: default item ") + item + " for " + owner + " " +
                 why);
}
// The cast wraps a negative index, -1 becoming the largest size_t, so indexes from outside are
// range checked before a slot is read with it.
std::size_t At(int32_t index) {
    return static_cast<std::size_t>(index);
}
}  // namespace

PlayerInventory::PlayerInventory() {
    RegisterCommand<&PlayerInventory::CmdSwapInventoryInventory>("CmdSwapInventoryInventory");
    RegisterCommand<&PlayerInventory::CmdInventorySplit>("CmdInventorySplit");
    RegisterCommand<&PlayerInventory::CmdInventoryMerge>("CmdInventoryMerge");
    RegisterCommand<&PlayerInventory::CmdUseItem>("CmdUseItem");
    RegisterCommand<&PlayerInventory::CmdDropItem>("CmdDropItem");
    RegisterObserverCall<&PlayerInventory::RpcUsedItem>("RpcUsedItem");
}

// FillDefaults copies amounts as they stand, and an amount of 0 would leave the slot empty, so
// this has to run before the defaults are used.
void PlayerInventory::Awake() {
    for (auto& entry : defaultItems)
        if (!entry.item.empty() && entry.amount == 0) entry.amount = 1;
}

// Subscribing at server start keeps wear a server decision; clients see it through the replicated
// slots. Without a Combat component the bag does not wear.
void PlayerInventory::OnStartServer() {
    if (Combat* combat = GetComponent<Combat>())
        combat->onServerReceivedDamage.AddListener(
            [this](Entity* attacker, int32_t damage) { OnReceivedDamage(attacker, damage); });
}

Player* PlayerInventory::player() const {
    return GetComponent<Player>();
}

// Both indexes come from the client, so nothing moves until TwoSlotGuard accepts the player and
// the two slots. The split and merge commands rely on the same guard.
void PlayerInventory::CmdSwapInventoryInventory(int32_t fromIndex, int32_t toIndex) {
    if (slot_moves::TwoSlotGuard(player(), *this, fromIndex, toIndex))
        slot_moves::Swap(*this, fromIndex, toIndex);
}

void PlayerInventory::CmdInventorySplit(int32_t fromIndex, int32_t toIndex) {
    if (slot_moves::TwoSlotGuard(player(), *this, fromIndex, toIndex))
        slot_moves::Split(*this, fromIndex, toIndex);
}

void PlayerInventory::CmdInventoryMerge(int32_t fromIndex, int32_t toIndex) {
    if (slot_moves::TwoSlotGuard(player(), *this, fromIndex, toIndex))
        slot_moves::Merge(*this, fromIndex, *this, toIndex);
}

void PlayerInventory::CmdUseItem(int32_t index) {
    Player* self = player();
    if (!self || index < 0 || !slot_moves::Alive(self) || At(index) >= slots.size()) return;
    // This is a copy because UseInventory may change or empty the slot; the observer call below
    // still needs the item as it was before the use.
    const ItemSlot slot = slots[At(index)];
    if (slot.empty() || !slot.item.CheckDurability(definitions())) return;
    // An unknown hash and an item of a kind that cannot be used both end as null here, and the
    // command then does nothing.
    const auto* usable = dynamic_cast<const UsableItem*>(definitions().Find(slot.item.hash));
    if (!usable || usable->CanUseInventory(*self, index) != Usability::Usable) return;
    usable->UseInventory(*self, index);
    CallObservers<&PlayerInventory::RpcUsedItem>(slot.item);
}

// The item itself arrives rather than a slot index, since the slot may already hold something
// else. Its definition is looked up again from the hash on the receiving peer.
void PlayerInventory::RpcUsedItem(Item item) {
    Player* self = player();
    const auto* usable = dynamic_cast<const UsableItem*>(definitions().Find(item.hash));
    if (self && usable) usable->OnUsedInventory(*self);
}

void PlayerInventory::CmdDropItem(int32_t index) {
    if (index < 0 || !slot_moves::Alive(player()) || At(index) >= slots.size()) return;
    if (!slots[At(index)].empty()) DropItemAndClearSlot(index);
}

bool PlayerInventory::DropItem(const Item& item, int32_t amount) {
    if (!RequireServer("PlayerInventory.DropItem")) return false;
    const ScriptableItem* data = definitions().Find(item.hash);
    if (!data || data->drop.empty()) {
        log::Error("DropItem: no drop template for item " +
                   (data ? data->name() : std::to_string(item.hash)));
        return false;
    }
    const Vec3 point = Utils::ReachableRandomUnitCircleOnNavMesh(
        world(), transform().position(), dropRadius, dropSolverAttempts, random_);
    GameObject* object = world().Registry<SpawnableTemplates>().Instantiate(world(), data->drop,
                                                                            point, quat::identity);
    ItemDrop* drop = object ? object->GetComponent<ItemDrop>() : nullptr;
    // Two cases meet here: the template gave no object, or it gave one without an ItemDrop. The
    // second has already been created in the world and must be destroyed.
    if (!drop) {
        log::Error("DropItem: " + data->drop + " is not an item drop template");
        if (object) world().Destroy(*object);
        return false;
    }
    // Item and amount are set before Spawn, so the object already carries its content when it is
    // announced to clients.
    drop->item = item;
    drop->amount = amount;
    NetworkServer* server = identity() ? identity()->server() : nullptr;
    // Destroying the object on failure lets false mean that nothing lies in the world. DropSlotOf
    // depends on this: it keeps the slot filled, and a leftover object would duplicate the items.
    if (!server || !server->Spawn(*object)) {
        log::Error("DropItem: could not spawn " + data->drop);
        world().Destroy(*object);
        return false;
    }
    return true;
}

void PlayerInventory::DropSlotOf(ItemContainer& container, int32_t index) {
    if (!RequireServer("PlayerInventory.DropSlotOf") || !slot_moves::InRange(container, index))
        return;
    // The edit is made on a copy and written back with Set, so the list registers the change.
    // Clearing before DropItem has succeeded would lose the items whenever the spawn fails.
    ItemSlot slot = container.slots[At(index)];
    if (slot.empty() || !DropItem(slot.item, slot.amount)) return;
    slot.amount = 0;
    container.slots.Set(At(index), slot);
}

void PlayerInventory::DropItemAndClearSlot(int32_t index) {
    DropSlotOf(*this, index);
}

// Emptying a slot does not remove it from the list, so the indexes stay valid during the loop. A
// drop that returns false keeps its slot filled and the loop goes on to the next one.
void PlayerInventory::DropAllOf(ItemContainer& container) {
    if (!RequireServer("PlayerInventory.DropAllOf")) return;
    for (std::size_t i = 0; i < container.slots.size(); ++i) {
        if (container.slots[i].empty()) continue;
        try {
            DropSlotOf(container, static_cast<int32_t>(i));
        } catch (const MissingItemDefinition& e) {
            // One unknown item must not keep the rest of the body's items in the container.
            log::Error("DropItem: slot " + std::to_string(i) + " of " + name() + ": " + e.what());
        }
    }
}

void PlayerInventory::OnDeath() {
    DropAllOf(*this);
}

// Every slot is overwritten, so items that could not be dropped at death are replaced too. The
// number of slots stays as it was.
void PlayerInventory::OnRespawn() {
    if (!RequireServer("PlayerInventory.OnRespawn")) return;
    FillDefaults();
}

void PlayerInventory::OnReceivedDamage(Entity*, int32_t damage) {
    slot_moves::Wear(*this, damage);
}

// With an empty `splitKeys` list this is false, and a drag then merges or swaps.
bool PlayerInventory::SplitKeyHeld() const {
    const Input& input = Input::Of(world());
    for (KeyCode key : splitKeys)
        if (input.GetKey(key)) return true;
    return false;
}

// The order of the tests sets the priority: a reload that takes the drag ends it, then mergeable
// stacks merge even while a split key is held, and only then does the key choose between split and
// swap. The choice rests on the client's copy of the slots; the server guards the indexes again.
void PlayerInventory::OnDragAndDrop_InventorySlot_InventorySlot(
    std::span<const int32_t> slotIndices) {
    if (slotIndices.size() < 2) return;
    const int32_t from = slotIndices[0];
    const int32_t to = slotIndices[1];
    if (!slot_moves::InRange(*this, from) || !slot_moves::InRange(*this, to)) return;
    if (auto* reloading = GetComponent<PlayerReloading>();
        reloading && reloading->TryDragReload(from, to, false))
        return;
    if (slot_moves::Mergeable(slots[At(from)], slots[At(to)]))
        CallCommand<&PlayerInventory::CmdInventoryMerge>(from, to);
    else if (SplitKeyHeld())
        CallCommand<&PlayerInventory::CmdInventorySplit>(from, to);
    else
        CallCommand<&PlayerInventory::CmdSwapInventoryInventory>(from, to);
}

// The index goes out unchecked because CmdDropItem rejects one that is out of range and ignores an
// empty slot.
void PlayerInventory::OnDragAndClear_InventorySlot(int32_t slotIndex) {
    CallCommand<&PlayerInventory::CmdDropItem>(slotIndex);
}

void PlayerInventory::LoadCharacter(Database& database, const CharacterRow& row) {
    LoadCharacterContainer(database, CharacterContainer::Inventory, row.name, size, slots,
                           definitions());
}

void PlayerInventory::SaveCharacterTables(Database& database, const std::string& character) {
    SaveCharacterContainer(database, CharacterContainer::Inventory, character, slots,
                           definitions());
}

// The slots must exist first, since FillDefaults only walks the slots already in the list and adds
// none.
void PlayerInventory::InitializeNewCharacter() {
    ResetSlots(size);
    FillDefaults();
}

// With 10 slots and 3 valid entries, slots 0 to 2 get new items and slots 3 to 9 become empty. An
// entry without a known definition logs a warning and leaves its slot empty, without shifting
// later entries.
void PlayerInventory::FillDefaults() {
    const ItemDefinitions& items = definitions();
    for (std::size_t i = 0; i < slots.size(); ++i) {
        ItemSlot slot;
        if (i < defaultItems.size() && !defaultItems[i].item.empty()) {
            const ScriptableItemAndAmount& entry = defaultItems[i];
            if (const ScriptableItem* definition = entry.Find(items))
                slot = ItemSlot(Item(*definition), entry.amount);
            else
                WarnUnusableDefault(gameObject().name(), entry.item, "doesn't exist");
        }
        // Slots that already hold the right content are not written, which avoids replicating
        // changes that change nothing.
        if (slots[i] != slot) slots.Set(i, slot);
    }
}

}  // namespace survival
