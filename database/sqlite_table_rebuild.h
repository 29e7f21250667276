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

// Rebuilds a SQLite table under a changed column list: in one transaction (unless the caller
// holds one) a new table is made by `createStatement` (a CREATE TABLE of the table's own name),
// the rows are copied into `targetColumns` from `sourceExpressions` (SQL of the program, never
// outside text, read from the old table; both empty: every column as it stands),
// the old table is dropped, the new one takes its name, and the table's indexes and triggers are
// made again as they were. Table and column texts must be plain SQL names; a statement that
// fails rolls everything back and passes on.
void RebuildSQLiteTable(TFDConnection& connection, const QString& table, const QString& createStatement,
                        const QStringList& targetColumns, const QStringList& sourceExpressions);

}  // namespace zv
