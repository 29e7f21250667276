#pragma once

#include <QString>

#include "database/dataaccess/data_types.h"
#include "database/db_driver.h"
#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsSqliteNoDropColumn, "In SQLite können keine Felder gelöscht werden (SQL \"DROP COLUMN\").");

// The name of a field type ordinal ("ftString"); an ordinal without a name gives
// "unbekannt (<ordinal>)".
QString FieldTypeToStr(int fieldType);

// The column type of a field type on an engine ("VARCHAR(30)"); sizes of 255 and more are
// written as 254. A type the engine cannot store gives an empty text. An auto-increment column
// is an integer the engine numbers itself; SQLite tables never declare one (asking raises
// EDeveloperError).
QString SqlColumnType(int fieldType, int size, TDBDriver driver);

// "<name in lower case> <type>" and " NULL" (nothing on Firebird) or " NOT NULL".
QString SqlColumnDefinition(const QString& columnName, int fieldType, int size, bool allowNull, TDBDriver driver);

// " NULL", or an empty text on Firebird, which has no such word.
QString SqlNullClause(TDBDriver driver);

// " NOT NULL".
QString SqlNotNullClause();

// " COLLATE NOCASE" on SQLite, else empty: appended after a text column that compares without
// case.
QString SqlCollateNoCase(TDBDriver driver);

// "ALTER TABLE <table> ADD <column> <type>".
QString SqlAlterTableAdd(const QString& table, const QString& column, const QString& typeText);

// The statement that drops a column ("DROP" on Firebird, "DROP COLUMN" elsewhere). Raises
// EZeError on SQLite, whose columns are removed by rebuilding the table.
QString SqlAlterTableDrop(const QString& table, const QString& column, TDBDriver driver);

// The statement that changes a column's type.
QString SqlAlterColumnType(const QString& table, const QString& column, const QString& typeText, TDBDriver driver);

// "UPDATE <table> SET <target>=<source>".
QString SqlCopyColumnValues(const QString& table, const QString& sourceColumn, const QString& targetColumn);

}  // namespace zv
