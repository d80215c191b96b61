/*
 * Enters a storage in its world's registry when it starts on the server, gives it its slots, and
 * removes the entry on destruction.
 */
#include "game/stations/storage.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "game/persistence/database.h"
#include "game/stations/station_opened.h"
#include "game/stations/station_persistence.h"

namespace survival {

void Storage::OnStartServer() {
    auto& storages = world().Registry<StorageRegistry>().storages;
    const std::string& key = name();
    // An entry whose object is gone counts as free and is overwritten below.
    if (auto it = storages.find(key); it != storages.end() && it->second) {
        log::Warning("A Storage with name " + key +
                     " already exists. Use a different name for each Storage, otherwise it "
                     "won't be saved to the Database.");
        return;
    }
    storages[key] = this;
    if (Database* database = Database::singleton(world()))
        (void)LoadStorage(*database, *this);
    else {
        // With no database there is nothing to read, so fresh slots count as loaded.
        ResetSlots(size);
        loaded_ = true;
    }
}

void Storage::OnInteractClient(Player&) {
    world().Registry<StationOpened>().onOpened.Invoke(gameObject());
}

void Storage::OnDestroy() {
    auto& storages = world().Registry<StorageRegistry>().storages;
    auto it = storages.find(name());
    // A refused duplicate has the same name, so the pointer comparison keeps it from removing the
    // other box's entry.
    if (it != storages.end() && (it->second.Get() == this || !it->second)) storages.erase(it);
}

}  // namespace survival
