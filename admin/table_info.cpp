/*
 * Opens a table by name or takes over a dataset that is already open, and keeps the state a viewer
 * needs around it. A table name passes through CheckedTableName and then QuotedTableName before it
 * enters the SELECT; that order must stay, since quoting alone does not show that the table
 * exists. m_dataSet points either to the own query or to the caller's dataset, and the remaining
 * methods work on it without telling the two apart. m_attached is set only while a caller's
 * dataset has its after-post handler replaced.
 */
#include "admin/table_info.h"

#include "database/db_driver.h"
#include "database/sql_helpers.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

QStringList TableAndViewNames(TFDConnection& connection)
{
    return GetTableAndViewNames(connection);
}

// Surrounding blanks are ignored in the search, but the error shows the name as it was passed. An
// empty name goes straight to the error without asking the connection.
QString CheckedTableName(TFDConnection& connection, const QString& tableName)
{
    const QString wanted = tableName.trimmed();
    if (!wanted.isEmpty()) {
        const QStringList names = TableAndViewNames(connection);
        // Where two names differ only in case, the one spelt as asked is meant.
        if (names.contains(wanted))
            return wanted;
        for (const QString& name : names)
            if (name.compare(wanted, Qt::CaseInsensitive) == 0)
                return name;
    }
    throw EZeError(SafeFormat(LoadResString(rsTableInfoNotFound), {tableName}));
}

QString QuotedTableName(const QString& name, TFDEngine engine)
{
    // SQL Server's names carry their schema: "dbo.name".
    const qsizetype dot = engine == TFDEngine::MSSQL ? name.indexOf(u'.') : -1;
    // Only the first dot splits, so on SQL Server "dbo.a.b" becomes the schema "dbo" and the name
    // "a.b". For other engines a dot stays part of the single name.
    const QStringList parts = dot < 0 ? QStringList{name} : QStringList{name.left(dot), name.mid(dot + 1)};
    QStringList quoted;
    for (const QString& part : parts) {
        // Firebird reads an unquoted name in capitals.
        const bool plain = IsValidSqlName(part) && (engine != TFDEngine::Firebird || part == part.toUpper());
        // A closing quote character within the name is doubled so that it cannot end the
        // identifier: SQL Server gets "a]b" as [a]]b]. On Firebird "Kunden" is quoted and "KUNDEN"
        // can stay plain.
        if (plain)
            quoted << part;
        else if (engine == TFDEngine::MySQL)
            quoted << u'`' + QString(part).replace(u'`', QStringLiteral("``")) + u'`';
        else if (engine == TFDEngine::MSSQL)
            quoted << u'[' + QString(part).replace(u']', QStringLiteral("]]")) + u']';
        else
            quoted << u'"' + QString(part).replace(u'"', QStringLiteral("\"\"")) + u'"';
    }
    return quoted.join(u'.');
}

TDbTableInfo::TDbTableInfo() = default;

// The handler set by AttachDataSet captures this object, so it has to be taken off the dataset
// before the object goes.
TDbTableInfo::~TDbTableInfo()
{
    DetachDataSet();
}

void TDbTableInfo::OpenTable(const QString& tableName, TFDConnection& connection)
{
    // Checked before anything changes: an unknown name raises here and leaves the former dataset
    // and caption in place.
    const QString name = CheckedTableName(connection, tableName);
    if (!m_query)
        m_query = std::make_unique<TFDQuery>();
    // The query is reused from one table to the next, so it is closed before it gets another
    // connection and statement.
    m_query->Close();
    m_query->SetConnection(&connection);
    m_query->FetchOptions().Mode = fmOnDemand;
    m_dataSet = m_query.get();
    FCaption = LoadResString(rsTableInfoTable) + u' ' + tableName;
    m_query->Open(QStringLiteral("SELECT * FROM ") + QuotedTableName(name, connection.Engine()));
}

void TDbTableInfo::AttachDataSet(TDataSet& dataSet, const QString& caption)
{
    // Restores a dataset attached earlier. Without this, attaching the same dataset twice would
    // save the viewer's own handler as the former one. The dataset must live until DetachDataSet,
    // which writes to it.
    DetachDataSet();
    m_dataSet = &dataSet;
    m_attached = &dataSet;
    m_formerAfterPost = dataSet.AfterPost;
    dataSet.AfterPost = [this](TDataSet& ds) { DatasetAfterPost(ds); };
    FCaption = caption;
}

void TDbTableInfo::DetachDataSet()
{
    if (!m_attached)
        return;
    // Only the handler goes back; m_dataSet stays set, so the caption and field values can still
    // be read after detaching. A second call does nothing.
    m_attached->AfterPost = std::move(m_formerAfterPost);
    m_formerAfterPost = nullptr;
    m_attached = nullptr;
}

void TDbTableInfo::FinishEdit()
{
    if (!m_dataSet || !m_dataSet->Active())
        return;
    const TDataSetState state = m_dataSet->State();
    if (state != dsEdit && state != dsInsert)
        return;
    if (FReadOnly)
        m_dataSet->Cancel();
    else
        m_dataSet->Post();
}

void TDbTableInfo::CloseOwnQuery()
{
    if (m_query)
        m_query->Close();
}

// A closed or absent dataset counts as 0 records, as in "Tabelle Kunden, 0 Datensätze".
QString TDbTableInfo::CaptionText() const
{
    const int count = m_dataSet && m_dataSet->Active() ? m_dataSet->RecordCount() : 0;
    return FCaption + QStringLiteral(", ") + QString::number(count) + u' ' + LoadResString(rsTableInfoRecords);
}

void TDbTableInfo::RefreshData()
{
    if (!m_dataSet)
        return;
    // If opening fails, the dataset stays closed and the error passes on.
    m_dataSet->Close();
    m_dataSet->Open();
}

void TDbTableInfo::DatasetAfterPost(TDataSet& dataSet)
{
    Q_UNUSED(dataSet);
    FDatasetModified = true;
}

QString TDbTableInfo::FieldValues(const QString& fieldNames, const QString& separator)
{
    if (fieldNames.isEmpty() || !m_dataSet)
        return {};
    QString result;
    // Each value gets the separator in front and the first one is cut off at the end: "id, city"
    // with "; " builds "; 7; Berlin" and returns "7; Berlin". An empty value keeps its place
    // between the separators.
    for (const QString& name : fieldNames.split(u','))
        result += separator + m_dataSet->FieldByName(name.trimmed()).AsString();
    return result.mid(separator.size());
}

}  // namespace zv
