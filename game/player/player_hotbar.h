#pragma once
// The player's quick slots: one is selected, shown in the hand, adds its damage to combat and is
// used with the primary button; an empty selected slot means the bare hands. Use is predicted on
// the owning client (cooldown and feedback at once) and decided on the server, which then tells
// every other client. Kept with the character in character_hotbar and
// character_hotbar_selection.
//
// Every occupied slot holds a UsableItem: IsAllowedOnHotbar guards every way in.
//
// Wire layout: dirty bit 0 `selection` (int32); the slot list is collection 0. Commands:
// CmdSelect(index), CmdUseItem(index, lookAt), CmdDropItem(index), CmdSwapHotbarHotbar,
// CmdHotbarSplit, CmdHotbarMerge (from, to), CmdSwapInventoryHotbar and
// CmdMergeInventoryHotbar (inventoryIndex, hotbarIndex), CmdMergeHotbarInventory (hotbarIndex,
// inventoryIndex). Observer call RpcUsedItem(itemNameHash, lookAt).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/input/key_code.h"
#include "engine/math/vector.h"
#include "engine/net/sync_var.h"
#include "game/items/item_container.h"
#include "game/items/scriptable_item.h"
#include "game/persistence/character_persistence.h"
#include "game/survival/bonus_interfaces.h"

namespace survival {

class Entity;
class Player;
class PlayerInventory;
class UsableItem;

/// A place on the body for the model of an unselected hotbar item. In content:
/// { "requiredCategory": "Sword", "location": "Back" }.
struct HotbarModelLocation {
    /// An item whose category begins with this may be shown here; empty takes any.
    std::string requiredCategory;
    /// Path of the child object of the player that the model is attached to.
    std::string location;

    template <class V>
    void Fields(V& v) {
        v("requiredCategory", requiredCategory);
        v("location", location);
    }
};

template <>
struct FieldCodec<HotbarModelLocation> : RecordFieldCodec<HotbarModelLocation> {};

class PlayerHotbar : public ItemContainer, public ICharacterPersistence, public ICombatBonus {
  public:
    PlayerHotbar();

    /// Number of hotbar slots a character has.
    int size = 10;
    /// Starting content by definition name: entry i becomes slot i with amount 1.
    std::vector<std::string> defaultItems;
    /// The melee weapon definition used while the selected slot is empty.
    std::string hands;
    /// Key i selects slot i (or uses it, for a useDirectly item).
    std::vector<KeyCode> keys{KeyCode::Alpha1, KeyCode::Alpha2, KeyCode::Alpha3, KeyCode::Alpha4,
                              KeyCode::Alpha5, KeyCode::Alpha6, KeyCode::Alpha7, KeyCode::Alpha8,
                              KeyCode::Alpha9, KeyCode::Alpha0};
    /// Body locations for the models of unselected hotbar items, in the order they are taken.
    std::vector<HotbarModelLocation> modelLocations;
    /// Index of the selected slot (replicated field, dirty bit 0).
    SyncVar<int32_t> selection{*this, 0};

    template <class V>
    void Fields(V& v) {
        v("size", size);
        v("defaultItems", defaultItems);
        v("hands", hands);
        v("keys", keys);
        v("modelLocations", modelLocations);
    }

    Player* player() const;
    PlayerInventory* inventory() const;

    // --- queries (any peer) ---
    /// `hands` for an empty or out-of-range slot, else the slot's definition; nullptr when
    /// neither is a known usable definition.
    const UsableItem* GetUsableItemOrHands(int32_t index) const;
    const UsableItem* GetCurrentUsableItemOrHands() const;
    /// True for an empty slot, else whether the item is unbroken.
    bool IsHandsOrItemWithValidDurability(int32_t slotIndex) const;
    bool IsAllowedOnHotbar(const Item& item) const;
    bool IsAllowedOnHotbar(const ItemSlot& slot) const;

    /// The selected weapon's damage; 0 for the hands and anything else.
    int32_t GetDamageBonus() const override;
    int32_t GetDefenseBonus() const override { return 0; }

    // --- commands (owning client -> server) ---
    /// Selects a slot (ignored out of range).
    void CmdSelect(int32_t index);
    /// Uses the selected slot (or the hands), or any slot holding a useDirectly item.
    void CmdUseItem(int32_t index, Vec3 lookAt);
    void CmdDropItem(int32_t index);
    void CmdSwapHotbarHotbar(int32_t fromIndex, int32_t toIndex);
    void CmdHotbarSplit(int32_t fromIndex, int32_t toIndex);
    void CmdHotbarMerge(int32_t fromIndex, int32_t toIndex);
    /// Exchanges a bag and a hotbar slot; only usable items may come onto the hotbar.
    void CmdSwapInventoryHotbar(int32_t inventoryIndex, int32_t hotbarIndex);
    void CmdMergeInventoryHotbar(int32_t inventoryIndex, int32_t hotbarIndex);
    void CmdMergeHotbarInventory(int32_t hotbarIndex, int32_t inventoryIndex);
    /// Observer call: feedback of a use everywhere but on the predicting owner.
    void RpcUsedItem(int32_t itemNameHash, Vec3 lookAt);

    // --- owning client ---
    /// Asks the item, sends the use and predicts its feedback and cooldown; the primary
    /// button's path. False when nothing was sent.
    bool TryUseItem(const UsableItem& itemData, bool buttonWentDown);
    /// What hotbar key i does: select the slot, or use a useDirectly item at once.
    void PressKey(int32_t index);
    /// The feedback of a use: the predicted cooldown (non-host owner), the item's hook and the
    /// weapons' animation trigger.
    void OnUsedItem(const UsableItem& itemData, Vec3 lookAt);

    // Drag and drop from the item windows: slotIndices[0] dragged onto slotIndices[1].
    void OnDragAndDrop_HotbarSlot_HotbarSlot(std::span<const int32_t> slotIndices);
    void OnDragAndDrop_InventorySlot_HotbarSlot(std::span<const int32_t> slotIndices);
    void OnDragAndDrop_HotbarSlot_InventorySlot(std::span<const int32_t> slotIndices);
    void OnDragAndClear_HotbarSlot(int32_t slotIndex);

    /// Clients: shows each occupied slot's model at the first free location its category
    /// fits, hidden for the selected slot (that one is in the hand); clears the locations left.
    void RefreshLocations();

    // --- server ---
    void DropItemAndClearSlot(int32_t index);
    /// The hotbar empties into the world; it has no respawn reset.
    void OnDeath();
    /// Every hit wears every hotbar item by the full damage.
    void OnReceivedDamage(Entity* attacker, int32_t damage);

    int persistenceOrder() const override { return 120; }
    /// The slots, then the stored selection when it lies inside the hotbar.
    void LoadCharacter(Database& database, const CharacterRow& row) override;
    void SaveCharacterTables(Database& database, const std::string& character) override;
    void InitializeNewCharacter() override;

  protected:
    void OnStartServer() override;
    void OnStartClient() override;
    void Update() override;

  private:
    /// The aim point of the look, or a point ahead of the body without one.
    Vec3 LookAt() const;
    /// Whether the primary button may use the selected item this frame.
    bool PrimaryUseAllowed() const;
    /// A reload runs: the selection and the hotbar keys are blocked.
    bool Reloading() const;
};

}  // namespace survival
