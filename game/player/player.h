#pragma once
// The player object's central component: who the character is (name, account, class) and
// where it stands. The other player components keep their own state with the character.

#include <string>

#include "engine/core/component_registry.h"
#include "engine/core/world.h"
#include "game/persistence/character_persistence.h"

namespace survival {

class Player : public Component, public ICharacterPersistence {
  public:
    /// Owning account name.
    std::string account;
    /// Object name of the class template the character was made from.
    std::string className;

    int persistenceOrder() const override { return 0; }
    void LoadCharacter(Database& database, const CharacterRow& row) override;
    void FillCharacterRow(CharacterRow& row) const override;
};

/// The five survival values of a character as stored with it, until each energy keeps its own.
class CharacterStats : public Component, public ICharacterPersistence {
  public:
    int health = 100, hydration = 100, nutrition = 100, temperature = 3700, endurance = 100;
    int maxHealth = 100, maxHydration = 100, maxNutrition = 100, maxTemperature = 3700,
        maxEndurance = 100;

    template <class V>
    void Fields(V& v) {
        v("maxHealth", maxHealth);
        v("maxHydration", maxHydration);
        v("maxNutrition", maxNutrition);
        v("maxTemperature", maxTemperature);
        v("maxEndurance", maxEndurance);
    }

    int persistenceOrder() const override { return 200; }
    void LoadCharacter(Database& database, const CharacterRow& row) override;
    void FillCharacterRow(CharacterRow& row) const override;
    void InitializeNewCharacter() override;
};

void RegisterPlayerComponents(ComponentRegistry& registry);

}  // namespace survival
