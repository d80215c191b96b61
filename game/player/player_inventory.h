#pragma once
// The player's bag: a fixed number of slots with a configured starting content, kept with the
// character in character_inventory.

#include <vector>

#include "game/items/inventory.h"
#include "game/items/scriptable_item.h"
#include "game/persistence/character_persistence.h"

namespace survival {

class PlayerInventory : public Inventory, public ICharacterPersistence {
  public:
    /// Number of slots a character's bag has (used when the slots are made or loaded).
    int size = 10;
    /// Starting content: entry i goes to slot i; entries beyond size are never used.
    std::vector<ScriptableItemAndAmount> defaultItems;
    /// Radius around the player in which dropped items land, metres.
    float dropRadius = 1;
    /// Attempts to find a reachable landing point.
    int dropSolverAttempts = 3;

    template <class V>
    void Fields(V& v) {
        v("size", size);
        v("defaultItems", defaultItems);
        v("dropRadius", dropRadius);
        v("dropSolverAttempts", dropSolverAttempts);
    }

    int persistenceOrder() const override { return 100; }
    void LoadCharacter(Database& database, const CharacterRow& row) override;
    void SaveCharacterTables(Database& database, const std::string& character) override;
    /// `size` slots: new copies of the default items, the rest empty.
    void InitializeNewCharacter() override;

  protected:
    /// A default entry that names an item with amount 0 means one.
    void Awake() override;
};

}  // namespace survival
