#include "game/player/player_hotbar.h"

#include "engine/core/log.h"
#include "game/items/usable_item.h"
#include "game/persistence/container_storage.h"
#include "game/persistence/database.h"

namespace survival {

namespace {
void WarnUnusableDefault(const std::string& owner, const std::string& item, const char* why) {
    log::Warning(std::string("PlayerHotbar: default item ") + item + " for " + owner + " " + why);
}
}  // namespace

void PlayerHotbar::LoadCharacter(Database& database, const CharacterRow& row) {
    LoadCharacterContainer(database, CharacterContainer::Hotbar, row.name, size, slots,
                           definitions());
    if (const auto stored = LoadHotbarSelection(database, row.name)) {
        // A selection outside the hotbar (its size was lowered) would select nothing.
        if (*stored >= 0 && *stored < size)
            selection = *stored;
        else
            log::Warning("LoadHotbarSelection: skipped selection " + std::to_string(*stored) +
                         " for " + row.name + " because it's outside size " + std::to_string(size));
    }
}

void PlayerHotbar::SaveCharacterTables(Database& database, const std::string& character) {
    SaveCharacterContainer(database, CharacterContainer::Hotbar, character, slots, definitions());
    SaveHotbarSelection(database, character, selection.get());
}

void PlayerHotbar::InitializeNewCharacter() {
    const ItemDefinitions& items = definitions();
    ResetSlots(size);
    for (int i = 0; i < size && i < static_cast<int>(defaultItems.size()); ++i) {
        const std::string& name = defaultItems[static_cast<std::size_t>(i)];
        if (name.empty()) continue;
        const ScriptableItem* definition = items.Find(name);
        // Only usable items may sit on the hotbar.
        if (!dynamic_cast<const UsableItem*>(definition)) {
            WarnUnusableDefault(gameObject().name(), name,
                                definition ? "is not a UsableItem" : "doesn't exist");
            continue;
        }
        slots.Set(static_cast<std::size_t>(i), ItemSlot(Item(*definition), 1));
    }
}

}  // namespace survival
