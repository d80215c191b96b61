/*
 * Moves item slots, hotbar selections and placed structures between memory and their tables. For
 * slots, a save deletes the owner's rows and inserts one per occupied slot, while a load reads the
 * rows into a vector, looks each item up by name and rebuilds the slot from the current
 * definition. The character functions throw on a database failure and open no transaction
 * themselves. Storages, furnaces and structures log a failure and report it in their result,
 * unless a save is told to run inside its caller's transaction. A failed reading of the structures
 * is recorded in the database and blocks their bulk rewrite.
 */
#include "game/persistence/container_storage.h"

#include <algorithm>
#include <stdexcept>

#include "engine/core/log.h"
#include "game/persistence/database.h"
#include "game/persistence/row_mapping.h"

namespace survival {

namespace {

struct ContainerTable {
    // Joined into the SQL text, because a bound parameter cannot stand for a table name. It comes
    // only from the literals in `TableOf`.
    const char* table;
    const char* operation;  // prefix of the log lines
};

ContainerTable TableOf(CharacterContainer container) {
    switch (container) {
        case CharacterContainer::Inventory:
            return {"character_inventory", "LoadInventory: "};
        case CharacterContainer::Equipment:
            return {"character_equipment", "LoadEquipment: "};
        case CharacterContainer::Hotbar:
            return {"character_hotbar", "LoadHotbar: "};
    }
    // Reached only by a value outside the three cases above. A new enumerator needs its own case
    // here and in `SaveNameOf`, or its rows would land among the inventory's.
    return {"character_inventory", "LoadInventory: "};
}

const char* SaveNameOf(CharacterContainer container) {
    switch (container) {
        case CharacterContainer::Inventory:
            return "SaveInventory";
        case CharacterContainer::Equipment:
            return "SaveEquipment";
        case CharacterContainer::Hotbar:
            return "SaveHotbar";
    }
    return "SaveInventory";
}

// `Prepare` dereferences the connection, so its absence has to be caught first. The exception
// takes the same path as any SQL error: out to the caller for character data, into the local catch
// for the storage, furnace and structure loads.
void RequireConnection(Database& database) {
    if (!database.connection()) throw std::runtime_error("database not connected");
}

/// The slot a stored row restores to: a new copy of the definition with the stored ammo and
/// the stored durability, never above what the definition allows now.
ItemSlot Restore(const ScriptableItem& definition, int amount, int ammo, int durability) {
    Item item(definition);
    item.ammo = ammo;
    // With a maximum of 50 now, a stored 80 comes back as 50 and a stored 30 stays 30.
    item.durability = std::min(durability, definition.maxDurability);
    return ItemSlot(item, amount);
}

/// The definition name of an occupied slot for saving, or nothing when the item has none:
/// such a slot is left out rather than failing every later save of its container.
const std::string* SavedName(const ItemSlot& slot, const ItemDefinitions& definitions,
                             const char* operation, const std::string& owner, std::size_t index) {
    // Saving finds the definition by the item's hash, loading by the stored name. The returned
    // pointer refers to the definition's own string, so the caller must not free it.
    if (const ScriptableItem* definition = definitions.Find(slot.item.hash))
        return &definition->name();
    log::Warning(
        std::string(operation) + ": skipped slot " + std::to_string(index) + " for " + owner +
        " because its item has no definition (hash=" + std::to_string(slot.item.hash) + ")");
    return nullptr;
}

// Runs a save in one of two ways. With `useTransaction`, `InTransaction` checks the connection,
// logs a failure and turns it into false. Without it, an exception leaves this function, so that
// the caller's transaction can undo the work; true is then the only value returned.
bool Guarded(Database& database, bool useTransaction, const char* what,
             const std::function<void()>& work) {
    if (useTransaction) return database.InTransaction(work, what);
    RequireConnection(database);
    work();
    return true;
}

}  // namespace

void LoadCharacterContainer(Database& database, CharacterContainer container,
                            const std::string& character, int size, ItemSlotList& slots,
                            const ItemDefinitions& definitions) {
    // Checked before `slots` is touched, so that a missing connection throws with the caller's
    // list unchanged.
    RequireConnection(database);
    const ContainerTable table = TableOf(container);
    if (!slots.empty()) slots.Clear();
    // A size of zero or less adds no slot, and the range check below then rejects every row.
    for (int i = 0; i < size; ++i)
        slots.Add(ItemSlot{});
    auto& query =
        database.Prepare(std::string("SELECT * FROM ") + table.table + " WHERE character=?");
    query.bind(1, character);
    // All rows are copied out and the statement is reset before any slot is set, so no query on
    // the table is still open while the slots change.
    std::vector<CharacterSlotRow> stored;
    while (query.executeStep())
        stored.push_back(rows::Read<CharacterSlotRow>(query));
    query.reset();
    for (const CharacterSlotRow& row : stored) {
        // A negative index is as far outside the container as one beyond its size.
        if (row.slot < 0 || row.slot >= size) {
            log::Warning(std::string(table.operation) + "skipped slot " + std::to_string(row.slot) +
                         " for " + character + " because it's bigger than size " +
                         std::to_string(size));
            continue;
        }
        const ScriptableItem* definition = definitions.Find(row.name);
        if (!definition) {
            log::Warning(std::string(table.operation) + "skipped item " + row.name + " for " +
                         character +
                         " because it doesn't exist anymore. If it wasn't removed intentionally "
                         "then make sure it's in the Resources folder.");
            continue;
        }
        // The range check above makes this cast valid: with size 10, only the indexes 0 to 9
        // arrive here.
        slots.Set(static_cast<std::size_t>(row.slot),
                  Restore(*definition, row.amount, row.ammo, row.durability));
    }
}

// The delete and the inserts are separate statements with no transaction of their own. If an
// insert throws, the deleted rows come back only through a rollback by the caller.
void SaveCharacterContainer(Database& database, CharacterContainer container,
                            const std::string& character, const ItemSlotList& slots,
                            const ItemDefinitions& definitions) {
    RequireConnection(database);
    const ContainerTable table = TableOf(container);
    // Slots emptied since the last save get no insert, so their old rows must go first. If rows 0
    // and 3 are stored and slot 3 is now empty, only row 0 is written again.
    auto& clear =
        database.Prepare(std::string("DELETE FROM ") + table.table + " WHERE character=?");
    clear.bind(1, character);
    clear.exec();
    const std::string insertSql = rows::InsertSql<CharacterSlotRow>(table.table, true);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        const ItemSlot& slot = slots[i];
        if (slot.amount <= 0) continue;
        const std::string* name = SavedName(slot, definitions, SaveNameOf(container), character, i);
        if (!name) continue;
        // The row keeps the slot's own index, so gaps survive: items in slots 0 and 4 are stored
        // as 0 and 4, not 0 and 1.
        CharacterSlotRow row{character,   static_cast<int>(i), *name,
                             slot.amount, slot.item.ammo,      slot.item.durability};
        // The same SQL text returns the same cached statement, reset and unbound, so each pass
        // binds a full new row without compiling again.
        auto& insert = database.Prepare(insertSql);
        rows::BindAll(insert, row);
        insert.exec();
    }
}

