#pragma once

#include <QString>
#include <QStringList>

#include "foundation/res_text.h"

namespace zv {

class TFDConnection;

ZV_RESTEXT(rsSqlNameInvalid, "Der Name \"%s\" ist kein gültiger SQL-Name.");

// The statement a SQLite table was created with (from sqlite_master); empty when the table does
// not exist.
QString SQLiteTableDefinition(TFDConnection& connection, const QString& table);

// The column's definition in the statement (its name and type up to the next comma or the end of
// the column list, without the blanks around it); empty when there is none.
QString SQLiteColumnDefinition(const QString& createStatement, const QString& column);

// The definition with the column's definition (name and type up to the next comma or the end of
// the column list) replaced by `replacement`, one or more column definitions separated by
// commas. Empty when the statement defines no such column.
QString ReplaceSQLiteColumnDefinition(const QString& createStatement, const QString& column,
                                      const QString& replacement);

// What sqlite_master and the table itself tell of a table before it is rebuilt.
struct SQLiteTableSchema {
    QString table;
    QString definition;       // the stored CREATE TABLE statement
    QStringList triggers;     // the stored trigger statements, in the order they were made
    QStringList indexNames;   // the indexes made by a statement (none of the automatic ones)
    QStringList indexes;      // their statements, in the same order
    QStringList columns;      // the table's columns in their order
};

// Reads the schema of the table. Raises EZeError for a table name that is no plain SQL name and
// passes database errors on.
SQLiteTableSchema ReadSQLiteTableSchema(TFDConnection& connection, const QString& table);

// How a table is rebuilt: its new definition and how the rows reach it.
struct SQLiteRebuildPlan {
    QString createStatement;         // CREATE TABLE under the table's own name
    QStringList targetColumns;       // empty: the new table's columns in their order
    QStringList sourceExpressions;   // read from the old rows; empty: every old column, by place
    QString renamedColumn;           // a column that takes a new name, written so in the indexes
    QString renamedTo;
    QString droppedColumn;           // a column that goes: indexes on it are left out
};

// The statements that rebuild the table: the rows are kept in a temporary copy "old_" + table,
// the table is dropped and made again by the plan's definition, the rows are copied back, the
// copy is dropped, then the triggers and the indexes are made again (after the copy, so that no
// trigger fires for it). An index on the dropped column is left out with one error-log line
// naming it. Raises EZeError for column names that are no plain SQL names.
QStringList SQLiteRebuildScript(const SQLiteTableSchema& schema, const SQLiteRebuildPlan& plan);

// Runs the statements in one transaction, unless the connection is inside one already: then they
// belong to that transaction and a failure is left to its owner. A failing statement rolls back
// the transaction begun here and passes on.
void RunSQLiteRebuildScript(TFDConnection& connection, const QStringList& script);

// Rebuilds a SQLite table under a changed column list: reads its schema, builds the script with
// `createStatement` as the new definition, the rows copied into `targetColumns` from
// `sourceExpressions` (SQL of the program, never outside text, read from the old rows; both
// empty: every column as it stands), and runs it as RunSQLiteRebuildScript does. Table and column
// texts must be plain SQL names.
void RebuildSQLiteTable(TFDConnection& connection, const QString& table, const QString& createStatement,
                        const QStringList& targetColumns, const QStringList& sourceExpressions);

}  // namespace zv
