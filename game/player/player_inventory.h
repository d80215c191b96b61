#pragma once
// The player's bag: a fixed number of slots with a configured starting content, the commands
// with which the owning client rearranges, uses and drops items, and the server's reactions to
// damage (wear), death (everything dropped) and respawn (the starting content again). Kept with
// the character in character_inventory.
//
// Wire layout: the slot list (collection 0) only. Commands, all int32 on the reliable
// channel: CmdSwapInventoryInventory(from, to), CmdInventorySplit(from, to),
// CmdInventoryMerge(from, to), CmdUseItem(index), CmdDropItem(index). Observer call
// RpcUsedItem(item), the 12-byte item encoding.

#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "engine/input/key_code.h"
#include "game/items/inventory.h"
#include "game/items/scriptable_item.h"
#include "game/persistence/character_persistence.h"

namespace survival {

class Entity;
class Player;

class PlayerInventory : public Inventory, public ICharacterPersistence {
  public:
    PlayerInventory();

    /// Number of slots a character's bag has (used when the slots are made or loaded).
    int size = 10;
    /// Starting content: entry i goes to slot i; entries beyond size are never used.
    std::vector<ScriptableItemAndAmount> defaultItems;
    /// Holding any of them while dragging one slot onto another splits instead of swapping.
    std::vector<KeyCode> splitKeys{KeyCode::LeftShift, KeyCode::RightShift};
    /// Radius around the player in which dropped items land, metres.
    float dropRadius = 1;
    /// Attempts to find a reachable landing point.
    int dropSolverAttempts = 3;

    template <class V>
    void Fields(V& v) {
        v("size", size);
        v("defaultItems", defaultItems);
        v("splitKeys", splitKeys);
        v("dropRadius", dropRadius);
        v("dropSolverAttempts", dropSolverAttempts);
    }

    Player* player() const;

    // --- commands (owning client -> server) ---
    void CmdSwapInventoryInventory(int32_t fromIndex, int32_t toIndex);
    /// Moves half of a stack of at least 2 into an empty slot; the source keeps the larger half.
    void CmdInventorySplit(int32_t fromIndex, int32_t toIndex);
    /// Pours one stack into another of an equal item; what does not fit stays.
    void CmdInventoryMerge(int32_t fromIndex, int32_t toIndex);
    /// Uses an unbroken usable item when its kind answers Usable.
    void CmdUseItem(int32_t index);
    void CmdDropItem(int32_t index);
    /// Observer call: the server used `item` from this bag (feedback only).
    void RpcUsedItem(Item item);

    // --- server ---
    /// Spawns `amount` of `item` (its ammunition and durability kept) in its definition's drop
    /// template at a reachable point within dropRadius. False, logged, when the definition or
    /// its drop template is missing; nothing is spawned then.
    bool DropItem(const Item& item, int32_t amount);
    void DropItemAndClearSlot(int32_t index);
    /// Drops slot `index` of `container` (this bag or another of the player's containers) and
    /// empties it; the slot keeps its items when the drop fails.
    void DropSlotOf(ItemContainer& container, int32_t index);
    /// Drops every occupied slot of `container`, lowest first; a failing slot does not stop
    /// the others.
    void DropAllOf(ItemContainer& container);
    /// Everything in the bag lands around the body.
    void OnDeath();
    /// The bag holds the starting content again, the rest of it empty.
    void OnRespawn();
    /// Every hit wears every item in the bag by the full damage.
    void OnReceivedDamage(Entity* attacker, int32_t damage);

    // --- owning client: the inventory window's drag and drop ---
    /// slotIndices[0] dragged onto slotIndices[1]: merge, split (a split key held), or swap.
    void OnDragAndDrop_InventorySlot_InventorySlot(std::span<const int32_t> slotIndices);
    /// A slot dragged out of every window is dropped.
    void OnDragAndClear_InventorySlot(int32_t slotIndex);
    /// Whether a split key is held now.
    bool SplitKeyHeld() const;

    int persistenceOrder() const override { return 100; }
    void LoadCharacter(Database& database, const CharacterRow& row) override;
    void SaveCharacterTables(Database& database, const std::string& character) override;
    /// `size` slots: new copies of the default items, the rest empty.
    void InitializeNewCharacter() override;

  protected:
    /// A default entry that names an item with amount 0 means one.
    void Awake() override;
    void OnStartServer() override;

  private:
    /// The default entries as slots; entries naming no known definition are empty (warned).
    void FillDefaults();

    std::mt19937 random_{std::random_device{}()};
};

}  // namespace survival