std::optional<int> LoadHotbarSelection(Database& database, const std::string& character) {
    RequireConnection(database);
    auto& query = database.Prepare("SELECT * FROM character_hotbar_selection WHERE character=?");
    query.bind(1, character);
    // Stays empty when no row is found, which lets the caller tell a character without a stored
    // selection from one that stored 0.
    std::optional<int> selection;
    if (query.executeStep()) selection = rows::Read<HotbarSelectionRow>(query).selection;
    query.reset();
    return selection;
}

void SaveHotbarSelection(Database& database, const std::string& character, int selection) {
    RequireConnection(database);
    HotbarSelectionRow row{character, selection};
    auto& insert =
        database.Prepare(rows::InsertSql<HotbarSelectionRow>("character_hotbar_selection", true));
    rows::BindAll(insert, row);
    insert.exec();
}

// The empty slots are made outside the try block and every query finishes before the first
// restore, so a database failure leaves the caller with `size` empty slots and false. Such a list
// looks like an empty storage; only the result tells them apart.
bool LoadStorageSlots(Database& database, const std::string& storage, int size, ItemSlotList& slots,
                      const ItemDefinitions& definitions) {
    if (!slots.empty()) slots.Clear();
    for (int i = 0; i < size; ++i)
        slots.Add(ItemSlot{});
    try {
        RequireConnection(database);
        auto& query = database.Prepare("SELECT * FROM storages WHERE storage=?");
        query.bind(1, storage);
        std::vector<StorageSlotRow> stored;
        while (query.executeStep())
            stored.push_back(rows::Read<StorageSlotRow>(query));
        query.reset();
        for (const StorageSlotRow& row : stored) {
            if (row.slot < 0 || row.slot >= size) continue;
            const ScriptableItem* definition = definitions.Find(row.name);
            if (!definition) continue;
            slots.Set(static_cast<std::size_t>(row.slot),
                      Restore(*definition, row.amount, row.ammo, row.durability));
        }
        return true;
    } catch (const std::exception& e) {
        log::Error("LoadStorage " + storage + " failed: " + e.what());
        return false;
    }
}

bool SaveStorageSlots(Database& database, const std::string& storage, const ItemSlotList& slots,
                      const ItemDefinitions& definitions, bool useTransaction) {
    // Capturing by reference is valid because `Guarded` runs the work before it returns and does
    // not keep it.
    return Guarded(database, useTransaction, "SaveStorage", [&] {
        auto& clear = database.Prepare("DELETE FROM storages WHERE storage=?");
        clear.bind(1, storage);
        clear.exec();
        const std::string insertSql = rows::InsertSql<StorageSlotRow>("storages", true);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const ItemSlot& slot = slots[i];
            if (slot.amount <= 0) continue;
            const std::string* name = SavedName(slot, definitions, "SaveStorage", storage, i);
            if (!name) continue;
            StorageSlotRow row{storage,     static_cast<int>(i), *name,
                               slot.amount, slot.item.ammo,      slot.item.durability};
            auto& insert = database.Prepare(insertSql);
            rows::BindAll(insert, row);
            insert.exec();
        }
    });
}

