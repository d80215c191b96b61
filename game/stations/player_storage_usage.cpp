/*
 * Moves item stacks within a storage box and between the box and a player's bag. Drag handlers
 * find the targeted box and pass it to a Drag method, which checks the indices, compares the
 * stacks and calls one command. Each command validates again through Usable, copies the stacks,
 * changes the copies, writes both slots back and records the touch. The contents live in the box
 * and the bag, not in this class, so a command that returns early leaves both unchanged.
 */
#include "game/stations/player_storage_usage.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/input/input.h"
#include "game/player/player_interaction.h"
#include "game/player/player_inventory.h"
#include "game/stations/station_reach.h"
#include "game/stations/station_touches.h"
#include "game/stations/storage.h"
#include "game/survival/energies.h"

namespace survival {

namespace {
// Valid indices run from 0 to size - 1. The sign is tested first because a negative value would
// become a very large one in the cast.
bool Inside(int32_t index, std::size_t size) {
    return index >= 0 && static_cast<std::size_t>(index) < size;
}
// Returns a copy, not a reference, so a stack read here keeps its value after Put overwrites the
// slot; the swaps depend on that. The index is not checked, so callers must have passed it through
// Inside or Usable.
ItemSlot At(const ItemSlotList& slots, int32_t index) {
    return slots[static_cast<std::size_t>(index)];
}
// Replaces the whole slot through Set. Changing a stack obtained from At has no effect on the list
// until it is handed back here.
void Put(ItemSlotList& slots, int32_t index, const ItemSlot& slot) {
    slots.Set(static_cast<std::size_t>(index), slot);
}
}  // namespace

PlayerStorageUsage::PlayerStorageUsage() {
    // The strings are independent of the method names, so a rename has to be made in both places.
    RegisterCommand<&PlayerStorageUsage::CmdSwapStorageStorage>("CmdSwapStorageStorage");
    RegisterCommand<&PlayerStorageUsage::CmdStorageSplit>("CmdStorageSplit");
    RegisterCommand<&PlayerStorageUsage::CmdStorageMerge>("CmdStorageMerge");
    RegisterCommand<&PlayerStorageUsage::CmdSwapInventoryStorage>("CmdSwapInventoryStorage");
    RegisterCommand<&PlayerStorageUsage::CmdMergeInventoryStorage>("CmdMergeInventoryStorage");
    RegisterCommand<&PlayerStorageUsage::CmdMergeStorageInventory>("CmdMergeStorageInventory");
}

Health* PlayerStorageUsage::health() const {
    return GetComponent<Health>();
}
PlayerInventory* PlayerStorageUsage::inventory() const {
    return GetComponent<PlayerInventory>();
}

// Box and bag indices arrive in separate lists because each is measured against its own slot
// count. An empty list adds no check, which is how commands that stay within the box call it. The
// bag must exist even then.
Storage* PlayerStorageUsage::Usable(GameObject* storageObject,
                                    std::initializer_list<int32_t> storageIndices,
                                    std::initializer_list<int32_t> inventoryIndices) const {
    Storage* storage = storageObject ? storageObject->GetComponent<Storage>() : nullptr;
    const PlayerInventory* bag = inventory();
    // A box whose contents could not be loaded is never saved: what went in would vanish.
    if (!storage || !storage->loaded() || !bag || !PlayerCanReach(*this, *storageObject))
        return nullptr;
    // One bad index rejects the whole request before any slot is read, so the commands can use At
    // and Put directly.
    for (int32_t index : storageIndices)
        if (!Inside(index, storage->slots.size())) return nullptr;
    for (int32_t index : inventoryIndices)
        if (!Inside(index, bag->slots.size())) return nullptr;
    return storage;
}

void PlayerStorageUsage::Touched(Storage& storage) {
    // Called at the end of each command, after the slots are written, so that only requests that
    // went through are recorded against this player's object name.
    world().Registry<StationTouches>().Record(storage.gameObject(), gameObject().name());
}

void PlayerStorageUsage::CmdSwapStorageStorage(GameObject* storageObject, int32_t fromIndex,
                                               int32_t toIndex) {
    Storage* storage = Usable(storageObject, {fromIndex, toIndex}, {});
    // A slot exchanged with itself would end up unchanged, so this skips the two writes and the
    // touch record.
    if (!storage || fromIndex == toIndex) return;
    const ItemSlot from = At(storage->slots, fromIndex);
    Put(storage->slots, fromIndex, At(storage->slots, toIndex));
    Put(storage->slots, toIndex, from);
    Touched(*storage);
}

void PlayerStorageUsage::CmdStorageSplit(GameObject* storageObject, int32_t fromIndex,
                                         int32_t toIndex) {
    Storage* storage = Usable(storageObject, {fromIndex, toIndex}, {});
    if (!storage || fromIndex == toIndex) return;
    ItemSlot from = At(storage->slots, fromIndex);
    ItemSlot to = At(storage->slots, toIndex);
    // Below 2 there is nothing to halve: amount 1 would give a half of 0. The destination must be
    // empty because it is overwritten below, not added to.
    if (from.amount < 2 || to.amount != 0) return;
    // Integer division rounds down, so the odd item stays at the source: 5 leaves 3 and moves 2,
    // while 2 leaves 1 and moves 1.
    const int32_t half = from.amount / 2;
    // At least one item is left after this, so the source is still a real stack when its item is
    // copied into the new one.
    from.DecreaseAmount(half);
    to = ItemSlot(from.item, half);
    Put(storage->slots, fromIndex, from);
    Put(storage->slots, toIndex, to);
    Touched(*storage);
}

void PlayerStorageUsage::CmdStorageMerge(GameObject* storageObject, int32_t fromIndex,
                                         int32_t toIndex) {
    Storage* storage = Usable(storageObject, {fromIndex, toIndex}, {});
    // Equal indices must stop here. The two copies would be the same stack counted twice, and the
    // second write would replace the first: 5 merged with itself could come out as 10.
    if (!storage || fromIndex == toIndex) return;
    ItemSlot from = At(storage->slots, fromIndex);
    ItemSlot to = At(storage->slots, toIndex);
    if (!CanMerge(from, to)) return;
    MergeInto(from, to, storage->definitions());
    // The source is written back too, so that what was moved leaves it and any remainder stays.
    Put(storage->slots, fromIndex, from);
    Put(storage->slots, toIndex, to);
    Touched(*storage);
}

// Used for drags in either direction, since an exchange is symmetric. Contents are not examined,
// so an empty slot on one side turns the swap into a plain move.
void PlayerStorageUsage::CmdSwapInventoryStorage(GameObject* storageObject, int32_t inventoryIndex,
                                                 int32_t storageIndex) {
    Storage* storage = Usable(storageObject, {storageIndex}, {inventoryIndex});
    if (!storage) return;
    PlayerInventory& bag = *inventory();
    // Kept as a copy because the bag slot is overwritten before the box slot is filled.
    const ItemSlot carried = At(bag.slots, inventoryIndex);
    Put(bag.slots, inventoryIndex, At(storage->slots, storageIndex));
    Put(storage->slots, storageIndex, carried);
    Touched(*storage);
}

// The bag is the source. Usable takes the box indices first, so the arguments are passed in the
// opposite order to this method's parameters.
void PlayerStorageUsage::CmdMergeInventoryStorage(GameObject* storageObject, int32_t inventoryIndex,
                                                  int32_t storageIndex) {
    Storage* storage = Usable(storageObject, {storageIndex}, {inventoryIndex});
    if (!storage) return;
    PlayerInventory& bag = *inventory();
    ItemSlot from = At(bag.slots, inventoryIndex);
    ItemSlot to = At(storage->slots, storageIndex);
    if (!CanMerge(from, to)) return;
    MergeInto(from, to, storage->definitions());
    Put(bag.slots, inventoryIndex, from);
    Put(storage->slots, storageIndex, to);
    Touched(*storage);
}

// The reverse of CmdMergeInventoryStorage, with the box index first in the parameter list as well.
// Both indices are int32, so the compiler will not notice if a caller mixes them up.
void PlayerStorageUsage::CmdMergeStorageInventory(GameObject* storageObject, int32_t storageIndex,
                                                  int32_t inventoryIndex) {
    Storage* storage = Usable(storageObject, {storageIndex}, {inventoryIndex});
    if (!storage) return;
    PlayerInventory& bag = *inventory();
    ItemSlot from = At(storage->slots, storageIndex);
    ItemSlot to = At(bag.slots, inventoryIndex);
    if (!CanMerge(from, to)) return;
    MergeInto(from, to, storage->definitions());
    Put(storage->slots, storageIndex, from);
    Put(bag.slots, inventoryIndex, to);
    Touched(*storage);
}

Storage* PlayerStorageUsage::TargetedStorage() const {
    const PlayerInteraction* interaction = GetComponent<PlayerInteraction>();
    // Null both when nothing is targeted and when the target is not a Storage.
    return interaction ? dynamic_cast<Storage*>(interaction->current()) : nullptr;
}

void PlayerStorageUsage::DragStorageToStorage(Storage& storage, int32_t from, int32_t to,
                                              bool split) {
    const auto& slots = storage.slots;
    if (!Inside(from, slots.size()) || !Inside(to, slots.size())) return;
    GameObject* box = &storage.gameObject();
    // Merging comes before splitting, so holding a split key over a stack that can merge still
    // merges. With the key held over a slot that cannot merge, the split is sent and the command
    // refuses it if that slot is occupied; it does not become a swap.
    if (CanMerge(At(slots, from), At(slots, to)))
        CallCommand<&PlayerStorageUsage::CmdStorageMerge>(box, from, to);
    else if (split)
        CallCommand<&PlayerStorageUsage::CmdStorageSplit>(box, from, to);
    else
        CallCommand<&PlayerStorageUsage::CmdSwapStorageStorage>(box, from, to);
}

void PlayerStorageUsage::DragInventoryToStorage(Storage& storage, int32_t inventoryIndex,
                                                int32_t storageIndex) {
    const PlayerInventory* bag = inventory();
    if (!bag || !Inside(inventoryIndex, bag->slots.size()) ||
        !Inside(storageIndex, storage.slots.size()))
        return;
    GameObject* box = &storage.gameObject();
    // Decided from the contents visible here. CmdMergeInventoryStorage tests CanMerge again on the
    // slots as it finds them, so an outdated choice to merge moves nothing.
    if (CanMerge(At(bag->slots, inventoryIndex), At(storage.slots, storageIndex)))
        CallCommand<&PlayerStorageUsage::CmdMergeInventoryStorage>(box, inventoryIndex,
                                                                   storageIndex);
    else
        CallCommand<&PlayerStorageUsage::CmdSwapInventoryStorage>(box, inventoryIndex,
                                                                  storageIndex);
}

void PlayerStorageUsage::DragStorageToInventory(Storage& storage, int32_t storageIndex,
                                                int32_t inventoryIndex) {
    const PlayerInventory* bag = inventory();
    if (!bag || !Inside(inventoryIndex, bag->slots.size()) ||
        !Inside(storageIndex, storage.slots.size()))
        return;
    GameObject* box = &storage.gameObject();
    // The box stack is the source here, so it comes first. The merge command takes the box index
    // first, but the shared swap command takes the bag index first, hence the changed order in the
    // else branch.
    if (CanMerge(At(storage.slots, storageIndex), At(bag->slots, inventoryIndex)))
        CallCommand<&PlayerStorageUsage::CmdMergeStorageInventory>(box, storageIndex,
                                                                   inventoryIndex);
    else
        CallCommand<&PlayerStorageUsage::CmdSwapInventoryStorage>(box, inventoryIndex,
                                                                  storageIndex);
}

void PlayerStorageUsage::OnDragAndDrop_StorageSlot_StorageSlot(std::array<int32_t, 2> slotIndices) {
    Storage* storage = TargetedStorage();
    if (!storage) return;
    const Input& input = Input::Of(world());
    // One held key is enough. If splitKeys is empty, any_of returns false and a drag never splits.
    const bool split = std::any_of(splitKeys.begin(), splitKeys.end(),
                                   [&](KeyCode key) { return input.GetKey(key); });
    DragStorageToStorage(*storage, slotIndices[0], slotIndices[1], split);
}

void PlayerStorageUsage::OnDragAndDrop_InventorySlot_StorageSlot(
    std::array<int32_t, 2> slotIndices) {
    // Element 0 is where the drag began and element 1 where it ended, so the bag index comes first
    // here and the box index first in the handler below.
    if (Storage* storage = TargetedStorage())
        DragInventoryToStorage(*storage, slotIndices[0], slotIndices[1]);
}

void PlayerStorageUsage::OnDragAndDrop_StorageSlot_InventorySlot(
    std::array<int32_t, 2> slotIndices) {
    if (Storage* storage = TargetedStorage())
        DragStorageToInventory(*storage, slotIndices[0], slotIndices[1]);
}

}  // namespace survival
