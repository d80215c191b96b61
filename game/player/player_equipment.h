#pragma once
// The items the player wears: one slot per slotInfo entry, each accepting one category, kept
// with the character in character_equipment. Worn items are shown at their slot's location and
// the selected hotbar item in the weapon mount (the hand), on the server as well, so that a
// shot finds the muzzle of the held model.
//
// Commands: CmdSwapInventoryEquip(inventoryIndex, equipmentIndex),
// CmdMergeInventoryEquip(inventoryIndex, equipmentIndex),
// CmdMergeEquipInventory(equipmentIndex, inventoryIndex), CmdDropItem(index), all int32.

#include <random>
#include <span>
#include <string>
#include <vector>

#include "game/items/equipment.h"
#include "game/items/scriptable_item.h"
#include "game/persistence/character_persistence.h"

namespace survival {

class PlayerHotbar;

/// One equipment slot. In content: { "requiredCategory": "Head", "location": "HeadMount",
/// "defaultItem": { "item": "LeatherCap", "amount": 1 } }.
struct EquipmentInfo {
    /// An item fits when its category begins with this; empty accepts nothing.
    std::string requiredCategory;
    /// Name of the child object the worn model is attached to (empty for none).
    std::string location;
    /// What the slot holds for a new character and after a respawn; no item means empty.
    ScriptableItemAndAmount defaultItem{"", 0};

    template <class V>
    void Fields(V& v) {
        v("requiredCategory", requiredCategory);
        v("location", location);
        v("defaultItem", defaultItem);
    }
};

template <>
struct FieldCodec<EquipmentInfo> : RecordFieldCodec<EquipmentInfo> {};

class Entity;
class Transform;

class PlayerEquipment : public Equipment, public ICharacterPersistence {
  public:
    PlayerEquipment();

    /// One entry per slot, in slot order.
    std::vector<EquipmentInfo> slotInfo{{"Head", "", {"", 0}},
                                        {"Chest", "", {"", 0}},
                                        {"Legs", "", {"", 0}},
                                        {"Feet", "", {"", 0}}};

    /// Path of the hand child that holds the selected hotbar item's model; it must have no
    /// children of its own.
    std::string weaponMount;

    template <class V>
    void Fields(V& v) {
        v("slotInfo", slotInfo);
        v("weaponMount", weaponMount);
    }

    /// Lowest slot whose requiredCategory equals `category` exactly, or -1.
    int GetEquipmentTypeIndex(const std::string& category) const;
    Transform* weaponMountTransform() const;
    /// Randomness of the client-side weapon feedback (recoil).
    std::mt19937& feedbackRandom() { return random_; }

    // --- commands (owning client -> server) ---
    void CmdSwapInventoryEquip(int32_t inventoryIndex, int32_t equipmentIndex);
    void CmdMergeInventoryEquip(int32_t inventoryIndex, int32_t equipmentIndex);
    void CmdMergeEquipInventory(int32_t equipmentIndex, int32_t inventoryIndex);
    void CmdDropItem(int32_t index);

    // --- server ---
    /// Exchanges bag slot `inventoryIndex` with equipment slot `equipmentIndex` when the player
    /// lives, both indices are in range and the bag's item (if any) fits the slot.
    void SwapInventoryEquip(int32_t inventoryIndex, int32_t equipmentIndex);
    void DropItemAndClearSlot(int32_t index);
    /// Everything worn falls into the world, lowest slot first.
    void OnDeath();
    /// Each slot gets a fresh copy of its default item (or nothing).
    void OnRespawn();
    /// Every hit wears every worn item by the full damage.
    void OnReceivedDamage(Entity* attacker, int32_t damage);

    // --- model display (any peer) ---
    /// Rebuilds the worn model of slot `index` at its location.
    void RefreshLocation(int32_t index);
    /// Shows `slot`'s model at `location`, or nothing for an empty slot.
    void RefreshLocation(Transform& location, const ItemSlot& slot);

    // Drag and drop from the item windows: slotIndices[0] dragged onto slotIndices[1].
    void OnDragAndDrop_InventorySlot_EquipmentSlot(std::span<const int32_t> slotIndices);
    void OnDragAndDrop_EquipmentSlot_InventorySlot(std::span<const int32_t> slotIndices);
    void OnDragAndClear_EquipmentSlot(int32_t slotIndex);

    int persistenceOrder() const override { return 110; }
    void LoadCharacter(Database& database, const CharacterRow& row) override;
    void SaveCharacterTables(Database& database, const std::string& character) override;
    /// One slot per slotInfo entry holding its default item (or empty).
    void InitializeNewCharacter() override;

  protected:
    void Awake() override;
    void OnStartServer() override;
    void OnStartClient() override;
    /// Keeps the hand showing the selected hotbar item.
    void Update() override;

  private:
    /// Slot i as its default item says (an all-zero slot without one).
    ItemSlot DefaultSlot(std::size_t i) const;
    /// Whether `mount` still shows what the hand was last given for `key` (an item's hash, or
    /// -1 for an empty hand).
    bool HandShows(const Transform& mount, int64_t key) const;

    std::mt19937 random_{std::random_device{}()};
    // Found on first use: every frame looks at them.
    Ref<GameObject> mount_;
    Ref<PlayerHotbar> hotbar_;
    // What the hand was last given, so that an unchanged selection costs no lookups.
    int64_t handKey_ = -1;
    Ref<GameObject> handMount_;
    Ref<GameObject> handModel_;
    bool handHasModel_ = false;
    /// What the hand's model depends on, as of the last frame it was looked at: while objects
    /// came and went nowhere and the selected slot is as it was, the model is as it was.
    struct HandInputs {
        uint64_t objects = ~uint64_t{0};  // the world's component version
        uint64_t slots = 0;
        int32_t selection = 0;
        bool operator==(const HandInputs&) const = default;
    };
    HandInputs handInputs_;
};

}  // namespace survival
