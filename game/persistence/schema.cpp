/*
 * Holds the database layout as data and brings an open database up to it. The column lists come
 * from the row records' Fields visitors, so a field added to a record becomes a column at the next
 * CreateMissingTables. That pass only adds: columns that no record names any more, and columns
 * whose type changed, stay as they are.
 */
#include "game/persistence/schema.h"

#include <set>

namespace survival {

namespace {

template <class Row>
TableSchema Table(std::string name, std::string primaryKey, std::vector<TableSchema::Index> indexes,
                  std::string collation = "") {
    return {std::move(name), rows::Columns<Row>(), std::move(primaryKey), std::move(collation),
            std::move(indexes)};
}

// For the characters table, "name" becomes "name varchar NOT NULL PRIMARY KEY COLLATE NOCASE". An
// empty primaryKey equals no column name, so such a table gets plain declarations.
std::string ColumnDeclaration(const TableSchema& table, const rows::ColumnInfo& column) {
    std::string declaration = column.name + " " + column.type;
    if (column.name == table.primaryKey) {
        declaration += " NOT NULL PRIMARY KEY";
        if (!table.primaryCollation.empty()) declaration += " COLLATE " + table.primaryCollation;
    }
    return declaration;
}

}  // namespace

const std::vector<TableSchema>& DatabaseTables() {
    // Built on the first call and shared afterwards, so the returned reference stays valid.
    static const std::vector<TableSchema> tables = {
        Table<AccountRow>("accounts", "name", {}),
        Table<CharacterRow>("characters", "name", {{"characters_account", "account"}}, "NOCASE"),
        Table<CharacterSlotRow>("character_inventory", "",
                                {{"character_inventory_character_slot", "character, slot"}}),
        Table<CharacterSlotRow>("character_equipment", "",
                                {{"character_equipment_character_slot", "character, slot"}}),
        Table<CharacterSlotRow>("character_hotbar", "",
                                {{"character_hotbar_character_slot", "character, slot"}}),
        Table<HotbarSelectionRow>("character_hotbar_selection", "character", {}),
        Table<StorageSlotRow>("storages", "", {{"storages_storage_slot", "storage, slot"}}),
        Table<FurnaceSlotRow>("furnaces", "", {{"furnaces_furnace_slot", "furnace, slot"}}),
        Table<StructureRow>("structures", "", {}),
    };
    return tables;
}

void CreateMissingTables(SQLite::Database& database) {
    for (const auto& table : DatabaseTables()) {
        std::string sql = "CREATE TABLE IF NOT EXISTS " + table.name + " (";
        for (std::size_t i = 0; i < table.columns.size(); ++i)
            sql += (i ? ", " : "") + ColumnDeclaration(table, table.columns[i]);
        database.exec(sql + ")");

        // Read after the CREATE, so a table made just now already lists its columns and the loop
        // below adds none.
        std::set<std::string> existing;
        SQLite::Statement info(database, "PRAGMA table_info(" + table.name + ")");
        while (info.executeStep())
            existing.insert(info.getColumn("name").getString());
        // Added without ColumnDeclaration because SQLite refuses a PRIMARY KEY in ADD COLUMN. Old
        // rows get NULL here, which rows::Read turns into the field type's empty value.
        for (const auto& column : table.columns)
            if (!existing.count(column.name))
                database.exec("ALTER TABLE " + table.name + " ADD COLUMN " + column.name + " " +
                              column.type);

        // Indexes come last because one may cover a column that was added just above.
        for (const auto& index : table.indexes)
            database.exec("CREATE INDEX IF NOT EXISTS " + index.name + " ON " + table.name + " (" +
                          index.columns + ")");
    }
}

}  // namespace survival
