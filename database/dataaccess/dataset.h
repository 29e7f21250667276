#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include "database/dataaccess/data_types.h"
#include "database/dataaccess/db_errors.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dataaccess/fd_params.h"
#include "database/dataaccess/row_store.h"

namespace zv {

class TDataSet;
class TFilterExpression;

// One column of a dataset. Getters read the current record (the edit buffer while editing);
// setters need edit or insert state. Conversions that fail raise EDatabaseError naming the
// field. A field belongs to its dataset and lives until the dataset is closed.
class TField {
public:
    TField(TDataSet* ds, int index, QString name, TFieldType type, int size, TFieldKind kind);

    const QString& FieldName() const { return m_name; }
    TFieldType DataType() const { return m_type; }
    // Characters of a text field; 0 when the type has no size.
    int Size() const { return m_size; }
    // 1-based position.
    int FieldNo() const { return m_index + 1; }
    TFieldKind FieldKind() const { return m_kind; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on) { m_readOnly = on; }
    bool Required() const { return m_required; }
    // True for a field of the key that rows are written back by.
    bool IsKeyField() const { return m_key; }
    bool Visible() const { return m_visible; }
    void SetVisible(bool on) { m_visible = on; }
    // The base table and column ("docs.docid"); empty for expressions and calculated fields.
    QString Origin() const { return m_originTable.isEmpty() ? QString() : m_originTable + u'.' + m_originColumn; }
    TDataSet& DataSet() const { return *m_ds; }

    bool IsNull() const;
    // The stored value: QString, qint64, double, bool, QDateTime, QByteArray; GUIDs as braced text.
    QVariant Value() const;
    void SetValue(const QVariant& value);
    void Clear() { SetValue(QVariant()); }
    // The value when the record was read (before the current edit).
    QVariant OldValue() const;

    QString AsString() const;
    void SetAsString(const QString& value);
    int AsInteger() const;
    void SetAsInteger(int value);
    qint64 AsLargeInt() const;
    void SetAsLargeInt(qint64 value);
    double AsFloat() const;
    void SetAsFloat(double value);
    // A one-character text field reads "T"/"1"/"J"/"Y" as true and is written as "T"/"F".
    bool AsBoolean() const;
    void SetAsBoolean(bool value);
    QDateTime AsDateTime() const;
    void SetAsDateTime(const QDateTime& value);
    QDate AsDate() const { return AsDateTime().date(); }
    QUuid AsGuid() const;
    void SetAsGuid(const QUuid& value);
    QByteArray AsBytes() const;
    void SetAsBytes(const QByteArray& value);
    // The text shown in grids and forms (dates in the locale's order with four-digit years).
    QString DisplayText() const;
    QString Text() const { return AsString(); }
    void SetText(const QString& value) { SetAsString(value); }

    // The display text of a value of this field (for grids that show other rows).
    QString DisplayTextOf(const QVariant& value) const;

private:
    friend class TDataSet;
    [[noreturn]] void convertError(const QVariant& value, const char* what) const;
    // The current value, borrowed for the length of one getter.
    da::TCellView cell() const;
    QString displayText(const da::TCellView& value) const;
    void store(const QVariant& value);

