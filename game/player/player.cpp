#include "game/player/player.h"

#include "engine/core/component_registry.h"

namespace survival {

void Player::LoadCharacter(Database&, const CharacterRow& row) {
    gameObject().SetName(row.name);
    account = row.account;
    className = row.classname;
    transform().SetPosition({row.x, row.y, row.z});
    transform().SetRotation(math::Euler(0, row.yrotation, 0));
}

void Player::FillCharacterRow(CharacterRow& row) const {
    row.name = gameObject().name();
    row.account = account;
    row.classname = className;
    const Vec3 position = transform().position();
    row.x = position.x;
    row.y = position.y;
    row.z = position.z;
    row.yrotation = transform().eulerAngles().y;
}

void CharacterStats::LoadCharacter(Database&, const CharacterRow& row) {
    health = row.health;
    hydration = row.hydration;
    nutrition = row.nutrition;
    temperature = row.temperature;
    endurance = row.endurance;
}

void CharacterStats::FillCharacterRow(CharacterRow& row) const {
    row.health = health;
    row.hydration = hydration;
    row.nutrition = nutrition;
    row.temperature = temperature;
    row.endurance = endurance;
}

void CharacterStats::InitializeNewCharacter() {
    health = maxHealth;
    hydration = maxHydration;
    nutrition = maxNutrition;
    temperature = maxTemperature;
    endurance = maxEndurance;
}

void RegisterPlayerComponents(ComponentRegistry& registry) {
    registry.Register<Player>("Player");
    registry.Register<CharacterStats>("CharacterStats");
}

}  // namespace survival
