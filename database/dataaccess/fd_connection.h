#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariant>

#include "database/dataaccess/connection_registry.h"
#include "database/dataaccess/data_types.h"
#include "database/dataaccess/fd_params.h"

namespace zv {

class TDataSet;
class TFDQuery;
class TFDCommand;
namespace da {
class TEngineBackend;
class TEngineCursor;
class TRowSink;
struct TColumnDesc;
}  // namespace da

// Transaction options of a connection.
struct TFDTxOptions {
    TFDTxIsolation Isolation = xiReadCommitted;
};

// Resource options: the command time-out in milliseconds (-1 or 0 = none); built on SQLite and
// MariaDB, refused at connect on Firebird and SQL Server.
struct TFDResourceOptions {
    int CmdExecTimeout = -1;
};

// How datasets write their rows back. A dataset uses these unless it sets its own.
struct TFDUpdateOptions {
    TUpdateMode UpdateMode = upWhereKeyOnly;
    TFDLockMode LockMode = lmNone;
    TFDLockPoint LockPoint = lpDeferred;
    bool LockWait = false;
};

// A column of a table as the metadata functions report it.
struct TFDFieldDef {
    QString Name;
    TFieldType DataType = ftUnknown;
    int Size = 0;
    bool Required = false;
    bool InPrimaryKey = false;
};

// One connection to one database: a SQLite file (plain or encrypted, through SQLCipher) or a
// MariaDB/MySQL, Firebird or SQL Server database (through Qt SQL). Parameters are the
// connection's named parameters ("DriverID", "Database", "Server", "Port", "User_Name",
// "Password", "Encrypt", "NewPassword", "BusyTimeout", "Synchronous", "LockingMode",
// "GUIDFormat", "OpenMode", ...); parameters the engine does not use are ignored, and a value
// of a parameter it uses that it cannot build refuses the connect with EDeveloperError.
//
// Thread rule: a connection is used only on the thread that opened it; every call from another
// thread raises EDatabaseError. A worker builds its own connection with CopyFrom().
//
// MS Access files ("MSAcc") are opened only with "OpenMode" = "ReadOnly", read through
// mdbtools' ODBC driver (EDriverMissing when it is not installed); otherwise they are refused
// with EDatabaseError.
class TFDConnection {
public:
    // What the connection knows of a dataset on it.
    class TClient {
    public:
        // The connection is closing: the dataset closes (and drops its open cursor).
        virtual void connectionClosing() = 0;
        // The connection is being destroyed: the dataset closes and forgets it.
        virtual void connectionDestroyed() = 0;

    protected:
        ~TClient() = default;
    };

    // The value of a ":name" marker of a command text.
    using TParamLookup = std::function<QVariant(const QString& name)>;
    // Asks for user name and password before a connect; false = the user cancelled.
    using TLoginHandler = std::function<bool(TFDConnection& connection, QString& userName, QString& password)>;

    TFDConnection();
    ~TFDConnection();
    TFDConnection(const TFDConnection&) = delete;
    TFDConnection& operator=(const TFDConnection&) = delete;

    TFDConnectionParams& Params() { return m_params; }
    const TFDConnectionParams& Params() const { return m_params; }
    // The "DriverID" parameter.
    QString DriverName() const { return m_params.DriverID(); }
    // The engine named by "DriverID".
    TFDEngine Engine() const;

    TFDTxOptions& TxOptions() { return m_txOptions; }
    TFDResourceOptions& ResourceOptions() { return m_resourceOptions; }
    TFDUpdateOptions& UpdateOptions() { return m_updateOptions; }
    const TFDUpdateOptions& UpdateOptions() const { return m_updateOptions; }

    // The kind of owner, as the registry of open connections reports it (0: none given).
    int Tag() const { return m_tag; }
    void SetTag(int tag);

    // Whether a login handler is asked before connecting.
    bool LoginPrompt() const { return m_loginPrompt; }
    void SetLoginPrompt(bool on) { m_loginPrompt = on; }
    // This connection's login handler; without one the application-wide default is asked.
    TLoginHandler OnLogin;
    // The application-wide login dialog, installed at start-up.
    static void SetDefaultLoginHandler(TLoginHandler handler);
    // The user name and password of the last login (or set by SetLoginValues).
    QString LoginUserName() const { return m_loginUser; }
    QString LoginPassword() const { return m_loginPassword; }
    // Gives the login values so that the next connect does not ask.
    void SetLoginValues(const QString& userName, const QString& password);
    // Drops the login values, so that the next connect with the prompt switched on asks again.
    void ForgetLoginValues();

    // Fired after a connect and after a disconnect.
    std::function<void(TFDConnection&)> AfterConnect;
    std::function<void(TFDConnection&)> AfterDisconnect;

