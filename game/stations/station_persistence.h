#pragma once
// The database side of storages, furnaces and structures: what the stations load when they
// start, and what the periodic save writes. Each many-save is one transaction.

#include "game/stations/furnace.h"
#include "game/stations/storage.h"
#include "game/stations/structure.h"

namespace survival {

class Database;
class World;

/// Fills the storage with `size` slots and its stored contents; false (logged) on a failure.
bool LoadStorage(Database& database, Storage& storage);
/// Rewrites one storage's rows.
bool SaveStorage(Database& database, Storage& storage, bool useTransaction);
/// Every registered storage whose contents were loaded, in name order, in one transaction.
bool SaveStorages(Database& database, World& world);

/// Sets the slots that have stored rows; the others keep their current value.
bool LoadFurnace(Database& database, Furnace& furnace);
bool SaveFurnace(Database& database, Furnace& furnace, bool useTransaction);
/// Every registered furnace whose slots were loaded, in name order, in one transaction.
bool SaveFurnaces(Database& database, World& world);

/// Appends one row for the structure.
bool SaveStructure(Database& database, const Structure& structure, bool useTransaction);
/// Replaces the stored structures with every registered one, in one transaction.
bool SaveStructures(Database& database, World& world);
/// Makes every stored structure from the spawnable template tagged "Structure" of its name
/// and spawns it when the world's server runs; rows without such a template are skipped.
/// Returns how many were made.
int LoadStructures(Database& database, World& world);

}  // namespace survival
