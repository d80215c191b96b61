/*
 * Writes players and stations to the database in all-or-nothing transactions. The world save
 * covers the given players and the storages, furnaces and structures; the leaving save covers one
 * player plus the group that StationTouches ties to it. That registry links the two: a committed
 * world save clears it, and a committed leaving save forgets just that group's stations. Both
 * return false on failure and then leave the registry as it was.
 */
#include "game/session/world_save.h"

#include <stdexcept>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/persistence/database.h"
#include "game/player/player.h"
#include "game/stations/station_persistence.h"
#include "game/stations/station_touches.h"

namespace survival {

namespace {

// Counts the entries that test true, so empty references don't inflate the logged totals. The
// requires check picks at compile time between map-like registries, where the value is tested, and
// plain sequences, where the entry itself is.
template <class Registry>
std::size_t Live(const Registry& refs) {
    std::size_t count = 0;
    for (const auto& entry : refs)
        if constexpr (requires { entry.second; }) {
            if (entry.second) ++count;
        } else if (entry) {
            ++count;
        }
    return count;
}

/// A part that failed throws, so the one transaction around the save rolls everything back.
void Require(bool saved, const char* what) {
    if (!saved) throw std::runtime_error(std::string(what) + " failed");
}

}  // namespace

bool SaveWorld(Database& database, World& world, const std::vector<GameObject*>& players,
               bool playersOnline) {
    const bool saved = database.InTransaction(
        [&] {
            if (!players.empty())
                Require(database.CharacterSaveMany(players, playersOnline), "CharacterSaveMany");
            Require(SaveStorages(database, world), "SaveStorages");
            Require(SaveFurnaces(database, world), "SaveFurnaces");
            Require(SaveStructures(database, world), "SaveStructures");
        },
        "SaveWorld");
    // Returning here keeps the touches after a rollback, so a later leaving save still finds its
    // full group.
    if (!saved) return false;
    world.Registry<StationTouches>().Clear();
    if (!players.empty()) log::Info("saved " + std::to_string(players.size()) + " player(s)");
    if (const std::size_t n = Live(world.Registry<StorageRegistry>().storages))
        log::Info("saved " + std::to_string(n) + " storage(s)");
    if (const std::size_t n = Live(world.Registry<FurnaceRegistry>().furnaces))
        log::Info("saved " + std::to_string(n) + " furnace(s)");
    if (const std::size_t n = Live(world.Registry<StructureRegistry>().structures))
        log::Info("saved " + std::to_string(n) + " structure(s)");
    return true;
}

bool SaveLeavingPlayer(Database& database, World& world, GameObject& player) {
    auto& touches = world.Registry<StationTouches>();
    const StationTouches::Group group = touches.GroupOf(player.name());
    const bool saved = database.InTransaction(
        [&] {
            database.CharacterSave(player, false, false);
            // The leaver is skipped here because this loop stores players as online, which would
            // overwrite the offline save just made. Players who can't be found in the world are
            // passed over.
            for (const std::string& name : group.players)
                if (name != player.name())
                    if (Player* other = Player::Find(world, name))
                        database.CharacterSave(other->gameObject(), true, false);
            for (const Ref<GameObject>& ref : group.stations) {
                GameObject* station = ref.Get();
                if (!station) continue;
                if (Storage* storage = station->GetComponent<Storage>();
                    storage && storage->loaded())
                    Require(SaveStorage(database, *storage, false), "SaveStorage");
                if (Furnace* furnace = station->GetComponent<Furnace>();
                    furnace && furnace->loaded())
                    Require(SaveFurnace(database, *furnace, false), "SaveFurnace");
            }
        },
        "CharacterSave");
    if (saved) touches.Forget(group.stations);
    return saved;
}

}  // namespace survival
