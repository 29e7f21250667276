#pragma once

// The columns that every table with the columns of "document" shares.

#include <QString>
#include <QStringList>

#include "database/db_driver.h"

namespace zv {

class TFDConnection;

// "document", "fldtempl", "docarch" and "doctrash", in the order a new column is added to them.
const QStringList& DocumentColumnTables();

// Adds the column of the field type and size (sizes capped at 254) to each of the tables, its
// name lower-cased. MariaDB commits an open transaction with every ALTER TABLE and writes on
// outside any: a transaction open before is begun again afterwards, so that the work after the
// columns can still be undone. Engine errors pass on.
void AddDocumentColumns(TFDConnection& connection, TDBDriver driver, const QStringList& tables,
                        const QString& columnName, int fieldType, int size);

}  // namespace zv
