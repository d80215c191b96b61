#include "game/stations/furnace.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/persistence/database.h"
#include "game/stations/station_persistence.h"

namespace survival {

void Furnace::OnStartServer() {
    auto& furnaces = world().Registry<FurnaceRegistry>().furnaces;
    const std::string& key = name();
    if (auto it = furnaces.find(key); it != furnaces.end() && it->second) {
        log::Warning("A Furnace with name " + key +
                     " already exists. Use a different name for each Furnace, otherwise it "
                     "won't be saved to the Database.");
        return;
    }
    furnaces[key] = this;
    if (Database* database = Database::singleton(world()))
        (void)LoadFurnace(*database, *this);
    else
        loaded_ = true;
}

void Furnace::OnDestroy() {
    auto& furnaces = world().Registry<FurnaceRegistry>().furnaces;
    auto it = furnaces.find(name());
    if (it != furnaces.end() && (it->second.Get() == this || !it->second)) furnaces.erase(it);
}

}  // namespace survival
