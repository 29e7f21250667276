#pragma once

#include <span>

#include <QString>

#include "database/dataaccess/data_types.h"
#include "database/db_driver.h"

namespace zv {

// One column of a table of the application database. Text sizes are characters; a column
// marked noCase compares without case on SQLite.
struct TApplColumnDef {
    const char* name;
    TFieldType type;
    int size;
    bool notNull;
    bool noCase;
};

// One table of the application database: its columns in creation order and the key clause
// written after them.
struct TApplTableDef {
    const char* name;
    std::span<const TApplColumnDef> columns;
    const char* keyClause;
};

// The seven tables, in the order a new database creates them: dblist, scheduler, resource,
// appl, applcmd, fileext, template.
std::span<const TApplTableDef> ApplTableDefs();

// The definition of a table by name (without case); nullptr for any other name.
const TApplTableDef* FindApplTableDef(const QString& tableName);

// The CREATE TABLE statement of a table on an engine, with `qualifiedName` as the table's name
// in the statement ("dbo.appl" on SQL Server). Columns without NOT NULL get " NULL" (nothing on
// Firebird); the extension columns get " COLLATE NOCASE" on SQLite.
QString ApplCreateTableSql(const TApplTableDef& table, TDBDriver driver, const QString& qualifiedName);

}  // namespace zv
