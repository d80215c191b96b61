#include "game/player/player_equipment.h"

#include "engine/core/log.h"
#include "game/items/equipment_item.h"
#include "game/persistence/container_storage.h"
#include "game/persistence/database.h"
#include "game/player/player_inventory.h"
#include "game/player/slot_moves.h"

namespace survival {

namespace {
void WarnUnusableDefault(const std::string& owner, const std::string& item, const char* why) {
    log::Warning(std::string("PlayerEquipment: default item ") + item + " for " + owner + " " +
                 why);
}
}  // namespace

int PlayerEquipment::GetEquipmentTypeIndex(const std::string& category) const {
    for (std::size_t i = 0; i < slotInfo.size(); ++i)
        if (slotInfo[i].requiredCategory == category) return static_cast<int>(i);
    return -1;
}

void PlayerEquipment::SwapInventoryEquip(int32_t inventoryIndex, int32_t equipmentIndex) {
    if (!RequireServer("PlayerEquipment.SwapInventoryEquip")) return;
    PlayerInventory* bag = GetComponent<PlayerInventory>();
    if (!bag || !slot_moves::InRange(*bag, inventoryIndex) ||
        !slot_moves::InRange(*this, equipmentIndex))
        return;
    const auto bagIndex = static_cast<std::size_t>(inventoryIndex);
    const auto wornIndex = static_cast<std::size_t>(equipmentIndex);
    const ItemSlot fromBag = bag->slots[bagIndex];
    bag->slots.Set(bagIndex, slots[wornIndex]);
    slots.Set(wornIndex, fromBag);
}

void PlayerEquipment::LoadCharacter(Database& database, const CharacterRow& row) {
    LoadCharacterContainer(database, CharacterContainer::Equipment, row.name,
                           static_cast<int>(slotInfo.size()), slots, definitions());
}

void PlayerEquipment::SaveCharacterTables(Database& database, const std::string& character) {
    SaveCharacterContainer(database, CharacterContainer::Equipment, character, slots,
                           definitions());
}

void PlayerEquipment::InitializeNewCharacter() {
    const ItemDefinitions& items = definitions();
    ResetSlots(static_cast<int>(slotInfo.size()));
    for (std::size_t i = 0; i < slotInfo.size(); ++i) {
        const ScriptableItemAndAmount& entry = slotInfo[i].defaultItem;
        if (entry.item.empty()) continue;
        const ScriptableItem* definition = entry.Find(items);
        // Only equipment may be worn: the bonus sums rely on it.
        if (!dynamic_cast<const EquipmentItem*>(definition)) {
            WarnUnusableDefault(gameObject().name(), entry.item,
                                definition ? "is not an EquipmentItem" : "doesn't exist");
            continue;
        }
        slots.Set(i, ItemSlot(Item(*definition), entry.amount > 0 ? entry.amount : 1));
    }
}

}  // namespace survival
