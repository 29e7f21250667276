#pragma once

#include <memory>
#include <vector>

#include <QString>
#include <QStringList>
#include <QVariant>

#include "database/dataaccess/data_types.h"
#include "database/dataaccess/fd_params.h"
#include "database/dataaccess/row_store.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "foundation/res_text.h"

namespace zv::da {

// A cursor read after its connection closed.
ZV_RESTEXT(rsDaCursorClosed, "Die Datenbankverbindung wurde geschlossen; die Datenmenge kann nicht weiterlesen.");

// A column of a result or a table as the engine describes it.
struct TColumnDesc {
    QString name;
    TFieldType type = ftUnknown;
    int size = 0;          // characters of a text column; 0 when the type has no size
    bool autoInc = false;  // numbered by the engine (identity, auto-increment)
    bool required = false;
    bool primaryKey = false;
    QString table;         // base table and column, empty for expressions
    QString origin;
};

// Receives the result rows of a statement. Values are in the layer's stored form for the
// column's type: text, integer, double, bool, date-time, bytes; GUIDs as braced text.
class TRowSink {
public:
    virtual ~TRowSink() = default;
    virtual void setColumns(std::vector<TColumnDesc> columns) = 0;
    // True when the column's values are not to be read now (a memo or blob read on demand);
    // the backend then marks the value deferred.
    virtual bool deferColumn(int column) const
    {
        Q_UNUSED(column);
        return false;
    }
    // Starts the next row: the backend sets its values in the store returned (beginRow() has
    // been called on it) and then calls rowDone().
    virtual TRowStore& beginRow() = 0;
    // The row is filled; returns false to stop fetching.
    virtual bool rowDone() = 0;
};

// A sink that keeps the first row of the last result.
class TFirstRowSink : public TRowSink {
public:
    void setColumns(std::vector<TColumnDesc> c) override
    {
        columns = std::move(c);
        m_store.reset(static_cast<int>(columns.size()));
        hasRow = false;
    }
    TRowStore& beginRow() override
    {
        m_store.clear();
        m_store.beginRow();
        return m_store;
    }
    bool rowDone() override
    {
        m_store.appendRow();
        hasRow = true;
        return false;
    }
    // A value of the row; NULL when the result had no row.
    QVariant value(int column) const { return hasRow ? m_store.value(0, column) : QVariant(); }
    // The first value of the row; NULL when the result had no row.
    QVariant first() const { return hasRow && !columns.empty() ? value(0) : QVariant(); }

    std::vector<TColumnDesc> columns;
    bool hasRow = false;

private:
    TRowStore m_store;
};

// What one statement did.
struct TExecResult {
    bool hasRows = false;     // the statement has a result set (possibly empty)
    qint64 rowsAffected = 0;  // rows written by INSERT/UPDATE/DELETE
    QVariant lastInsertId;    // id the engine gave an inserted row, when it tells
};

// An open select whose rows are read a row set at a time. While it is open its connection
// still runs every other statement, and other connections can still write and commit: how each
// engine keeps that true is said at its openCursor. A cursor whose connection has closed raises
// EDatabaseError instead of reading.
class TEngineCursor {
public:
    virtual ~TEngineCursor() = default;
    // Reads up to `rows` rows (all remaining when rows <= 0) into the sink; returns false when
    // the result has ended.
    virtual bool fetch(int rows, TRowSink& sink) = 0;
    // One of the rows read has been deleted from the database: a cursor that resumes by the
    // position of the next row counts one row less.
    virtual void rowDeleted() {}
};

// One engine. Used only by TFDConnection, on the thread that opened it.
class TEngineBackend {
public:
    virtual ~TEngineBackend() = default;
    virtual TFDEngine engine() const = 0;
    // Connects with the connection's parameters; the user and password come from the login.
    virtual void open(TFDConnectionParams& params, const QString& user, const QString& password) = 0;
    virtual void close() = 0;
    // Runs one prepared statement with one value per "?"; rows go to sink (when given).
    virtual TExecResult execute(const TSqlStatement& statement, const std::vector<QVariant>& values,
                                TRowSink* sink) = 0;
    // Opens a cursor over one select; its columns go to the sink, no rows yet.
    virtual std::unique_ptr<TEngineCursor> openCursor(const TSqlStatement& statement,
                                                      const std::vector<QVariant>& values, TRowSink& sink) = 0;
    virtual void startTransaction(TFDTxIsolation isolation) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // Maximum run time of one statement in milliseconds; 0 or less = no limit.
    virtual void setCommandTimeout(int ms) = 0;

    virtual QStringList tableNames() = 0;
    // The table's columns with their types, sizes and primary-key flags.
    virtual std::vector<TColumnDesc> tableColumns(const QString& table) = 0;
    virtual QStringList indexNames(const QString& table) = 0;
    virtual QStringList generatorNames() = 0;
    virtual QStringList procedureNames() = 0;
    // Forgets cached table descriptions (after a schema change).
    virtual void invalidateMetadata() {}
};

std::unique_ptr<TEngineBackend> CreateSqliteBackend();
std::unique_ptr<TEngineBackend> CreateQtSqlBackend(TFDEngine engine);

// The stored form of a value for a column type (see TRowSink); invalid stays NULL. Values
// that do not convert are kept as they are; the field getters report them.
QVariant StoredValue(const QVariant& value, TFieldType type);

// A MySQL/MariaDB sql_mode without the flags that change how texts and names are quoted
// (NO_BACKSLASH_ESCAPES, ANSI_QUOTES and the ANSI set that holds it), in the given order.
QString MySqlModeForLiterals(const QString& sqlMode);

// The engine's display name for messages ("SQLite", "MySQL", "Firebird", "SQL Server").
QString EngineName(TFDEngine engine);

// The field type of a declared column type ("TEXT(30)", "VARCHAR(30)", "INTEGER", ...) and
// the size it declares.
TFieldType FieldTypeFromDecl(const QString& declaredType, int* size);

}  // namespace zv::da
