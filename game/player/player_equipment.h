#pragma once
// The items the player wears: one slot per slotInfo entry, each accepting one category, kept
// with the character in character_equipment.

#include <string>
#include <vector>

#include "game/items/equipment.h"
#include "game/items/scriptable_item.h"
#include "game/persistence/character_persistence.h"

namespace survival {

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

class PlayerEquipment : public Equipment, public ICharacterPersistence {
  public:
    /// One entry per slot, in slot order.
    std::vector<EquipmentInfo> slotInfo{{"Head", "", {"", 0}},
                                        {"Chest", "", {"", 0}},
                                        {"Legs", "", {"", 0}},
                                        {"Feet", "", {"", 0}}};

    template <class V>
    void Fields(V& v) {
        v("slotInfo", slotInfo);
    }

    /// Lowest slot whose requiredCategory equals `category` exactly, or -1.
    int GetEquipmentTypeIndex(const std::string& category) const;
    /// Server: exchanges bag slot `inventoryIndex` with equipment slot `equipmentIndex` (the
    /// caller has checked that the bag's item fits); out-of-range indices do nothing.
    void SwapInventoryEquip(int32_t inventoryIndex, int32_t equipmentIndex);

    int persistenceOrder() const override { return 110; }
    void LoadCharacter(Database& database, const CharacterRow& row) override;
    void SaveCharacterTables(Database& database, const std::string& character) override;
    /// One slot per slotInfo entry holding its default item (or empty).
    void InitializeNewCharacter() override;
};

}  // namespace survival
