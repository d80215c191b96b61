/*
 * Changes the worn slots on the server and shows their items as models on the player. The drag
 * handlers read the client's copy of the slots and only choose a command to send; the command
 * passes its own checks before anything moves. Changes land in the synced slots list, whose client
 * listener rebuilds a worn model when the item differs. The hand works apart from that listener:
 * Update compares the hotbar's state each frame and touches the weapon mount only when something
 * it depends on has changed.
 */
#include "game/player/player_equipment.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/items/equipment_item.h"
#include "game/persistence/container_storage.h"
#include "game/persistence/database.h"
#include "game/player/item_models.h"
#include "game/player/player.h"
#include "game/player/player_hotbar.h"
#include "game/player/player_inventory.h"
#include "game/player/slot_moves.h"
#include "game/survival/combat.h"
#include "game/survival/energies.h"

namespace survival {

namespace {
// `why` ends the sentence, so it must be a verb phrase such as "doesn't exist".
void WarnUnusableDefault(const std::string& owner, const std::string& item, const char* why) {
    log::Warning(std::string("PlayerEquipment: default item ") + item + " for " + owner + " " +
                 why);
}
// Check the range before calling: a negative index wraps, -1 becoming the largest std::size_t.
std::size_t At(int32_t index) {
    return static_cast<std::size_t>(index);
}
}  // namespace

// The drag handlers below send these four through CallCommand, so a new command needs its
// registration here too.
PlayerEquipment::PlayerEquipment() {
    RegisterCommand<&PlayerEquipment::CmdSwapInventoryEquip>("CmdSwapInventoryEquip");
    RegisterCommand<&PlayerEquipment::CmdMergeInventoryEquip>("CmdMergeInventoryEquip");
    RegisterCommand<&PlayerEquipment::CmdMergeEquipInventory>("CmdMergeEquipInventory");
    RegisterCommand<&PlayerEquipment::CmdDropItem>("CmdDropItem");
}

void PlayerEquipment::Awake() {
    Transform* mount = weaponMountTransform();
    if (!mount || mount->childCount() == 0) return;
    log::Warning(gameObject().name() +
                 " PlayerEquipment.weaponMount should have no children, otherwise they will be "
                 "destroyed.");
    // Collected first: destroying detaches a child, which would shift the list being walked.
    std::vector<GameObject*> children;
    for (Transform* child : mount->children())
        children.push_back(&child->gameObject());
    for (GameObject* child : children) {
        // Detaching leaves the mount without children, which is what HandShows expects of an empty
        // hand.
        child->transform().SetParent(nullptr);
        world().Destroy(*child);
    }
}

void PlayerEquipment::OnStartServer() {
    // An object without Combat gets no listener, so hits don't wear its equipment.
    if (Combat* combat = GetComponent<Combat>())
        combat->onServerReceivedDamage.AddListener(
            [this](Entity* attacker, int32_t damage) { OnReceivedDamage(attacker, damage); });
}

void PlayerEquipment::OnStartClient() {
    // A change of amount, ammunition or wear alone keeps the model.
    slots.onChange.AddListener(lifetime(), [this](SyncListOp, std::size_t index,
                                                  const ItemSlot& old, const ItemSlot& now) {
        // An empty slot counts as 0 whatever its item still holds, so putting on, taking off and
        // replacing an item each give two different values.
        const int32_t before = old.empty() ? 0 : old.item.hash;
        const int32_t after = now.empty() ? 0 : now.item.hash;
        if (before != after) RefreshLocation(static_cast<int32_t>(index));
    });
    // The listener hears of changes only; slots that are already filled when the client starts get
    // their models here.
    for (std::size_t i = 0; i < slots.size(); ++i)
        RefreshLocation(static_cast<int32_t>(i));
}

int PlayerEquipment::GetEquipmentTypeIndex(const std::string& category) const {
    for (std::size_t i = 0; i < slotInfo.size(); ++i)
        if (slotInfo[i].requiredCategory == category) return static_cast<int>(i);
    return -1;
}

Transform* PlayerEquipment::weaponMountTransform() const {
    // No path means no hand. Callers have to expect nullptr, for an unset path as well as for one
    // that isn't found.
    return weaponMount.empty() ? nullptr : transform().Find(weaponMount);
}

// --- commands ---

void PlayerEquipment::CmdSwapInventoryEquip(int32_t inventoryIndex, int32_t equipmentIndex) {
    // The checks sit in the server method, so a direct call from server code passes through them
    // as well.
    SwapInventoryEquip(inventoryIndex, equipmentIndex);
}

void PlayerEquipment::CmdMergeInventoryEquip(int32_t inventoryIndex, int32_t equipmentIndex) {
    PlayerInventory* bag = GetComponent<PlayerInventory>();
    // The guard takes the bag's index first in both merge commands; only the argument order of
    // Merge says which way the items go.
    if (bag && slot_moves::BagHotbarGuard(GetComponent<Player>(), *bag, inventoryIndex, *this,
                                          equipmentIndex))
        slot_moves::Merge(*bag, inventoryIndex, *this, equipmentIndex);
}

void PlayerEquipment::CmdMergeEquipInventory(int32_t equipmentIndex, int32_t inventoryIndex) {
    PlayerInventory* bag = GetComponent<PlayerInventory>();
    if (bag && slot_moves::BagHotbarGuard(GetComponent<Player>(), *bag, inventoryIndex, *this,
                                          equipmentIndex))
        slot_moves::Merge(*this, equipmentIndex, *bag, inventoryIndex);
}

void PlayerEquipment::CmdDropItem(int32_t index) {
    if (index < 0 || !slot_moves::Alive(GetComponent<Player>()) || At(index) >= slots.size())
        return;
    // An empty slot is left alone, so a repeated request drops nothing.
    if (!slots[At(index)].empty()) DropItemAndClearSlot(index);
}

// --- server ---

void PlayerEquipment::SwapInventoryEquip(int32_t inventoryIndex, int32_t equipmentIndex) {
    if (!RequireServer("PlayerEquipment.SwapInventoryEquip")) return;
    PlayerInventory* bag = GetComponent<PlayerInventory>();
    // Health below 1 counts as dead, and so does a missing Health component: neither may change
    // equipment.
    const Health* wearer = health();
    if (!bag || !wearer || wearer->current() < 1 || !slot_moves::InRange(*bag, inventoryIndex) ||
        !slot_moves::InRange(*this, equipmentIndex))
        return;
    const auto bagIndex = At(inventoryIndex);
    const auto wornIndex = At(equipmentIndex);
    const ItemSlot fromBag = bag->slots[bagIndex];
    // An empty bag slot skips this check. The swap then takes the worn item off: the bag slot
    // receives it and the worn slot becomes empty.
    if (!fromBag.empty()) {
        // The cast gives null both for an unknown hash and for an item that isn't equipment, and
        // either one refuses the swap before a slot is touched.
        const auto* wearable =
            dynamic_cast<const EquipmentItem*>(definitions().Find(fromBag.item.hash));
        if (!wearable || !wearable->CanEquip(*this, inventoryIndex, equipmentIndex)) return;
    }
    // Held by value: the first Set overwrites this slot, and the second still needs its old
    // content for the bag.
    const ItemSlot worn = slots[wornIndex];
    slots.Set(wornIndex, fromBag);
    bag->slots.Set(bagIndex, worn);
}

void PlayerEquipment::DropItemAndClearSlot(int32_t index) {
    // The inventory does the dropping for worn items as well; without one the slot keeps its item.
    if (PlayerInventory* bag = GetComponent<PlayerInventory>()) bag->DropSlotOf(*this, index);
}

void PlayerEquipment::OnDeath() {
    if (!RequireServer("PlayerEquipment.OnDeath")) return;
    if (PlayerInventory* bag = GetComponent<PlayerInventory>()) bag->DropAllOf(*this);
}

ItemSlot PlayerEquipment::DefaultSlot(std::size_t i) const {
    const ScriptableItemAndAmount& entry = slotInfo[i].defaultItem;
    if (entry.item.empty()) return ItemSlot();
    // An unknown name gives null here, which the cast below passes on as null, so one test catches
    // both mistakes and the warning tells them apart.
    const ScriptableItem* definition = entry.Find(definitions());
    // Only equipment may be worn: the bonus sums rely on it.
    if (!dynamic_cast<const EquipmentItem*>(definition)) {
        WarnUnusableDefault(gameObject().name(), entry.item,
                            definition ? "is not an EquipmentItem" : "doesn't exist");
        return ItemSlot();
    }
    // An amount of 0 or less still gives one piece: { "LeatherCap", 0 } yields 1, while an amount
    // of 3 stays 3.
    return ItemSlot(Item(*definition), entry.amount > 0 ? entry.amount : 1);
}

void PlayerEquipment::OnRespawn() {
    if (!RequireServer("PlayerEquipment.OnRespawn")) return;
    // The lengths must agree before the loop, which writes one slot per slotInfo entry.
    if (slots.size() != slotInfo.size()) ResetSlots(static_cast<int>(slotInfo.size()));
    // Slots without a default are written too, so that whatever they still hold is replaced by an
    // empty slot.
    for (std::size_t i = 0; i < slotInfo.size(); ++i)
        slots.Set(i, DefaultSlot(i));
}

void PlayerEquipment::OnReceivedDamage(Entity*, int32_t damage) {
    slot_moves::Wear(*this, damage);
}

// --- model display ---

void PlayerEquipment::RefreshLocation(int32_t index) {
    // slots is synced while slotInfo comes from content, so their lengths may differ and the index
    // has to fit both.
    if (index < 0 || At(index) >= slotInfo.size() || At(index) >= slots.size()) return;
    const EquipmentInfo& info = slotInfo[At(index)];
    if (info.requiredCategory.empty() || info.location.empty()) return;
    if (Transform* location = transform().Find(info.location))
        RefreshLocation(*location, slots[At(index)]);
}

void PlayerEquipment::RefreshLocation(Transform& location, const ItemSlot& slot) {
    // An empty slot hands null to ShowItemModel, so taking an item off goes the same way as
    // putting one on.
    const ScriptableItem* item = slot.empty() ? nullptr : definitions().Find(slot.item.hash);
    ShowItemModel(world(), location, item);
}

// Works in two stages. Three cheap values are compared first; only when one differs is the hand
// itself examined, and only when that no longer fits is a model shown anew.
void PlayerEquipment::Update() {
    PlayerHotbar* hotbar = hotbar_.Get();
    if (!hotbar) {
        hotbar = GetComponent<PlayerHotbar>();
        hotbar_ = hotbar;
    }
    if (!hotbar) return;
    const int32_t selected = hotbar->selection.get();
    const HandInputs inputs{world().componentVersion(), hotbar->slots.version(), selected};
    // The initial object version is the largest uint64_t, so the first frame doesn't pass for an
    // unchanged one.
    if (inputs == handInputs_) return;
    GameObject* mountObject = mount_.Get();
    if (!mountObject)
        if (Transform* mount = weaponMountTransform()) {
            mountObject = &mount->gameObject();
            mount_ = mountObject;
        }
    // Leaves before handInputs_ is stored, so a mount that is missing now is looked for again next
    // frame.
    if (!mountObject) return;
    Transform& mount = mountObject->transform();
    const ItemSlot held =
        slot_moves::InRange(*hotbar, selected) ? hotbar->slots[At(selected)] : ItemSlot();
    const int64_t heldKey = held.empty() ? -1 : held.item.hash;
    // Showing a model makes objects, so the frame after looks once more.
    handInputs_ = inputs;
    // After a new model was shown, the next frame sees a changed object version, finds key, mount
    // and model as expected and stops here. With nothing else changing, the frame after that stops
    // at the first comparison.
    if (HandShows(mount, heldKey)) return;
    const ScriptableItem* item = held.empty() ? nullptr : definitions().Find(held.item.hash);
    GameObject* model = ShowItemModel(world(), mount, item);
    handModel_ = model;
    // Remembered apart from handModel_, whose Get gives null both when there was no model and when
    // the model has since been destroyed.
    handHasModel_ = model != nullptr;
    handKey_ = heldKey;
    handMount_ = mountObject;
}

bool PlayerEquipment::HandShows(const Transform& mount, int64_t key) const {
    // The model stands as it was left: nothing put on or taken off under the mount. Ids name
    // one object for good, so the living mount compares without reading it.
    if (key != handKey_ || handMount_.id() != mount_.id()) return false;
    // Nothing was shown, so any child found here was put there by other code and the hand has to
    // be set again.
    if (!handHasModel_) return mount.childCount() == 0;
    const GameObject* model = handModel_.Get();
    // A model that was destroyed or moved to another parent no longer counts as shown.
    return model && model->transform().parent() == &mount;
}

// --- drag and drop ---

void PlayerEquipment::OnDragAndDrop_InventorySlot_EquipmentSlot(
    std::span<const int32_t> slotIndices) {
    const PlayerInventory* bag = GetComponent<PlayerInventory>();
    if (!bag || slotIndices.size() < 2) return;
    const int32_t bagIndex = slotIndices[0];
    const int32_t wornIndex = slotIndices[1];
    if (!slot_moves::InRange(*bag, bagIndex) || !slot_moves::InRange(*this, wornIndex)) return;
    // Decided on the client's copy of the slots, which may lag behind; the server applies its own
    // checks to the command.
    if (slot_moves::Mergeable(bag->slots[At(bagIndex)], slots[At(wornIndex)]))
        CallCommand<&PlayerEquipment::CmdMergeInventoryEquip>(bagIndex, wornIndex);
    else
        CallCommand<&PlayerEquipment::CmdSwapInventoryEquip>(bagIndex, wornIndex);
}

void PlayerEquipment::OnDragAndDrop_EquipmentSlot_InventorySlot(
    std::span<const int32_t> slotIndices) {
    const PlayerInventory* bag = GetComponent<PlayerInventory>();
    if (!bag || slotIndices.size() < 2) return;
    // The drag starts at the equipment here, so the indices come in the opposite order to the
    // handler above. The swap command still takes the bag's index first, since an exchange has no
    // direction.
    const int32_t wornIndex = slotIndices[0];
    const int32_t bagIndex = slotIndices[1];
    if (!slot_moves::InRange(*bag, bagIndex) || !slot_moves::InRange(*this, wornIndex)) return;
    if (slot_moves::Mergeable(slots[At(wornIndex)], bag->slots[At(bagIndex)]))
        CallCommand<&PlayerEquipment::CmdMergeEquipInventory>(wornIndex, bagIndex);
    else
        CallCommand<&PlayerEquipment::CmdSwapInventoryEquip>(bagIndex, wornIndex);
}

void PlayerEquipment::OnDragAndClear_EquipmentSlot(int32_t slotIndex) {
    // Sent without a look at the slot: CmdDropItem tests life, range and emptiness.
    CallCommand<&PlayerEquipment::CmdDropItem>(slotIndex);
}

// --- persistence ---

void PlayerEquipment::LoadCharacter(Database& database, const CharacterRow& row) {
    LoadCharacterContainer(database, CharacterContainer::Equipment, row.name,
                           static_cast<int>(slotInfo.size()), slots, definitions());
}

void PlayerEquipment::SaveCharacterTables(Database& database, const std::string& character) {
    SaveCharacterContainer(database, CharacterContainer::Equipment, character, slots,
                           definitions());
}

void PlayerEquipment::InitializeNewCharacter() {
    // Sizes the list first, so that the Set calls below stay in range.
    ResetSlots(static_cast<int>(slotInfo.size()));
    for (std::size_t i = 0; i < slotInfo.size(); ++i)
        if (!slotInfo[i].defaultItem.item.empty()) slots.Set(i, DefaultSlot(i));
}

}  // namespace survival
