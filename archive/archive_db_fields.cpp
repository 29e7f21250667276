// Adding a user-defined index field to the document tables.

#include <exception>

#include "archive/archive_db.h"
#include "database/column_types.h"
#include "database/dataaccess/fd_connection.h"
#include "database/field_attrs.h"
#include "database/sql_helpers.h"
#include "foundation/text_helpers.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// Every table with the columns of "document", in the order the column is added.
const char* const kDocumentShapedTables[] = {"document", "fldtempl", "docarch", "doctrash"};

}  // namespace

bool TArchiveDB::AddDocumentField(const QString& fieldName, const QString& caption, TFieldType fieldType, int size,
                                  TDbEditStyle editStyle, const QString& secureVisible,
                                  const QString& secureEditable, bool showInSearchMenu)
{
    // The name becomes part of the statements.
    if (!IsValidSqlName(fieldName))
        throw EZeError(SafeFormat(LoadResString(rsStoreFieldBadName), {fieldName}));
    const WaitCursor wait;
    TFDConnection& connection = Connection();
    OwnTransaction transaction(connection, QStringLiteral("TArchiveDB.AddDocumentField"));
    TFieldAttrs* fieldList = FieldAttrs();
    const bool definedBefore = fieldList && fieldList->GetDBFieldByName(fieldName);
    try {
        const QString typeText = SqlColumnType(fieldType, size, DBDriver());
        for (const char* table : kDocumentShapedTables)
            connection.ExecSQL(SqlAlterTableAdd(QString::fromLatin1(table), fieldName, typeText));
        // MariaDB commits before and after each ALTER TABLE and writes on outside any
        // transaction: the definition below must again be undone with the caller's work.
        if (DBDriver() == dbdMySQL && connection.InTransaction()) {
            connection.Commit();
            connection.StartTransaction();
        }
        TFieldDefValues values;
        values.FieldName = fieldName;
        values.Caption = caption;
        values.ShowInSearchMenu = showInSearchMenu;
        values.EditStyle = editStyle;
        values.SecureVisible = secureVisible;
        values.SecureEditable = secureEditable;
        if (fieldList)
            fieldList->AddDBField(values, &connection);
        else
            TFieldAttrs::WriteFieldDefRecord(connection, FieldAttrsTableName(), {}, values);
        transaction.Commit();
    } catch (...) {
        // A definition whose row goes with the rollback does not stay in the list either.
        if (transaction.Own() && fieldList && !definedBefore)
            fieldList->DeleteDBField(fieldName, false);
        throw;
    }
    return true;
}

}  // namespace zv
