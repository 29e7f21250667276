#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QStringDecoder>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include "database/dataaccess/data_types.h"
#include "database/dataaccess/db_errors.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dataaccess/fd_params.h"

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
    const QVariant& raw() const;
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
    // fmAll: every row at open; fmManual: no rows until FetchAll (for reading the field list).
    TFDFetchMode Mode = fmAll;
    // Most rows fetched; -1 = no limit.
    int RecsMax = -1;
    TFDRecordCountMode RecordCountMode = cmFetched;
    // False: memo and blob values of the update table are read when first asked for.
    bool Blobs = true;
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
};

using TBookmark = const void*;

// The rows of a query or table, held in memory, with a current record, states (browse, edit,
// insert), events, write-back by key to the update table, Locate, bookmarks, a client-side
// filter and calculated fields. All rows are fetched at open unless the fetch options say
// otherwise. Used on the thread of its connection.
class TDataSet {
public:
    using TNotifyEvent = std::function<void(TDataSet&)>;
    using TPostErrorEvent = std::function<void(TDataSet&, EDatabaseError&, TDataAction&)>;

    TDataSet();
    virtual ~TDataSet();
    TDataSet(const TDataSet&) = delete;
    TDataSet& operator=(const TDataSet&) = delete;

    // The component name used in log lines.
    const QString& Name() const { return m_name; }
    void SetName(const QString& name) { m_name = name; }

    TFDConnection* Connection() const { return m_connection; }
    void SetConnection(TFDConnection* connection);

    TFDFetchOptions& FetchOptions() { return m_fetch; }
    TFDDataSetUpdateOptions& UpdateOptions() { return m_update; }
    TUpdateMode EffectiveUpdateMode() const;

    // ---- events (assign, detach with nullptr, re-attach by assigning again) ----
    TNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit, BeforePost, AfterPost;
    TNotifyEvent BeforeCancel, AfterCancel, BeforeDelete, AfterDelete;
    TNotifyEvent BeforeScroll, AfterScroll, OnNewRecord, OnCalcFields;
    TPostErrorEvent OnPostError;

    // ---- opening ----
    // Fetches the rows. Raises EDatabaseError (engine errors, unknown column in the filter).
    void Open();
    void Close();
    bool Active() const { return m_state != dsInactive; }
    void SetActive(bool on) { on ? Open() : Close(); }
    // Fetches the rows a manual-fetch open left out.
    void FetchAll();
    // Reopens and returns to the record with the same key when it is still there.
    void Refresh();
    // Reads the current record again from the update table.
    void RefreshRecord();

    // ---- fields ----
    int FieldCount() const { return static_cast<int>(m_fields.size()); }
    TField& Fields(int index) { return *m_fields[static_cast<size_t>(index)]; }
    // The field of that name (without case); raises EDatabaseError naming it when missing.
    TField& FieldByName(const QString& name);
    // The field of that name or nullptr.
    TField* FindField(const QString& name);
    QStringList FieldNames() const;
    // Adds a calculated field, filled by OnCalcFields; only while closed.
    void AddCalcField(const QString& name, TFieldType type, int size = 0);

    // ---- navigation ----
    void First();
    void Last();
    void Next();
    void Prior();
    // Moves by n rows; returns the number actually moved.
    int MoveBy(int distance);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const { return m_view.empty() && m_state != dsInsert; }
    // Visible rows (fetched rows that pass the filter).
    int RecordCount() const;
    // 1-based number of the current row; 0 when there is none.
    int RecNo() const;
    void SetRecNo(int recNo);

    TBookmark GetBookmark() const;
    bool BookmarkValid(TBookmark bookmark) const;
    // Moves to a bookmarked row; raises EDatabaseError when the row is gone.
    void GotoBookmark(TBookmark bookmark);

    // Finds the first row whose key fields (separated by ";") have the values (one value, or a
    // QVariantList with one value per field) and makes it current; false leaves the position.
    bool Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options = {});

    // ---- editing ----
    TDataSetState State() const { return m_state; }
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
    QString Filter() const { return m_filterText; }
    // Sets the filter text; with filtering on, the rows are filtered again at once.
    void SetFilter(const QString& text);
    bool Filtered() const { return m_filtered; }
    // Switches filtering on or off; raises EDatabaseError for a bad filter text.
    void SetFiltered(bool on);

    // ---- controls ----
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_controlsDisabled > 0; }
    void AddDataLink(TDataLink* link);
    void RemoveDataLink(TDataLink* link);

    // ---- for grids: values of any visible row without moving ----
    QVariant RowValue(int row, int fieldIndex) const;

    // ---- internals used by TField and TFDConnection ----
    const QVariant& currentValue(int index) const
    {
        // Browsing fetched rows is the common case and answered here.
        if (m_state == dsBrowse && m_cur >= 0 && !m_calcTarget && !m_hasDeferred)
            return m_view[static_cast<size_t>(m_cur)][index];
        return otherValue(index);
    }
    void setFieldValue(TField& field, const QVariant& value);
    QVariant oldValue(int index) const;
    void detachConnection();