    TDataSet* m_ds;
    int m_index;
    QString m_name;
    TFieldType m_type;
    int m_size;
    TFieldKind m_kind;
    bool m_readOnly = false;
    bool m_required = false;
    bool m_key = false;
    bool m_autoInc = false;
    bool m_visible = true;
    QString m_originTable;
    QString m_originColumn;
};

// Fetch options of a dataset.
struct TFDFetchOptions {
    // fmAll: every row at open; fmOnDemand: RowsetSize rows at open and the next row sets as the
    // dataset moves past them or a view asks for more; fmManual: no rows until FetchAll (for
    // reading the field list); fmExactRecsMax: every row, and the open fails unless there are
    // exactly RecsMax of them.
    TFDFetchMode Mode = fmAll;
    // Rows per row set of an on-demand fetch.
    int RowsetSize = 50;
    // Most rows fetched; -1 = no limit.
    int RecsMax = -1;
    // cmFetched: RecordCount counts the fetched rows that pass the filter; cmTotal: the rows of
    // the whole result; cmVisible is refused at open.
    TFDRecordCountMode RecordCountMode = cmFetched;
    // False: memo and blob values of the update table are read when first asked for.
    bool Blobs = true;
    // Only the current row set is kept: rows passed are freed and moving back is refused.
    bool Unidirectional = false;
};

// Write-back options of a dataset; unset values come from the connection.
struct TFDDataSetUpdateOptions {
    std::optional<TUpdateMode> UpdateMode;
    std::optional<TFDLockMode> LockMode;
    std::optional<TFDLockPoint> LockPoint;
    std::optional<bool> LockWait;
    // The table rows are written to; empty = the table the columns come from.
    QString UpdateTableName;
    // Key fields separated by ";"; empty = the table's primary key.
    QString KeyFields;
    bool ReadOnly = false;
};

// Something that shows a dataset (a grid model, a form binding).
class TDataLink {
public:
    enum class Event { ActiveChanged, DataSetChanged, RecordChanged, Scrolled, StateChanged };
    virtual ~TDataLink() = default;
    virtual void dataEvent(Event event) = 0;
    // The current record changed: `field` is the one field that was set, null when the whole
    // record was read again. Links that do not care which field forward to dataEvent.
    virtual void recordChanged(TField* field)
    {
        Q_UNUSED(field);
        dataEvent(Event::RecordChanged);
    }
    // Rows are about to come in before visible row `row` (0-based; an insert, a fetched row
    // set: `count` rows from `row` on); the dataset still shows the rows as before. Each call is
    // followed by rowsInserted with the same rows once they show.
    virtual void rowsAboutToBeInserted(int row, int count)
    {
        Q_UNUSED(row);
        Q_UNUSED(count);
    }
    // The rows announced by rowsAboutToBeInserted show now. Links that show no rows forward to
    // dataEvent.
    virtual void rowsInserted(int row, int count)
    {
        Q_UNUSED(row);
        Q_UNUSED(count);
        dataEvent(Event::DataSetChanged);
    }
    // Visible row `row` is about to go (deleted, a cancelled insert); it still shows. Each call
    // is followed by rowRemoved once it has gone.
    virtual void rowAboutToBeRemoved(int row) { Q_UNUSED(row); }
    // Visible row `row` went.
    virtual void rowRemoved(int row)
    {
        Q_UNUSED(row);
        dataEvent(Event::DataSetChanged);
    }
    // The values or the state of visible row `row` changed (posted, edit started or ended).
    virtual void rowChanged(int row)
    {
        Q_UNUSED(row);
        dataEvent(Event::RecordChanged);
    }
    // The dataset is being destroyed: the link must drop its pointer to it and never use it again.
    virtual void dataSetDestroyed() = 0;
};

// A remembered row of a dataset: an owning value, copyable and comparable. It names the dataset
// that made it, the dataset's open (each Open starts a new one), its fetch generation (each
// Refresh starts a new one), the row's serial and, when the dataset has key fields, the row's
// key values. A default-constructed bookmark names no row.
struct TBookmark {
    quint64 DataSet = 0;
    quint64 Open = 0;
    quint64 Generation = 0;
    quint64 Serial = 0;
    QVariantList Key;

    bool IsNull() const { return Serial == 0; }
    friend bool operator==(const TBookmark&, const TBookmark&) = default;
};

// The rows of a query or table, held in memory, with a current record, states (browse, edit,
// insert), events, write-back by key to the update table, Locate, bookmarks, a client-side
// filter and calculated fields. All rows are fetched at open unless the fetch options say
// otherwise. Used on the thread of its connection; every value it hands out owns its memory.
class TDataSet : private TFDConnection::TClient {
public:
    using TNotifyEvent = std::function<void(TDataSet&)>;
    using TPostErrorEvent = std::function<void(TDataSet&, EDatabaseError&, TDataAction&)>;

    TDataSet();
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    // The component name used in log lines.
    const QString& Name() const;
    void SetName(const QString& name);

    TFDConnection* Connection() const;
    // Closes the dataset and puts it on another connection; raises EDatabaseError when called
    // on another thread than the connection's.
    void SetConnection(TFDConnection* connection);

