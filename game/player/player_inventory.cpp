#include "game/player/player_inventory.h"

#include "engine/core/log.h"
#include "game/persistence/container_storage.h"
#include "game/persistence/database.h"

namespace survival {

namespace {
void WarnUnusableDefault(const std::string& owner, const std::string& item, const char* why) {
    log::Warning(std::string("PlayerInventory: default item ") + item + " for " + owner + " " +
                 why);
}
}  // namespace

void PlayerInventory::Awake() {
    for (auto& entry : defaultItems)
        if (!entry.item.empty() && entry.amount == 0) entry.amount = 1;
}

void PlayerInventory::LoadCharacter(Database& database, const CharacterRow& row) {
    LoadCharacterContainer(database, CharacterContainer::Inventory, row.name, size, slots,
                           definitions());
}

void PlayerInventory::SaveCharacterTables(Database& database, const std::string& character) {
    SaveCharacterContainer(database, CharacterContainer::Inventory, character, slots,
                           definitions());
}

void PlayerInventory::InitializeNewCharacter() {
    const ItemDefinitions& items = definitions();
    ResetSlots(size);
    for (int i = 0; i < size && i < static_cast<int>(defaultItems.size()); ++i) {
        const ScriptableItemAndAmount& entry = defaultItems[static_cast<std::size_t>(i)];
        if (entry.item.empty()) continue;
        const ScriptableItem* definition = entry.Find(items);
        if (!definition) {
            WarnUnusableDefault(gameObject().name(), entry.item, "doesn't exist");
            continue;
        }
        slots.Set(static_cast<std::size_t>(i), ItemSlot(Item(*definition), entry.amount));
    }
}

}  // namespace survival
