#pragma once
// Moving items between the player's bag and a storage box, and within the box. The client's
// drag-and-drop handlers pick the command; the server checks reach, life and every index
// again and drops what fails.
//
// Wire: every command takes the box's object (a network object reference) and two int32
// slot indices, in the order of its parameters. No replicated fields.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/input/key_code.h"
#include "engine/net/network_identity.h"
#include "game/common/network_component_non_alloc.h"

namespace survival {

class GameObject;
class Health;
class PlayerInventory;
class Storage;

class PlayerStorageUsage : public NetworkComponentNonAlloc {
  public:
    PlayerStorageUsage();

    /// Holding any of these turns a move within the box into a split.
    std::vector<KeyCode> splitKeys{KeyCode::LeftShift, KeyCode::RightShift};

    template <class V>
    void Fields(V& v) {
        v("splitKeys", splitKeys);
    }

    Health* health() const;
    PlayerInventory* inventory() const;

    // --- commands (server) ---
    void CmdSwapStorageStorage(GameObject* storageObject, int32_t fromIndex, int32_t toIndex);
    /// The source keeps amount - amount / 2, the empty destination gets amount / 2.
    void CmdStorageSplit(GameObject* storageObject, int32_t fromIndex, int32_t toIndex);
    void CmdStorageMerge(GameObject* storageObject, int32_t fromIndex, int32_t toIndex);
    void CmdSwapInventoryStorage(GameObject* storageObject, int32_t inventoryIndex,
                                 int32_t storageIndex);
    void CmdMergeInventoryStorage(GameObject* storageObject, int32_t inventoryIndex,
                                  int32_t storageIndex);
    void CmdMergeStorageInventory(GameObject* storageObject, int32_t storageIndex,
                                  int32_t inventoryIndex);

    // --- client: drag and drop onto the box the local player targets ---
    void OnDragAndDrop_StorageSlot_StorageSlot(std::array<int32_t, 2> slotIndices);
    void OnDragAndDrop_InventorySlot_StorageSlot(std::array<int32_t, 2> slotIndices);
    void OnDragAndDrop_StorageSlot_InventorySlot(std::array<int32_t, 2> slotIndices);
    /// The same with the box given (bots and tests that do not aim at it).
    void DragStorageToStorage(Storage& storage, int32_t from, int32_t to, bool split);
    void DragInventoryToStorage(Storage& storage, int32_t inventoryIndex, int32_t storageIndex);
    void DragStorageToInventory(Storage& storage, int32_t storageIndex, int32_t inventoryIndex);

  private:
    /// The box when the common checks pass (reach, life, indices), else nullptr.
    Storage* Usable(GameObject* storageObject, std::initializer_list<int32_t> storageIndices,
                    std::initializer_list<int32_t> inventoryIndices) const;
    /// The box the local player's interaction targets, or nullptr.
    Storage* TargetedStorage() const;
    void Touched(Storage& storage);
};

}  // namespace survival