    // Fetch and write-back options; checked when the dataset opens (an option this layer does
    // not build raises EDeveloperError naming it).
    TFDFetchOptions& FetchOptions();
    TFDDataSetUpdateOptions& UpdateOptions();
    const TFDDataSetUpdateOptions& UpdateOptions() const;
    TUpdateMode EffectiveUpdateMode() const;

    // ---- events (assign, detach with nullptr, re-attach by assigning again) ----
    TNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit, BeforePost, AfterPost;
    TNotifyEvent BeforeCancel, AfterCancel, BeforeDelete, AfterDelete;
    TNotifyEvent BeforeScroll, AfterScroll, OnNewRecord, OnCalcFields;
    TPostErrorEvent OnPostError;
    // An engine error of Delete, once BeforeDelete has run: fail (raise), abort (EAbort) or retry
    // (delete again). The row stays.
    TPostErrorEvent OnDeleteError;

    // ---- opening ----
    // Fetches the rows (all, or the first row set on demand). Raises EDatabaseError (engine
    // errors, unknown column in the filter), EDeveloperError for an option not built.
    void Open();
    void Close();
    bool Active() const;
    void SetActive(bool on) { on ? Open() : Close(); }
    // Fetches the rows a manual or on-demand open left out.
    void FetchAll();
    // True while an on-demand fetch has rows left to read.
    bool CanFetchMore() const;
    // Fetches row sets until at least one more visible row came in or the result ended;
    // returns the number of visible rows added.
    int FetchMore();
    // Reopens and returns to the record with the same key when it is still there.
    void Refresh();
    // Reads the current record again from the update table.
    void RefreshRecord();

    // ---- fields ----
    int FieldCount() const;
    TField& Fields(int index);
    // The field of that name (without case); raises EDatabaseError naming it when missing.
    TField& FieldByName(const QString& name);
    // The field of that name or nullptr.
    TField* FindField(const QString& name);
    QStringList FieldNames() const;
    // Adds a calculated field, filled by OnCalcFields; only while closed.
    void AddCalcField(const QString& name, TFieldType type, int size = 0);

    // ---- navigation ----
    void First();
    // Fetches the rest of an on-demand result and moves to the last row.
    void Last();
    void Next();
    void Prior();
    // Moves by n rows; returns the number actually moved. Moving back in a unidirectional
    // dataset raises EDeveloperError.
    int MoveBy(int distance);
    bool Eof() const;
    bool Bof() const;
    bool IsEmpty() const;
    // Visible rows (fetched rows that pass the filter); with cmTotal the rows of the whole
    // result (counted by the server without a filter, else fetched).
    int RecordCount() const;
    // 1-based number of the current row; 0 when there is none.
    int RecNo() const;
    void SetRecNo(int recNo);

    // A bookmark of the current row; a null bookmark when there is none.
    TBookmark GetBookmark() const;
    // True when the bookmark names a visible row of this dataset's current open.
    bool BookmarkValid(const TBookmark& bookmark) const;
    // Moves to a bookmarked row; raises EDatabaseError "Der gemerkte Datensatz ist nicht mehr
    // vorhanden." for a bookmark of another dataset, of an earlier open or of a row that is gone.
    void GotoBookmark(const TBookmark& bookmark);

    // Finds the first row whose key fields (separated by ";") have the values (one value, or a
    // QVariantList with one value per field) and makes it current; false leaves the position.
    // An on-demand dataset fetches on until it finds the row or the result ends.
    bool Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options = {});

    // ---- editing ----
    TDataSetState State() const;
    void Edit();
    void Insert();
    void Append();
    // Writes the record. On an engine error OnPostError decides: fail (raise, stay in edit),
    // abort (EAbort, stay in edit) or retry (write again with the values the handler set).
    void Post();
    void Cancel();
    void Delete();
    // Posts a pending edit or insert.
    void CheckBrowseMode();
    // True when a field of the record being edited has been set.
    bool Modified() const;

    // ---- filter ----
    QString Filter() const;
    // Sets the filter text; with filtering on, the rows are filtered again at once.
    void SetFilter(const QString& text);
    bool Filtered() const;
    // Switches filtering on or off; raises EDatabaseError for a bad filter text.
    void SetFiltered(bool on);

    // ---- controls ----
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const;
    void AddDataLink(TDataLink* link);
    void RemoveDataLink(TDataLink* link);

