#pragma once
// Maps row records to SQL: column declarations from field types, parameters bound in field
// order, fields filled from result columns by name. Columns added to a table later may hold
// NULL in old rows; they read as 0 (or empty).

#include <string>
#include <type_traits>
#include <vector>

#include <SQLiteCpp/Statement.h>

#include "game/persistence/rows.h"

namespace survival::rows {

/// SQL type of a field type: varchar, integer, float or bigint.
template <class T>
constexpr const char* SqlType() {
    if constexpr (std::is_same_v<T, std::string>)
        return "varchar";
    else if constexpr (std::is_same_v<T, Ticks>)
        return "bigint";
    else if constexpr (std::is_floating_point_v<T>)
        return "float";
    else
        return "integer";
}

struct ColumnInfo {
    std::string name;
    std::string type;
};

namespace detail {

struct CollectColumns {
    std::vector<ColumnInfo> columns;
    template <class T>
    void operator()(const char* name, T&) {
        columns.push_back({name, SqlType<T>()});
    }
};

struct BindFields {
    SQLite::Statement& statement;
    int index;
    template <class T>
    void operator()(const char*, T& value) {
        if constexpr (std::is_same_v<T, std::string>)
            statement.bind(index++, value);
        else if constexpr (std::is_same_v<T, Ticks>)
            statement.bind(index++, static_cast<int64_t>(value.value));
        else if constexpr (std::is_same_v<T, bool>)
            statement.bind(index++, value ? 1 : 0);
        // floats are written as double precision
        else if constexpr (std::is_floating_point_v<T>)
            statement.bind(index++, static_cast<double>(value));
        else
            statement.bind(index++, static_cast<int64_t>(value));
    }
};

struct FillFields {
    SQLite::Statement& statement;
    template <class T>
    void operator()(const char* name, T& value) {
        const SQLite::Column column = statement.getColumn(statement.getColumnIndex(name));
        if (column.isNull()) {
            value = T{};
            return;
        }
        if constexpr (std::is_same_v<T, std::string>)
            value = column.getString();
        else if constexpr (std::is_same_v<T, Ticks>)
            value.value = column.getInt64();
        else if constexpr (std::is_same_v<T, bool>)
            value = column.getInt64() != 0;
        else if constexpr (std::is_floating_point_v<T>)
            value = static_cast<T>(column.getDouble());
        else
            value = static_cast<T>(column.getInt64());
    }
};

}  // namespace detail

/// The columns of a row record, in order.
template <class Row>
std::vector<ColumnInfo> Columns() {
    detail::CollectColumns collect;
    Row row;
    row.Fields(collect);
    return collect.columns;
}

/// Binds every field of `row` to the statement's parameters 1..n in field order.
template <class Row>
void BindAll(SQLite::Statement& statement, Row& row, int firstIndex = 1) {
    detail::BindFields bind{statement, firstIndex};
    row.Fields(bind);
}

/// Fills `row` from the current result row of a `SELECT *` statement, by column name.
template <class Row>
Row Read(SQLite::Statement& statement) {
    detail::FillFields fill{statement};
    Row row;
    row.Fields(fill);
    return row;
}

/// "INSERT [OR REPLACE] INTO table (a, b) VALUES (?, ?)" for a row record.
template <class Row>
std::string InsertSql(const std::string& table, bool replace) {
    std::string names, marks;
    for (const auto& column : Columns<Row>()) {
        if (!names.empty()) {
            names += ", ";
            marks += ", ";
        }
        names += column.name;
        marks += "?";
    }
    return std::string(replace ? "INSERT OR REPLACE INTO " : "INSERT INTO ") + table + " (" +
           names + ") VALUES (" + marks + ")";
}

}  // namespace survival::rows
