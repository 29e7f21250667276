// Table and procedure lists, existence tests, column queries, GUID literals and the record
// clean-up of the database objects.

#include <vector>

#include <QRegularExpression>

#include "database/column_types.h"
#include "database/custom_ze_database.h"
#include "database/sql_clauses.h"
#include "database/sql_helpers.h"
#include "foundation/sql_quote_char.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

QString TCustomZeDatabase::FullyQualifiedTableName(const QString& tableName) const
{
    return zv::FullyQualifiedTableName(tableName, m_driver);
}

QStringList TCustomZeDatabase::GetTableNames()
{
    return m_connection->GetTableNames();
}

QStringList TCustomZeDatabase::GetStoredProcedureNames()
{
    auto query = CreateFDQuery();
    switch (m_driver) {
    case dbdFBSrv:
        query->SetSQL(QStringLiteral("SELECT rdb$Procedure_name as \"Procedure Name\" FROM rdb$procedures WHERE "
                                     "rdb$system_flag IS NULL OR rdb$system_flag = 0"));
        break;
    case dbdMSSQL:
        query->SetSQL(QStringLiteral("SELECT name FROM sys.all_objects WHERE type={s p} and is_ms_shipped=0"));
        break;
    case dbdMySQL:
        query->SetSQL(QStringLiteral("SELECT routine_name FROM information_schema.routines WHERE "
                                     "routine_schema=:parSchema"));
        query->ParamByName(QStringLiteral("parSchema")).SetAsWideString(m_connection->Params().Database());
        break;
    case dbdAccess: case dbdSQLite: case dbdOther: case dbdUnknown:
        return {};
    }
    QStringList names;
    query->Open();
    for (; !query->Eof(); query->Next())
        names << query->Fields(0).AsString().trimmed();
    query->Close();
    return names;
}

void TCustomZeDatabase::GetTableAndFieldInfo(QStringList& lines)
{
    lines.clear();
    const QString rule(40, u'-');
    for (const QString& tableName : GetTableNames()) {
        lines << rule << tableName + u':' << rule;
        const QStringList keys = m_connection->GetKeyFieldNames(tableName);
        auto table = CreateFDTable(tableName);
        table->FetchOptions().Mode = fmManual;
        table->Open();
        for (int i = 0; i < table->FieldCount(); ++i) {
            const TField& field = table->Fields(i);
            QString line = field.FieldName() + QStringLiteral(": ") + FieldTypeToStr(field.DataType()) +
                           QStringLiteral(" (") + QString::number(field.Size()) + u')';
            if (keys.contains(field.FieldName(), Qt::CaseInsensitive))
                line += u'*';
            lines << line;
        }
        lines << QString();
        table->Close();
    }
}

bool TCustomZeDatabase::TableExists(const QString& tableName)
{
    if (!GetConnected())
        return false;
    return GetTableNames().contains(tableName, Qt::CaseInsensitive);
}

bool TCustomZeDatabase::FieldExists(const QString& tableName, const QString& fieldName)
{
    auto query = CreateFDQuery();
    query->Open(SafeFormat(QStringLiteral("SELECT * FROM %s WHERE 0=1"), {tableName}));
    const bool found = query->FindField(fieldName) != nullptr;
    query->Close();
    return found;
}

bool TCustomZeDatabase::QueryIsFiltered(const TFDQuery& query)
{
    return !GetWhereClause(query.SQL()).isEmpty();
}

bool TCustomZeDatabase::DropTable(const QString& tableName)
{
    try {
        m_connection->ExecSQL(QStringLiteral("DROP TABLE ") + tableName);
        return true;
    } catch (const EZeError&) {
        return false;
    }
}

void TCustomZeDatabase::GetColumnValues(const QString& tableName, const QString& fieldName, QStringList& values,
                                        const QString& where, bool distinct)
{
    values.clear();
    QString sql = SafeFormat(QStringLiteral("SELECT %s %s FROM %s"),
                             {distinct ? QStringLiteral("DISTINCT") : QString(), fieldName, tableName});
    if (!where.isEmpty())
        sql += u'\n' + where;
    auto query = CreateFDQuery();
    query->Open(sql);
    for (; !query->Eof(); query->Next())
        values << query->Fields(0).AsString();
    query->Close();
}

void TCustomZeDatabase::GetColumnValues(TDataSet& dataSet, const QString& fieldName, QStringList& values)
{
    if (!GetConnected())
        return;
    values.clear();
    if (!dataSet.Active()) {
        dataSet.Open();
        for (; !dataSet.Eof(); dataSet.Next())
            values << dataSet.FieldByName(fieldName).AsString();
        dataSet.Close();
        return;
    }
    dataSet.DisableControls();
    const TBookmark bookmark = dataSet.GetBookmark();
    try {
        for (dataSet.First(); !dataSet.Eof(); dataSet.Next())
            values << dataSet.FieldByName(fieldName).AsString();
    } catch (...) {
        if (dataSet.BookmarkValid(bookmark))
            dataSet.GotoBookmark(bookmark);
        dataSet.EnableControls();
        throw;
    }
    if (dataSet.BookmarkValid(bookmark))
        dataSet.GotoBookmark(bookmark);
    dataSet.EnableControls();
}

int TCustomZeDatabase::GetRecordCountForValue(const QString& tableName, const QString& fieldName,
                                              const QVariant& value, TFieldType fieldType)
{
    Q_UNUSED(fieldType);  // the value is compared as text on every engine
    const QString sql =
        QStringLiteral("SELECT COUNT(*) FROM ") + tableName + QStringLiteral(" WHERE ") + fieldName + QStringLiteral("=:parVal");
    return m_connection->ExecSQLScalar(sql, {value.toString()}).toInt();
}

