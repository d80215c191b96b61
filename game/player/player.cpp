#include "game/player/player.h"

#include <algorithm>

#include "engine/core/component_registry.h"
#include "game/player/player_equipment.h"
#include "game/player/player_hotbar.h"
#include "game/player/player_inventory.h"
#include "game/survival/combat.h"

namespace survival {

double Player::remainingLogoutTime(double networkTime, float combatLogoutDelay) const {
    const Combat* fights = combat();
    if (!fights) return 0;
    return std::max(0.0, fights->lastCombatTime.get() + combatLogoutDelay - networkTime);
}

void Player::OnStartServer() {
    world().Registry<OnlinePlayers>().players[gameObject().name()] = this;
}

void Player::OnDestroy() {
    auto& online = world().Registry<OnlinePlayers>().players;
    auto it = online.find(gameObject().name());
    if (it != online.end() && it->second.Get() == this) online.erase(it);
}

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

void RegisterPlayerComponents(ComponentRegistry& registry) {
    registry.Register<Player>("Player");
    registry.Register<PlayerInventory>("PlayerInventory");
    registry.Register<PlayerEquipment>("PlayerEquipment");
    registry.Register<PlayerHotbar>("PlayerHotbar");
}

}  // namespace survival
