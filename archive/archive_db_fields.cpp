// Adding a user-defined index field to the document tables.

#include <exception>

#include "archive/archive_db_fields.h"

#include "archive/archive_db.h"
#include "database/column_types.h"
#include "database/dataaccess/fd_connection.h"
#include "database/field_attrs.h"
#include "database/sql_helpers.h"
#include "foundation/text_helpers.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"

namespace zv {

// Alters the document tables one after another and then records the new field's definition, with
// one transaction around both steps. AddDocumentField checks the name before any SQL is built from
// it, then passes the table list to AddDocumentColumns. The definition comes last, so a failed
// ALTER TABLE leaves no definition behind.
const QStringList& DocumentColumnTables()
{
    static const QStringList tables{QStringLiteral("document"), QStringLiteral("fldtempl"),
                                    QStringLiteral("docarch"), QStringLiteral("doctrash")};
    return tables;
}

void AddDocumentColumns(TFDConnection& connection, TDBDriver driver, const QStringList& tables,
                        const QString& columnName, int fieldType, int size)
{
    const QString typeText = SqlColumnType(fieldType, size, driver);
    for (const QString& table : tables)
        connection.ExecSQL(SqlAlterTableAdd(FullyQualifiedTableName(table, driver), columnName.toLower(), typeText));
    // On this driver a later rollback reaches only the work after this point: the new columns
    // stay, and so does whatever a caller's transaction had done before them.
    if (driver == dbdMySQL && connection.InTransaction()) {
        connection.Commit();
        connection.StartTransaction();
    }
}

bool TArchiveDB::AddDocumentField(const QString& fieldName, const QString& caption, TFieldType fieldType, int size,
                                  TDbEditStyle editStyle, const QString& secureVisible,
                                  const QString& secureEditable, bool showInSearchMenu)
{
    // The name becomes part of the statements.
    if (!IsValidSqlName(fieldName))
        throw EZeError(SafeFormat(LoadResString(rsStoreFieldBadName), {fieldName}));
    // Column names are lower case, whatever the caller wrote.
    const QString columnName = fieldName.toLower();
    const WaitCursor wait;
    TFDConnection& connection = Connection();
    // Declared outside the try block so that the catch block can still ask whether this call owns
    // the transaction.
    OwnTransaction transaction(connection, QStringLiteral("TArchiveDB.AddDocumentField"));
    TFieldAttrs* fieldList = FieldAttrs();
    // Must be read before AddDBField runs: afterwards the name would be found in either case, and
    // the catch block could drop a definition that was there before.
    const bool definedBefore = fieldList && fieldList->GetDBFieldByName(columnName);
    try {
        AddDocumentColumns(connection, DBDriver(), DocumentColumnTables(), columnName, fieldType, size);
        TFieldDefValues values;
        values.FieldName = columnName;
        values.Caption = caption;
        values.ShowInSearchMenu = showInSearchMenu;
        values.EditStyle = editStyle;
        values.SecureVisible = secureVisible;
        values.SecureEditable = secureEditable;
        // Without a field list only the row is written, so the catch block has nothing in memory
        // to undo.
        if (fieldList)
            fieldList->AddDBField(values, &connection);
        else
            TFieldAttrs::WriteFieldDefRecord(connection, FullyQualifiedTableName(FieldAttrsTableName()), {}, values);
        // Inside the try block, so that a failing commit also takes the new entry out of the list.
        transaction.Commit();
    } catch (...) {
        // A definition whose row goes with the rollback does not stay in the list either.
        if (transaction.Own() && fieldList && !definedBefore)
            fieldList->DeleteDBField(columnName, false);
        throw;
    }
    return true;
}

}  // namespace zv
