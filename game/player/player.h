#pragma once
// The player object's central component: who the character is (name, account, class) and
// where it stands. The other player components keep their own state with the character.

#include <limits>
#include <map>
#include <string>

#include "engine/core/component_registry.h"
#include "engine/core/world.h"
#include "game/persistence/character_persistence.h"
#include "game/survival/entity.h"

namespace survival {

class Player;

/// The world's players that are in the game, by character name (server side).
struct OnlinePlayers {
    std::map<std::string, Ref<Player>> players;
};

class Player : public Entity, public ICharacterPersistence {
  public:
    /// Owning account name.
    std::string account;
    /// Object name of the class template the character was made from.
    std::string className;
    /// Seconds until `combatLogoutDelay` have passed since the last combat, never below 0.
    double remainingLogoutTime(double networkTime, float combatLogoutDelay) const;

    int persistenceOrder() const override { return 0; }
    void LoadCharacter(Database& database, const CharacterRow& row) override;
    void FillCharacterRow(CharacterRow& row) const override;

    void OnStartServer() override;

  protected:
    void OnDestroy() override;
};

void RegisterPlayerComponents(ComponentRegistry& registry);

}  // namespace survival
