#pragma once
// The complete table layout of the database file.

#include <string>
#include <vector>

#include <SQLiteCpp/Database.h>

#include "game/persistence/row_mapping.h"

namespace survival {

struct TableSchema {
    std::string name;
    std::vector<rows::ColumnInfo> columns;
    std::string primaryKey;        // empty: none
    std::string primaryCollation;  // e.g. "NOCASE"
    struct Index {
        std::string name;
        std::string columns;  // "character, slot"
    };
    std::vector<Index> indexes;
};

/// Every table in creation order.
const std::vector<TableSchema>& DatabaseTables();

/// Creates missing tables and indexes and adds columns missing from existing tables (at the
/// end, leaving rows in place).
void CreateMissingTables(SQLite::Database& database);

}  // namespace survival
