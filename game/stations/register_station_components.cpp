/*
 * Ties the station components and the player components that use them to the string names the
 * registry knows them by. It holds no state: one call fills the registry it is given, which has to
 * happen before anything looks these names up there.
 */
#include "game/stations/register_station_components.h"

#include "game/stations/door.h"
#include "game/stations/furnace.h"
#include "game/stations/player_crafting.h"
#include "game/stations/player_furnace_usage.h"
#include "game/stations/player_storage_usage.h"
#include "game/stations/player_construction.h"
#include "game/stations/storage.h"
#include "game/stations/structure.h"

namespace survival {

void RegisterStationComponents(ComponentRegistry& registry) {
    registry.Register<Storage>("Storage");
    registry.Register<Furnace>("Furnace");
    registry.Register<Structure>("Structure");
    registry.Register<PlayerCrafting>("PlayerCrafting");
    registry.Register<PlayerFurnaceUsage>("PlayerFurnaceUsage");
    registry.Register<PlayerStorageUsage>("PlayerStorageUsage");
    registry.Register<PlayerConstruction>("PlayerConstruction");
    registry.Register<Door>("Door");
}

}  // namespace survival