// The two levels of optional mean different things: an empty outer one is a database failure, an
// empty inner one a slot without a usable row. Rows for slots 0 and 2 alone give an ingredient,
// nothing and a result.
std::optional<std::array<std::optional<ItemSlot>, 3>> LoadFurnaceSlots(
    Database& database, const std::string& furnace, const ItemDefinitions& definitions) {
    try {
        RequireConnection(database);
        std::array<std::optional<ItemSlot>, 3> loaded;
        auto& query = database.Prepare("SELECT * FROM furnaces WHERE furnace=?");
        query.bind(1, furnace);
        std::vector<FurnaceSlotRow> stored;
        while (query.executeStep())
            stored.push_back(rows::Read<FurnaceSlotRow>(query));
        query.reset();
        for (const FurnaceSlotRow& row : stored) {
            // The array has exactly three places, so a row numbered 3 or -1 would write outside
            // it.
            if (row.slot < 0 || row.slot > 2) continue;
            const ScriptableItem* definition = definitions.Find(row.name);
            if (!definition) continue;
            loaded[static_cast<std::size_t>(row.slot)] =
                Restore(*definition, row.amount, row.ammo, row.durability);
        }
        return loaded;
    } catch (const std::exception& e) {
        log::Error("LoadFurnace " + furnace + " failed: " + e.what());
        return std::nullopt;
    }
}

bool SaveFurnaceSlots(Database& database, const std::string& furnace,
                      const std::array<ItemSlot, 3>& slots, const ItemDefinitions& definitions,
                      bool useTransaction) {
    return Guarded(database, useTransaction, "SaveFurnace", [&] {
        auto& clear = database.Prepare("DELETE FROM furnaces WHERE furnace=?");
        clear.bind(1, furnace);
        clear.exec();
        const std::string insertSql = rows::InsertSql<FurnaceSlotRow>("furnaces", true);
        // The array position is the stored slot number, so callers must pass ingredient, fuel and
        // result in the order of `FurnaceSlotIndex`.
        for (std::size_t i = 0; i < slots.size(); ++i) {
            const ItemSlot& slot = slots[i];
            if (slot.amount <= 0) continue;
            const std::string* name = SavedName(slot, definitions, "SaveFurnace", furnace, i);
            if (!name) continue;
            FurnaceSlotRow row{furnace,     static_cast<int>(i), *name,
                               slot.amount, slot.item.ammo,      slot.item.durability};
            auto& insert = database.Prepare(insertSql);
            rows::BindAll(insert, row);
            insert.exec();
        }
    });
}

bool SaveStructureRow(Database& database, const StructureRow& row, bool useTransaction) {
    return Guarded(database, useTransaction, "SaveStructure", [&] {
        // Binding works on a copy, so the caller's row stays as it was.
        StructureRow copy = row;
        auto& insert = database.Prepare(rows::InsertSql<StructureRow>("structures", false));
        rows::BindAll(insert, copy);
        insert.exec();
    });
}

bool SaveStructureRows(Database& database, const std::vector<StructureRow>& rows) {
    // The flag is set by `LoadStructureRows`. After a failed load the caller holds an empty list,
    // and writing that back would wipe the stored structures.
    if (database.structuresUnread()) {
        log::Error("SaveStructures skipped: the stored structures could not be read");
        return false;
    }
    return database.InTransaction(
        [&] {
            // An empty `rows` is a valid input and leaves the table empty.
            database.Prepare("DELETE FROM structures").exec();
            for (const StructureRow& row : rows)
                SaveStructureRow(database, row, false);
        },
        "SaveStructures");
}

// An empty result can mean an empty table or a failure; `structuresUnread` tells which. A missing
// connection counts as a failure too, since the check throws inside the try block.
std::vector<StructureRow> LoadStructureRows(Database& database) {
    std::vector<StructureRow> loaded;
    try {
        RequireConnection(database);
        auto& query = database.Prepare("SELECT * FROM structures");
        while (query.executeStep())
            loaded.push_back(rows::Read<StructureRow>(query));
        query.reset();
        // Cleared only once the last row has been read, so a load that breaks off halfway never
        // permits a bulk save.
        database.SetStructuresUnread(false);
    } catch (const std::exception& e) {
        log::Error(std::string("LoadStructures failed: ") + e.what());
        database.SetStructuresUnread(true);
        // Drops the rows read before the error, so the caller never takes part of the table for
        // all of it.
        loaded.clear();
    }
    return loaded;
}

}  // namespace survival
