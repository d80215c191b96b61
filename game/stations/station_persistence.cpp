/*
 * Copies station contents between live objects and the database, leaving the row work to the slot
 * and row functions it calls. Storages and furnaces are stored under their object names, and
 * loading one sets the flag that the bulk saves test, so a station is loaded first and bulk-saved
 * later. Structures have no such flag: they are written as one list of rows and rebuilt from
 * templates by name.
 */
#include "game/stations/station_persistence.h"

#include <unordered_map>

#include "engine/core/log.h"
#include "engine/core/object_template.h"
#include "engine/core/world.h"
#include "engine/net/network_server.h"
#include "engine/net/spawnable_templates.h"
#include "game/persistence/container_storage.h"
#include "game/persistence/database.h"

namespace survival {

bool LoadStorage(Database& database, Storage& storage) {
    // The load's outcome becomes the flag, so after a failure SaveStorages passes this box over.
    storage.loaded_ = LoadStorageSlots(database, storage.name(), storage.size, storage.slots,
                                       storage.definitions());
    return storage.loaded_;
}

bool SaveStorage(Database& database, Storage& storage, bool useTransaction) {
    return SaveStorageSlots(database, storage.name(), storage.slots, storage.definitions(),
                            useTransaction);
}

bool SaveStorages(Database& database, World& world) {
    const auto& storages = world.Registry<StorageRegistry>().storages;
    return database.InTransaction(
        [&] {
            // A reference whose object is gone yields null and is skipped. The false keeps
            // SaveStorage from asking for a transaction of its own inside the open one.
            for (const auto& [name, ref] : storages)
                if (Storage* storage = ref.Get(); storage && storage->loaded())
                    SaveStorage(database, *storage, false);
        },
        "SaveStorages");
}

bool LoadFurnace(Database& database, Furnace& furnace) {
    const auto loaded =
        LoadFurnaceSlots(database, furnace.name(), ItemDefinitionsOf(furnace.world()));
    // Set before the early return, so a failed load also clears the flag.
    furnace.loaded_ = loaded.has_value();
    if (!loaded) return false;
    // The outer optional is the load itself and the inner ones are the single slots, hence the two
    // dereferences.
    if ((*loaded)[kFurnaceIngredient]) furnace.ingredientSlot = *(*loaded)[kFurnaceIngredient];
    if ((*loaded)[kFurnaceFuel]) furnace.fuelSlot = *(*loaded)[kFurnaceFuel];
    if ((*loaded)[kFurnaceResult]) furnace.resultSlot = *(*loaded)[kFurnaceResult];
    return true;
}

bool SaveFurnace(Database& database, Furnace& furnace, bool useTransaction) {
    return SaveFurnaceSlots(database, furnace.name(), furnace.storedSlots(),
                            ItemDefinitionsOf(furnace.world()), useTransaction);
}

bool SaveFurnaces(Database& database, World& world) {
    const auto& furnaces = world.Registry<FurnaceRegistry>().furnaces;
    return database.InTransaction(
        [&] {
            for (const auto& [name, ref] : furnaces)
                if (Furnace* furnace = ref.Get(); furnace && furnace->loaded())
                    SaveFurnace(database, *furnace, false);
        },
        "SaveFurnaces");
}

bool SaveStructure(Database& database, const Structure& structure, bool useTransaction) {
    return SaveStructureRow(database, structure.ToRow(), useTransaction);
}

bool SaveStructures(Database& database, World& world) {
    std::vector<StructureRow> rows;
    // A structure marked for destruction stays in the registry until its OnDestroy runs. Without
    // the second test it would be saved and built again by the next load.
    for (const Ref<Structure>& ref : world.Registry<StructureRegistry>().structures)
        if (const Structure* structure = ref.Get();
            structure && !structure->gameObject().isBeingDestroyed())
            rows.push_back(structure->ToRow());
    return SaveStructureRows(database, rows);
}

int LoadStructures(Database& database, World& world) {
    const auto& spawnable = world.Registry<SpawnableTemplates>();
    std::unordered_map<std::string, const ObjectTemplate*> byName;
    // emplace keeps the first template when two share a name.
    for (const ObjectTemplate* t : spawnable.templates())
        if (t && t->root().tag == "Structure") byName.emplace(t->name(), t);
    NetworkServer* server = world.GetSystem<NetworkServer>();
    int made = 0;
    for (const StructureRow& row : LoadStructureRows(database)) {
        auto it = byName.find(row.name);
        if (it == byName.end()) continue;
        GameObject* object =
            spawnable.Instantiate(world, row.name, {row.x, row.y, row.z},
                                  math::Euler(row.xrotation, row.yrotation, row.zrotation));
        if (!object) continue;
        // The object name is what ToRow saves and what this lookup searches for, so it must equal
        // the template's name or the next load would skip the row.
        object->SetName(it->second->name());
        if (server && server->active()) server->Spawn(*object);
        ++made;
    }
    return made;
}

}  // namespace survival
