#pragma once
// The saves that keep items whole across a crash: an item moved between a player's bag and
// a box must be stored on one side, never on both or neither. So the world save writes the
// players, storages, furnaces and structures in one transaction, and a leaving player is
// saved in one transaction with the stations it touched since the last world save (and with
// the other players who touched those).

#include <vector>

namespace survival {

class Database;
class GameObject;
class World;

/// `players` with the online flag, then every storage, furnace and structure, all in one
/// transaction; logs the counts once it committed. False (rolled back, logged) on a failure.
bool SaveWorld(Database& database, World& world, const std::vector<GameObject*>& players,
               bool playersOnline);

/// The leaving player as offline together with what it must be saved with, in one transaction.
bool SaveLeavingPlayer(Database& database, World& world, GameObject& player);

}  // namespace survival
