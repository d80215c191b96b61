#pragma once
// Loading and saving of everything that is not a character row: a character's inventory,
// equipment, hotbar and hotbar selection, storage boxes and furnaces by name, and the placed
// structures. Items are stored by their definition's name and restored through the item
// registry, so a renamed or removed definition is skipped on load instead of breaking it.
// Each container is rewritten as a whole: one delete, then one insert per occupied slot.
//
// The components that own the rows call these (the player containers from their
// ICharacterPersistence hooks, storages and furnaces when they start on the server), so the
// SQL lives here only.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "game/items/item_container.h"
#include "game/persistence/rows.h"

namespace survival {

class Database;

/// The three container tables of a character.
enum class CharacterContainer { Inventory, Equipment, Hotbar };

// --- character containers (inside CharacterLoad / CharacterSave; database errors throw) -----

/// Replaces `slots` with `size` empty slots, then restores the character's stored rows. Rows
/// for a slot outside the container or an item without a definition are skipped with a
/// warning; a stored durability above the definition's maximum is lowered to it.
void LoadCharacterContainer(Database& database, CharacterContainer container,
                            const std::string& character, int size, ItemSlotList& slots,
                            const ItemDefinitions& definitions);
/// Rewrites the character's rows of that container from its occupied slots.
void SaveCharacterContainer(Database& database, CharacterContainer container,
                            const std::string& character, const ItemSlotList& slots,
                            const ItemDefinitions& definitions);
/// The stored hotbar selection, or nothing when the character never saved one.
std::optional<int> LoadHotbarSelection(Database& database, const std::string& character);
void SaveHotbarSelection(Database& database, const std::string& character, int selection);

// --- storages and furnaces (errors are logged) ------------------------------------------------

/// Replaces `slots` with `size` empty slots and restores the storage's rows; rows outside the
/// storage or without a definition are skipped silently. False (logged) when the database
/// failed, in which case the storage must not be saved over its stored rows.
[[nodiscard]] bool LoadStorageSlots(Database& database, const std::string& storage, int size,
                                    ItemSlotList& slots, const ItemDefinitions& definitions);
/// Rewrites one storage's rows. With `useTransaction` false it runs inside the caller's
/// transaction and a database failure throws, so the caller's transaction rolls back.
bool SaveStorageSlots(Database& database, const std::string& storage, const ItemSlotList& slots,
                      const ItemDefinitions& definitions, bool useTransaction);

/// Furnace slot numbers in the table.
enum FurnaceSlotIndex { kFurnaceIngredient = 0, kFurnaceFuel = 1, kFurnaceResult = 2 };
/// The stored ingredient, fuel and result slots (nothing where no usable row is stored), or
/// nothing at all when the database failed (logged).
std::optional<std::array<std::optional<ItemSlot>, 3>> LoadFurnaceSlots(
    Database& database, const std::string& furnace, const ItemDefinitions& definitions);
/// Rewrites one furnace's rows: ingredient (0), fuel (1), result (2), each when occupied.
bool SaveFurnaceSlots(Database& database, const std::string& furnace,
                      const std::array<ItemSlot, 3>& slots, const ItemDefinitions& definitions,
                      bool useTransaction);

// --- structures -------------------------------------------------------------------------------

/// Appends one row.
bool SaveStructureRow(Database& database, const StructureRow& row, bool useTransaction);
/// Replaces the whole table with `rows` in one transaction; refused (logged) while the last
/// reading of the table failed.
bool SaveStructureRows(Database& database, const std::vector<StructureRow>& rows);
/// Every stored row (empty when the database failed, logged and recorded in the database).
std::vector<StructureRow> LoadStructureRows(Database& database);

}  // namespace survival