    // Connects; nothing when connected. Raises EDeveloperError naming a parameter value or an
    // option the engine does not build, EDatabaseError (engine errors, wrong key),
    // EDriverMissing when the engine's driver is not installed, EAbort when the login is
    // cancelled. A missing SQLite file is created.
    void Open();
    // Disconnects and closes the datasets on this connection; nothing when closed.
    void Close();
    bool Connected() const { return m_backend != nullptr; }
    void SetConnected(bool on) { on ? Open() : Close(); }

    // Copies parameters, options and login values of another connection (for a worker's own
    // connection). The copy is closed.
    void CopyFrom(const TFDConnection& other);

    // Runs a command text (one or several statements) and returns the rows written by the last
    // statement. Values bind to the distinct ":name" markers in order of first appearance.
    // Raises EDatabaseError; a marker without value raises naming the parameter.
    int ExecSQL(const QString& sql, const QVariantList& values = {});
    // The same with a data type per value (a GUID or date given as text binds as that type).
    int ExecSQL(const QString& sql, const QVariantList& values, const std::vector<TFieldType>& types);
    // The first value of the last statement that yields rows; NULL when it yields none.
    QVariant ExecSQLScalar(const QString& sql, const QVariantList& values = {});
    // Sends one statement to the engine exactly as it stands: not split at ";", no ":name"
    // parameters, no escapes expanded. For statement texts the program writes itself that the
    // layer would take apart (a procedure body with local variables named ":name"), never for
    // text from outside. Returns the rows written; raises EDatabaseError.
    int ExecSQLRaw(const QString& sql);

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return m_inTransaction; }

    // Names of the database's own tables (no views, no system tables), sorted.
    QStringList GetTableNames();
    // The columns of a table with types and sizes; empty when the table does not exist.
    std::vector<TFDFieldDef> GetFieldDefs(const QString& table);
    QStringList GetFieldNames(const QString& table);
    // The primary-key columns of a table, in key order as far as the engine tells.
    QStringList GetKeyFieldNames(const QString& table);
    QStringList GetIndexNames(const QString& table);
    // Firebird generators, SQL Server sequences; empty elsewhere.
    QStringList GetGeneratorNames();
    QStringList GetStoredProcNames();

private:
    friend class TDataSet;
    friend class TFDQuery;
    friend class TFDCommand;

    // ---- used by the datasets of this layer ----
    struct TExecOutcome {
        qint64 rowsAffected = 0;
        QVariant lastInsertId;
        bool hadRows = false;
    };
    // Runs every statement of the text; rows of each statement with a result go to sink. An
    // engine error names `table` when given, else the statement's first words.
    TExecOutcome Execute(const QString& sql, const TParamLookup& params, da::TRowSink* sink,
                         const QString& table = QString());
    // Opens a cursor over the one statement of a select text; its columns go to sink. The
    // cursor is closed with the connection.
    std::unique_ptr<da::TEngineCursor> OpenCursor(const QString& sql, const TParamLookup& params,
                                                  da::TRowSink& sink);
    std::vector<da::TColumnDesc> TableColumns(const QString& table);
    void BeginDataSetLock(TFDTxIsolation isolation);
    // Registers a dataset; raises EDatabaseError on another thread than the connection's.
    void RegisterDataSet(TClient* ds);
    void UnregisterDataSet(TClient* ds);

private:
    void checkThread() const;
    // Renews this connection's own values in the registry of open connections.
    void publishState();
    // Calls action for each attached dataset that is still attached when its turn comes.
    void forEachDataSet(const std::function<void(TClient*)>& action);
    da::TEngineBackend& backend();

    TFDConnectionParams m_params;
    TFDTxOptions m_txOptions;
    TFDResourceOptions m_resourceOptions;
    TFDUpdateOptions m_updateOptions;
    bool m_loginPrompt = false;
    bool m_loginGiven = false;
    QString m_loginUser;
    QString m_loginPassword;
    std::unique_ptr<da::TEngineBackend> m_backend;
    QThread* m_thread = nullptr;
    bool m_inTransaction = false;
    std::vector<TClient*> m_datasets;
    int m_tag = 0;
};

// A transaction of the connection begun only when none is open, so that a caller's transaction
// takes the work in. Commit commits only a transaction begun here; one begun here and not
// committed is rolled back when the guard goes, a failing rollback written to the error log
// under the given context (nothing written without one).
class OwnTransaction {
public:
    explicit OwnTransaction(TFDConnection& connection, QString logContext = {});
    ~OwnTransaction();
    OwnTransaction(const OwnTransaction&) = delete;
    OwnTransaction& operator=(const OwnTransaction&) = delete;

    void Commit();
    // Whether the transaction was begun here.
    bool Own() const { return m_own; }

private:
    TFDConnection& m_connection;
    QString m_logContext;
    bool m_own;
    bool m_committed = false;
};

}  // namespace zv