    // ---- for grids: values of any visible row without moving ----
    // The value of a visible row (the edit buffer for the row being edited or inserted); an
    // owning copy. NULL outside the rows.
    QVariant RowValue(int row, int fieldIndex) const;
    // The display text of a value of a visible row (see TField::DisplayText); empty outside the
    // rows. Grids call it for every cell they show.
    QString RowDisplayText(int row, int fieldIndex) const;
    // Visible rows as a grid shows them: RecordCount() plus the row being inserted.
    int ViewRowCount() const;

protected:
    // The command text of Open and the parameter values it binds.
    virtual QString selectSql() const = 0;
    virtual QVariant paramValue(const QString& name) const;
    // The update table when the options and the columns name none.
    virtual QString defaultUpdateTable() const { return {}; }
    [[noreturn]] void raise(const QString& message) const;
    void checkActive() const;
    // Renews this dataset's own record (class, active state, table or SQL text) in the
    // registry of open connections, under its connection's entry.
    void publishRecord() const;

private:
    friend class TField;
    struct Private;
    class Sink;

    // TFDConnection::TClient
    void connectionClosing() override;
    void connectionDestroyed() override;

    // The current value of a field (edit buffer, calculated row, fetched row), borrowed.
    da::TCellView currentCell(int index) const;
    // A value of a visible row (RowValue), borrowed until the rows or the edit buffer change.
    da::TCellView rowCell(int row, int fieldIndex) const;
    void setFieldValue(TField& field, const QVariant& value);
    QVariant oldValue(int index) const;

    std::unique_ptr<Private> d;
};

// A query: SQL text with ":name" parameters, opened (rows) or executed (no rows).
class TFDQuery : public TDataSet {
public:
    TFDQuery() = default;
    explicit TFDQuery(TFDConnection* connection) { SetConnection(connection); }

    const QString& SQL() const { return m_sql; }
    // Sets the command text; the dataset must be closed. Parameters of names that stay keep
    // their values.
    void SetSQL(const QString& sql);
    TFDParams& Params() { return m_params; }
    // The parameter of that name; raises EDatabaseError naming it when the text has none.
    TFDParam& ParamByName(const QString& name) { return m_params.ParamByName(name); }
    // Sets the text and opens.
    void Open(const QString& sql);
    using TDataSet::Open;
    // Runs the text without fetching rows; returns the rows written by the last statement.
    int ExecSQL();
    // Sets the text and runs it.
    int ExecSQL(const QString& sql);
    // Rows written by the last ExecSQL.
    int RowsAffected() const { return m_rowsAffected; }

protected:
    QString selectSql() const override { return m_sql; }
    QVariant paramValue(const QString& name) const override;

private:
    QString m_sql;
    TFDParams m_params;
    int m_rowsAffected = 0;
};

// A whole table by name ("SELECT * FROM <table>"), written back to the same table.
class TFDTable : public TDataSet {
public:
    TFDTable() = default;
    explicit TFDTable(TFDConnection* connection) { SetConnection(connection); }

    const QString& TableName() const { return m_table; }
    // Raises EDatabaseError when the name is not a plain table name.
    void SetTableName(const QString& table);

protected:
    QString selectSql() const override;
    QString defaultUpdateTable() const override { return m_table; }

private:
    QString m_table;
};

// A command that returns no rows: a statement text with parameters, executed.
class TFDCommand {
public:
    TFDCommand() = default;
    explicit TFDCommand(TFDConnection* connection) : m_connection(connection) {}

    TFDConnection* Connection() const { return m_connection; }
    void SetConnection(TFDConnection* connection) { m_connection = connection; }
    const QString& CommandText() const { return m_text; }
    void SetCommandText(const QString& text);
    TFDParams& Params() { return m_params; }
    TFDParam& ParamByName(const QString& name) { return m_params.ParamByName(name); }
    // Runs the text; returns the rows written by the last statement.
    int Execute();

private:
    TFDConnection* m_connection = nullptr;
    QString m_text;
    TFDParams m_params;
};

// The date-time as text in the locale's order with a four-digit year; the time is left out
// when it is midnight.
QString DateTimeDisplayText(const QDateTime& value, TFieldType type);

// A floating-point value as text in the locale, with up to fifteen significant digits.
QString FloatDisplayText(double value);

}  // namespace zv
