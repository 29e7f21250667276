#pragma once

// The table viewer's logic: the rows of a table of a connection, or of a dataset that the
// caller opened, shown in a plain grid, optionally editable. The window itself is
// admin/form_db_table_info.h; what it decides lives here, so that it runs without a screen.
//
// Thread rule: main thread only (the dataset's connection is used on its own thread).

#include <memory>

#include <QString>

#include "database/dataaccess/dataset.h"
#include "foundation/res_text.h"

namespace zv {

class TFDConnection;

ZV_RESTEXT(rsTableInfoRecords, "Datensätze");
ZV_RESTEXT(rsTableInfoTable, "Tabelle");
ZV_RESTEXT(rsTableInfoRefresh, "Aktualisieren");
ZV_RESTEXT(rsTableInfoRefreshHint, "Tabelle aktualisieren");
ZV_RESTEXT(rsTableInfoLoadAll, "Datensätze in S&peicher laden");
ZV_RESTEXT(rsTableInfoClose, "&Schließen");
ZV_RESTEXT(rsTableInfoCloseHint, "Fenster schließen");
ZV_RESTEXT(rsTableInfoOk, "&OK");
ZV_RESTEXT(rsTableInfoSql, "SQL");
ZV_RESTEXT(rsTableInfoDeveloper, "Entwickler");
ZV_RESTEXT(rsTableInfoSqlQuery, "SQL-Abfrage");
ZV_RESTEXT(rsTableInfoNotFound, "\"%s\" wurde nicht gefunden.");
ZV_RESTEXT(rsTableInfoDeleteRecord, "Datensatz löschen?");

// The names of the connection's tables and views. Raises the engine's EDatabaseError.
QStringList TableAndViewNames(TFDConnection& connection);

// The connection's own spelling of a table or view name: the name as given when the connection
// has it so, else the first compared without case. Raises EZeError ""%s" wurde nicht gefunden."
// with the name when it is neither: a name from a script must never bring its own SQL into the
// statement that opens the table.
QString CheckedTableName(TFDConnection& connection, const QString& tableName);

// A name of CheckedTableName as the engine reads it in a statement: each part (SQL Server's
// schema and name) that is no plain name (IsValidSqlName; for Firebird also in capitals) in the
// engine's identifier quotes.
QString QuotedTableName(const QString& name, TFDEngine engine);

// What one run of the viewer knows and decides: the dataset shown, the caption, the read-only
// switch and whether a record was posted while the window was shown.
class TDbTableInfo {
public:
    TDbTableInfo();
    ~TDbTableInfo();
    TDbTableInfo(const TDbTableInfo&) = delete;
    TDbTableInfo& operator=(const TDbTableInfo&) = delete;

    bool FFirstShow = true;
    // A record was posted while the window was shown.
    bool FDatasetModified = false;
    bool FReadOnly = true;
    // The caption's fixed part.
    QString FCaption;

    // The dataset shown; null before a routine set it.
    TDataSet* DataSet() const { return m_dataSet; }

    // Opens the table of the connection in the viewer's own query, fetched on demand;
    // FCaption "Tabelle" + " " + the name. Raises as CheckedTableName does (nothing opened),
    // and the engine's error of opening.
    void OpenTable(const QString& tableName, TFDConnection& connection);
    // Shows a dataset the caller opened: its after-post event calls DatasetAfterPost until
    // DetachDataSet puts the former handler back.
    void AttachDataSet(TDataSet& dataSet, const QString& caption);
    void DetachDataSet();
    // After the modal run: a pending edit or insert is cancelled when read-only, else posted.
    // Posting raises the dataset's error.
    void FinishEdit();
    // Closes the viewer's own query (nothing for a caller's dataset).
    void CloseOwnQuery();

    // FCaption + ", " + the record count + " " + "Datensätze".
    QString CaptionText() const;
    // Closes and opens the dataset again. Raises the engine's error.
    void RefreshData();
    void DatasetAfterPost(TDataSet& dataSet);

    // The values of the comma list of field names of the current record as text, joined by the
    // separator; empty for empty names. A name the dataset lacks raises its EDatabaseError.
    QString FieldValues(const QString& fieldNames, const QString& separator);

private:
    std::unique_ptr<TFDQuery> m_query;
    TDataSet* m_dataSet = nullptr;
    TDataSet* m_attached = nullptr;
    TDataSet::TNotifyEvent m_formerAfterPost;
};

}  // namespace zv
