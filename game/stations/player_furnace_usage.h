#pragma once
// Filling and emptying a furnace from the player's bag. The client's drag-and-drop handlers
// pick the command; the server checks reach, life and the bag index again and drops what
// fails. Changing the ingredient or the fuel stops the bake first (even when the change is
// then refused), so a bake never finishes on slots other than the ones it started with.
//
// Wire: every command takes the furnace's object (a network object reference), then the bag
// index as int32. No replicated fields.

#include <array>
#include <cstdint>

#include "engine/net/network_identity.h"
#include "engine/net/sync_var.h"
#include "game/common/network_component_non_alloc.h"
#include "game/items/item_slot.h"

namespace survival {

class Furnace;
class GameObject;
class Health;
class PlayerInventory;

/// The furnace slot a bag stack is dragged to or from.
enum class FurnaceSlot { Ingredient, Fuel, Result };

class PlayerFurnaceUsage : public NetworkComponentNonAlloc {
  public:
    PlayerFurnaceUsage();

    Health* health() const;
    PlayerInventory* inventory() const;

    // --- commands (server) ---
    void CmdSwapInventoryFurnaceIngredient(GameObject* furnaceObject, int32_t inventoryIndex);
    void CmdSwapInventoryFurnaceFuel(GameObject* furnaceObject, int32_t inventoryIndex);
    /// Into an empty bag slot: the whole result stack.
    void CmdMoveFurnaceResultInventory(GameObject* furnaceObject, int32_t inventoryIndex);
    void CmdMergeInventoryFurnaceIngredient(GameObject* furnaceObject, int32_t inventoryIndex);
    void CmdMergeInventoryFurnaceFuel(GameObject* furnaceObject, int32_t inventoryIndex);
    void CmdMergeFurnaceIngredientInventory(GameObject* furnaceObject, int32_t inventoryIndex);
    void CmdMergeFurnaceFuelInventory(GameObject* furnaceObject, int32_t inventoryIndex);
    void CmdMergeFurnaceResultInventory(GameObject* furnaceObject, int32_t inventoryIndex);

    // --- client: drag and drop onto the furnace the local player targets ---
    void OnDragAndDrop_InventorySlot_FurnaceIngredientSlot(std::array<int32_t, 2> slotIndices);
    void OnDragAndDrop_FurnaceIngredientSlot_InventorySlot(std::array<int32_t, 2> slotIndices);
    void OnDragAndDrop_InventorySlot_FurnaceFuelSlot(std::array<int32_t, 2> slotIndices);
    void OnDragAndDrop_FurnaceFuelSlot_InventorySlot(std::array<int32_t, 2> slotIndices);
    void OnDragAndDrop_FurnaceResultSlot_InventorySlot(std::array<int32_t, 2> slotIndices);
    /// The same with the furnace given (bots and tests that do not aim at it): a bag stack
    /// onto the ingredient or fuel slot, or a furnace slot onto a bag slot.
    void DragInventoryToFurnace(Furnace& furnace, int32_t inventoryIndex, FurnaceSlot slot);
    void DragFurnaceToInventory(Furnace& furnace, FurnaceSlot slot, int32_t inventoryIndex);

  private:
    /// The furnace when the common checks pass (reach, life, bag index), else nullptr.
    Furnace* Usable(GameObject* furnaceObject, int32_t inventoryIndex) const;
    /// The common checks, then the bake is stopped; the furnace or nullptr.
    Furnace* UsableAndStopped(GameObject* furnaceObject, int32_t inventoryIndex) const;
    /// Exchanges the bag slot and the furnace slot, whatever they hold.
    void Swap(Furnace& furnace, SyncVar<ItemSlot>& slot, int32_t inventoryIndex);
    /// Merges from the bag slot into the furnace slot (or back), equal items only.
    void Merge(Furnace& furnace, SyncVar<ItemSlot>& slot, int32_t inventoryIndex, bool intoFurnace);
    Furnace* TargetedFurnace() const;
    void Touched(Furnace& furnace);
};

}  // namespace survival