int TCustomZeDatabase::GetFieldMaxLength(const QString& tableName, const QString& fieldName)
{
    QString pattern;
    switch (m_driver) {
    case dbdAccess: case dbdMSSQL: pattern = QStringLiteral("SELECT MAX(LEN(%0:s)) AS tmplen FROM %1:s"); break;
    case dbdFBSrv: pattern = QStringLiteral("SELECT MAX(CHAR_LENGTH(%0:s)) AS tmplen FROM %1:s"); break;
    case dbdSQLite: case dbdMySQL: case dbdOther: case dbdUnknown:
        pattern = QStringLiteral("SELECT MAX(LENGTH(%0:s)) AS tmplen FROM %1:s");
        break;
    }
    const QVariant result = m_connection->ExecSQLScalar(SafeFormat(pattern, {fieldName, tableName}));
    return result.isNull() ? 0 : result.toInt();
}

QStringList TCustomZeDatabase::GetFieldMaxSizeList(const QString& tableName)
{
    const bool exists = TableExists(tableName);
    QStringList lines;
    lines << m_dbFileName
          << LoadResString(rsDbTable) + QStringLiteral(": ") + tableName +
                 (exists ? QString() : u' ' + LoadResString(rsDbNotPresent))
          << QString(43, u'-');
    if (!exists)
        return lines;
    auto query = CreateFDQuery();
    query->Open(QStringLiteral("SELECT * FROM ") + tableName);
    std::vector<int> longest(static_cast<size_t>(query->FieldCount()), 0);
    for (; !query->Eof(); query->Next()) {
        for (int i = 0; i < query->FieldCount(); ++i)
            longest[static_cast<size_t>(i)] =
                std::max(longest[static_cast<size_t>(i)], static_cast<int>(query->Fields(i).AsString().size()));
    }
    for (int i = 0; i < query->FieldCount(); ++i)
        lines << query->Fields(i).FieldName() + QStringLiteral(" = ") + QString::number(longest[static_cast<size_t>(i)]);
    query->Close();
    return lines;
}

QString TCustomZeDatabase::FormatGuidSearchStrTemplate() const
{
    if (m_guidType == ftGuid)
        return m_driver == dbdAccess || m_driver == dbdMSSQL ? QStringLiteral("{s %s}") : QStringLiteral("{id {%s}}");
    if (m_driver == dbdFBSrv || m_driver == dbdMySQL) {
        const QChar quote = SqlQuoteChar();
        return quote + QStringLiteral("{%s}") + quote;
    }
    return QStringLiteral("{s {%s}}");
}

QString TCustomZeDatabase::FormatGuidSearchStr(const QString& fieldName, const QString& guidText) const
{
    // Callers pass user input too: only a GUID may reach the SQL text.
    static const QRegularExpression guidForm(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    QString bare = guidText;
    if (bare.startsWith(u'{'))
        bare.remove(0, 1);
    if (bare.endsWith(u'}'))
        bare.chop(1);
    if (!guidForm.match(bare).hasMatch())
        throw EZeError(SafeFormat(LoadResString(rsDbNotAGuid), {guidText}));
    // Stored GUID texts are upper case, and Firebird compares text with case.
    const QString literal = SafeFormat(FormatGuidSearchStrTemplate(), {bare.toUpper()});
    return fieldName.isEmpty() ? literal : fieldName + u'=' + literal;
}

void TCustomZeDatabase::NormalizeRecordValues(TDataSet& dataSet, bool trimText, bool normalizeFlags)
{
    if (!trimText && !normalizeFlags)
        return;
    if (dataSet.State() != dsEdit && dataSet.State() != dsInsert)
        return;
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        TField& field = dataSet.Fields(i);
        const TFieldType type = field.DataType();
        const bool isText = type == ftString || type == ftMemo || type == ftFmtMemo || type == ftWideString ||
                            type == ftWideMemo;
        if (!isText || field.ReadOnly() || field.IsNull())
            continue;
        if (trimText) {
            const QString value = field.AsString();
            const QString trimmed = value.trimmed();
            if (trimmed != value)
                field.SetAsString(trimmed);
        }
        if (normalizeFlags && IsFlagField(field)) {
            const QString value = field.AsString();
            if (value.isEmpty())
                continue;
            QString flag;
            switch (value.at(0).unicode()) {
            case u'0': case u'f': case u'F': flag = QStringLiteral("F"); break;
            case u'1': case u't': case u'T': flag = QStringLiteral("T"); break;
            default: break;
            }
            if (flag != value)
                field.SetAsString(flag);
        }
    }
}

void TCustomZeDatabase::DefaultOnPostError(TDataSet& dataSet, EDatabaseError& error, TDataAction& action)
{
    if (TruncateStringFields(dataSet, nullptr) > 0)
        action = daRetry;
    QString source;
    if (const auto* query = dynamic_cast<const TFDQuery*>(&dataSet))
        source = query->SQL();
    else if (const auto* table = dynamic_cast<const TFDTable*>(&dataSet))
        source = table->TableName();
    else
        source = LoadResString(rsUnknown);
    WriteErrorLog(QStringLiteral("TCustomZeDatabase.DefaultOnPostError: ") + dataSet.Name() + QStringLiteral(" , ") +
                  error.message() + QStringLiteral(" , ") + source);
}

}  // namespace zv
