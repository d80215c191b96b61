#pragma once
// The player's quick slots with the replicated selection, kept with the character in
// character_hotbar and character_hotbar_selection.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/net/sync_var.h"
#include "game/items/item_container.h"
#include "game/persistence/character_persistence.h"

namespace survival {

class PlayerHotbar : public ItemContainer, public ICharacterPersistence {
  public:
    /// Number of hotbar slots a character has.
    int size = 10;
    /// Starting content by definition name: entry i becomes slot i with amount 1.
    std::vector<std::string> defaultItems;
    /// The melee weapon definition used while the selected slot is empty.
    std::string hands;
    /// Index of the selected slot (replicated field, dirty bit 0).
    SyncVar<int32_t> selection{*this, 0};

    template <class V>
    void Fields(V& v) {
        v("size", size);
        v("defaultItems", defaultItems);
        v("hands", hands);
    }

    int persistenceOrder() const override { return 120; }
    /// The slots, then the stored selection when it lies inside the hotbar.
    void LoadCharacter(Database& database, const CharacterRow& row) override;
    void SaveCharacterTables(Database& database, const std::string& character) override;
    void InitializeNewCharacter() override;
};

}  // namespace survival
