#pragma once
// Implemented by every component of a player object that keeps state with the character:
// each part loads and saves its own columns and tables, so the database knows no component.

#include <string>
#include <vector>

#include "game/persistence/rows.h"

namespace survival {

class Database;
class GameObject;

class ICharacterPersistence {
  public:
    virtual ~ICharacterPersistence() = default;
    /// Lower runs first, in loading and in saving (the record 0, containers 100-130, energies 200).
    virtual int persistenceOrder() const { return 0; }
    /// Takes this part's state from the stored row (and from its own tables through `database`).
    virtual void LoadCharacter(Database& database, const CharacterRow& row) = 0;
    /// Writes this part's columns into `row` before the row is stored.
    virtual void FillCharacterRow(CharacterRow& /*row*/) const {}
    /// After the row is stored (inside the save's transaction): writes this part's own tables.
    virtual void SaveCharacterTables(Database& /*database*/, const std::string& /*character*/) {}
    /// A character being created: the creation defaults (full energies, default items).
    virtual void InitializeNewCharacter() {}
};

/// Every persistent part of a player object, in `persistenceOrder` (stable for equal orders).
std::vector<ICharacterPersistence*> CharacterParts(GameObject& player);

/// Gives a new character its creation defaults. The energies come after the containers, so
/// that the maxima they fill to include what the default equipment adds.
void InitializeNewCharacter(GameObject& player);

}  // namespace survival