protected:
    // The command text of Open and the parameter values it binds.
    virtual QString selectSql() const = 0;
    virtual QVariant paramValue(const QString& name) const;
    // The update table when the options and the columns name none.
    virtual QString defaultUpdateTable() const { return {}; }
    [[noreturn]] void raise(const QString& message) const;
    void checkActive() const;

private:
    class Sink;
    friend class Sink;
    struct UpdateInfo;

    void fetch(bool rows);
    void buildView();
    void notify(TDataLink::Event event, TField* field = nullptr);
    void setState(TDataSetState state);
    void doBeforeScroll();
    void doAfterScroll();
    void calcRow(QVariant* row);
    void beginNewRecord(bool append);
    void writeRecord();
    void releaseLock(bool commit);
    const UpdateInfo& updateInfo();
    QString whereClause(std::vector<QVariant>& values, const QVariant* row, bool allChanged, bool keyOnly = false);
    // The current value outside plain browsing: calculated fields being filled, the edit
    // buffer, no current row, a memo or blob not read yet.
    const QVariant& otherValue(int index) const;
    const QVariant& resolve(QVariant* row, int index);
    void resolveRow(QVariant* row);
    bool m_hasDeferred = false;
    int viewIndexOf(const QVariant* row) const;
    QVariant* currentRow() const;

    QString m_name;
    TFDConnection* m_connection = nullptr;
    TFDFetchOptions m_fetch;
    TFDDataSetUpdateOptions m_update;
    TDataSetState m_state = dsInactive;

    std::vector<std::unique_ptr<TField>> m_fields;
    struct CalcDef {
        QString name;
        TFieldType type;
        int size;
    };
    std::vector<CalcDef> m_calcDefs;
    int m_dataCols = 0;
    int m_cols = 0;

    QVariant* allocRow();
    void clearRows();
    QString arenaText(const char* utf8, int bytes, QStringDecoder& decoder);
    std::vector<char16_t*> m_textBlocks;
    size_t m_textUsed = 0;
    size_t m_textCap = 0;
    struct RowBlock {
        QVariant* data;
        size_t used;
        size_t capacity;
    };
    std::vector<RowBlock> m_blocks;
    QVariant* m_lastAlloc = nullptr;
    // The row lists of a large fetch reuse memory that closed datasets of the thread gave back:
    // fresh pages for every fetch cost more than the fetch's own work.
    static void* takeListMemory(size_t bytes);
    static void giveListMemory(void* p, size_t bytes);
    template <class T>
    struct ListAllocator {
        using value_type = T;
        ListAllocator() = default;
        template <class U>
        ListAllocator(const ListAllocator<U>&) noexcept
        {
        }
        T* allocate(size_t n) { return static_cast<T*>(takeListMemory(n * sizeof(T))); }
        void deallocate(T* p, size_t n) noexcept { giveListMemory(p, n * sizeof(T)); }
        template <class U>
        bool operator==(const ListAllocator<U>&) const noexcept
        {
            return true;
        }
    };
    using RowList = std::vector<QVariant*, ListAllocator<QVariant*>>;
    RowList m_rows;
    RowList m_view;
    int m_cur = -1;
    bool m_bof = true;
    bool m_eof = true;
    bool m_rowsPending = false;

    std::vector<QVariant> m_buf;
    std::vector<char> m_changed;
    QVariant* m_editRow = nullptr;
    int m_insertAt = 0;
    QVariant* m_calcTarget = nullptr;
    bool m_lockHeld = false;

    QString m_filterText;
    bool m_filtered = false;
    std::unique_ptr<TFilterExpression> m_filter;

    int m_controlsDisabled = 0;
    bool m_pendingNotify = false;
    std::vector<TDataLink*> m_links;
    std::unique_ptr<UpdateInfo> m_updateInfo;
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

// The value a parameter binds with: its value converted by its data type.
QVariant ParamBindValue(const TFDParam& param);

// The date-time as text in the locale's order with a four-digit year; the time is left out
// when it is midnight.
QString DateTimeDisplayText(const QDateTime& value, TFieldType type);

}  // namespace zv
