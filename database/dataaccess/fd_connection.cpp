/*
 * Opens one database through a backend chosen by driver id and runs command texts on it. Open
 * checks the options, settles the login and keeps the backend once its own open has succeeded;
 * statements and metadata calls then reach it through backend(), which raises when closed or on
 * the wrong thread. Texts are split into statements whose markers are looked up and bound before
 * each goes to the backend. Attached datasets are told before the backend goes, and
 * m_inTransaction is the shared record of an open transaction that Commit, Rollback and
 * OwnTransaction act on.
 */
#include "database/dataaccess/fd_connection.h"

#include <algorithm>
#include <mutex>

#include <QHash>
#include <QRegularExpression>

#include "database/dataaccess/db_errors.h"
#include "database/dataaccess/engine_backend.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "database/dataaccess/text_memo.h"
#include "foundation/exceptions.h"
#include "foundation/res_text.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

ZV_RESTEXT(rsDaAccessUnsupported,
           "Microsoft-Access-Datenbanken (\"%1\") können auf diesem System nicht geöffnet werden.");
ZV_RESTEXT(rsDaUnknownDriver, "Unbekannter Datenbanktreiber \"%1\".");
ZV_RESTEXT(rsDaNotConnected, "Die Datenbankverbindung ist nicht geöffnet.");
ZV_RESTEXT(rsDaWrongThread,
           "Die Datenbankverbindung wurde in einem anderen Thread geöffnet und kann hier nicht benutzt "
           "werden.");
ZV_RESTEXT(rsDaParamNoValue, "Für den Parameter \"%1\" wurde kein Wert übergeben.");
ZV_RESTEXT(rsDaParamRefused, "Entwickler: der Verbindungsparameter %1=%2 wird nicht unterstützt.");
ZV_RESTEXT(rsDaConnOptionRefused, "Entwickler: die Option %1 wird für %2 nicht unterstützt.");

// The parameters this layer reads whose values are checked before a connect: each value is
// used as given or the connect is refused, never ignored.
struct ParamRule {
    const char* name;
    const char* pattern;  // the values that are built, as a whole-text pattern without case
    // On other engines the row is skipped: JournalMode=foo is refused on SQLite and passes unread
    // on MySQL.
    bool sqliteOnly;
};
constexpr ParamRule kParamRules[] = {
    {"BusyTimeout", "\\d+", true},
    {"Synchronous", "off|normal|full|extra|[0-3]", true},
    {"LockingMode", "normal|exclusive", true},
    {"JournalMode", "delete|truncate|persist|memory|wal|off", true},
    {"CacheSize", "-?\\d+", true},
    {"ForeignKeys", "on|off|true|false|yes|no|1|0", true},
    {"OpenMode", "readwrite|readonly|create|openorcreate", false},
    {"Port", "\\d+", false},
    {"RoleName", "[^;]*", false},
    {"OSAuthent", "yes|no", false},
    // SQLCipher's cipher; GUIDs are always kept as their braced text.
    {"Encrypt", "aes-256", true},
    {"GUIDFormat", "string", true},
};

void checkConnectionOptions(const TFDConnectionParams& params, const TFDResourceOptions& resources, TFDEngine engine)
{
    for (const ParamRule& rule : kParamRules) {
        const QString name = QString::fromLatin1(rule.name);
        const QString value = params.Value(name).trimmed();
        // An empty value counts as not given, so the engine's own default applies instead of a
        // refusal.
        if (value.isEmpty() || (rule.sqliteOnly && engine != TFDEngine::SQLite))
            continue;
        // The group makes both anchors cover every alternative. Without it "off|normal|full" would
        // accept "abnormal", since the middle alternative would stand unanchored.
        const QRegularExpression re(QStringLiteral("^(?:%1)$").arg(QString::fromLatin1(rule.pattern)),
                                    QRegularExpression::CaseInsensitiveOption);
        if (!re.match(value).hasMatch())
            throw EDeveloperError(LoadResString(rsDaParamRefused).arg(name, value));
    }
    // Firebird 3 and the SQL Server driver have no statement time-out this layer could set.
    if (resources.CmdExecTimeout > 0 && (engine == TFDEngine::Firebird || engine == TFDEngine::MSSQL))
        throw EDeveloperError(LoadResString(rsDaConnOptionRefused)
                                  .arg(QStringLiteral("ResourceOptions.CmdExecTimeout"), da::EngineName(engine)));
}

// Guards defaultLogin(), which connections on several threads may read while it is being replaced.
// Being a local static, it is built on first use, whatever the order of static initialisation.
std::mutex& loginMutex()
{
    static std::mutex m;
    return m;
}

TFDConnection::TLoginHandler& defaultLogin()
{
    static TFDConnection::TLoginHandler handler;
    return handler;
}

}  // namespace

TFDConnection::TFDConnection()
{
    da::RegistryAdd(this);
    publishState();
}

TFDConnection::~TFDConnection()
{
    da::RegistryRemove(this);
    // Datasets forget the connection first and the list is emptied, so the Close below does not
    // call connectionClosing on datasets that have already let go.
    forEachDataSet([](TClient* ds) { ds->connectionDestroyed(); });
    m_datasets.clear();
    // On another thread Close would raise from checkThread, so it is skipped and the backend goes
    // with its member. Nothing may escape a destructor, hence the catch-all.
    if (m_backend && m_thread == QThread::currentThread()) {
        try {
            Close();
        } catch (...) {
        }
    }
}

void TFDConnection::forEachDataSet(const std::function<void(TClient*)>& action)
{
    // A dataset's handlers may free or detach other datasets of this connection: only those
    // still attached when their turn comes are called.
    for (TClient* ds : std::vector<TClient*>(m_datasets))
        if (std::find(m_datasets.begin(), m_datasets.end(), ds) != m_datasets.end())
            action(ds);
}

void TFDConnection::SetTag(int tag)
{
    m_tag = tag;
    publishState();
}

void TFDConnection::publishState()
{
    da::RegistryUpdate(this, m_tag, DriverName(), m_backend != nullptr, static_cast<int>(m_datasets.size()));
}

TFDEngine TFDConnection::Engine() const
{
    return EngineFromDriverID(DriverName().trimmed());
}

void TFDConnection::SetDefaultLoginHandler(TLoginHandler handler)
{
    std::lock_guard lock(loginMutex());
    defaultLogin() = std::move(handler);
}

void TFDConnection::SetLoginValues(const QString& userName, const QString& password)
{
    m_loginUser = userName;
    m_loginPassword = password;
    // A flag of its own, because an empty user name and password given on purpose must also keep
    // the prompt away.
    m_loginGiven = true;
}

void TFDConnection::ForgetLoginValues()
{
    m_loginUser.clear();
    m_loginPassword.clear();
    m_loginGiven = false;
}

// Everything up to the backend's own open works on a local pointer, so a refused option, a
// cancelled login or an engine error leaves the connection closed and free to be opened again.
void TFDConnection::Open()
{
    if (m_backend)
        return;
    const TFDEngine engine = Engine();
    std::unique_ptr<da::TEngineBackend> backend;
    switch (engine) {
    case TFDEngine::SQLite:
        backend = da::CreateSqliteBackend();
        break;
    case TFDEngine::MySQL: case TFDEngine::Firebird: case TFDEngine::MSSQL:
        backend = da::CreateQtSqlBackend(engine);
        break;
    case TFDEngine::MSAccess:
        // Access files are only read, by the imports that take data from them.
        if (m_params.Value(QStringLiteral("OpenMode")).compare(u"ReadOnly", Qt::CaseInsensitive) != 0)
            throw EDatabaseError(LoadResString(rsDaAccessUnsupported).arg(m_params.Database()));
        backend = da::CreateQtSqlBackend(engine);
        break;
    case TFDEngine::Unknown:
        throw EDatabaseError(LoadResString(rsDaUnknownDriver).arg(DriverName()));
    }

    // Comes before the login, so that nobody is asked for a password for a connect that its
    // options already rule out.
    checkConnectionOptions(m_params, m_resourceOptions, engine);
    QString user = m_loginGiven ? m_loginUser : m_params.UserName();
    QString password = m_loginGiven ? m_loginPassword : m_params.Password();
    // The handler receives the values from the parameters as a starting point and changes them in
    // place.
    if (m_loginPrompt && !m_loginGiven) {
        TLoginHandler handler = OnLogin;
        if (!handler) {
            // The handler is copied under the lock and called after it is released. A login dialog
            // can stay open for long, and a handler that touched the default itself would deadlock
            // on this non-recursive mutex.
            std::lock_guard lock(loginMutex());
            handler = defaultLogin();
        }
        // With neither an own nor a default handler the connect goes on with the parameter values,
        // unasked.
        if (handler) {
            if (!handler(*this, user, password))
                throw EAbort();
            // Kept for LoginUserName, LoginPassword and CopyFrom. m_loginGiven stays false, so
            // after a Close the next Open with the prompt on asks again.
            m_loginUser = user;
            m_loginPassword = password;
        }
    }
    // Noted before the open, which is handed m_params itself; afterwards the key in force is taken
    // from Password.
    const bool rekeying = engine == TFDEngine::SQLite && !m_params.Value(QStringLiteral("NewPassword")).isEmpty();
    backend->open(m_params, user, password);
    // From here on Connected() is true and the connection belongs to this thread until Close.
    m_backend = std::move(backend);
    m_thread = QThread::currentThread();
    m_inTransaction = false;
    if (m_resourceOptions.CmdExecTimeout > 0)
        m_backend->setCommandTimeout(m_resourceOptions.CmdExecTimeout);
    // The new key is the password of every later login on this connection.
    if (rekeying && (m_loginGiven || !m_loginPassword.isEmpty()))
        m_loginPassword = m_params.Password();
    publishState();
    da::RegistryTouch(this);
    if (AfterConnect)
        AfterConnect(*this);
}

void TFDConnection::Close()
{
    if (!m_backend)
        return;
    checkThread();
    // Datasets close while the backend still exists, because their cursors live on it. They stay
    // registered, so they remain attached for a later Open.
    forEachDataSet([](TClient* ds) { ds->connectionClosing(); });
    // Uncommitted work is dropped explicitly. A database error here is swallowed so that the
    // backend is closed all the same.
    if (m_inTransaction) {
        try {
            m_backend->rollback();
        } catch (const EDatabaseError&) {
        }
    }
    m_backend->close();
    m_backend.reset();
    // A closed connection has no thread, so the next Open may come from another one.
    m_thread = nullptr;
    m_inTransaction = false;
    publishState();
    // Runs last, so the handler sees a closed connection and may reopen it.
    if (AfterDisconnect)
        AfterDisconnect(*this);
}

// The tag, the event handlers, the login handler and the datasets stay this connection's own.
void TFDConnection::CopyFrom(const TFDConnection& other)
{
    m_params = other.m_params;
    m_txOptions = other.m_txOptions;
    m_resourceOptions = other.m_resourceOptions;
    m_updateOptions = other.m_updateOptions;
    m_loginPrompt = other.m_loginPrompt;
    m_loginUser = other.m_loginUser;
    m_loginPassword = other.m_loginPassword;
    // Any login value known to the source counts as given here. A source that got its password
    // from the dialog has the flag off, yet its copy connects without asking, as a worker thread
    // needs.
    m_loginGiven = other.m_loginGiven || !other.m_loginPassword.isEmpty() || !other.m_loginUser.isEmpty();
    // The copied driver shows in the registry before the first open.
    publishState();
}

void TFDConnection::checkThread() const
{
    // Passes while closed, so datasets can be registered before the first open from whichever
    // thread.
    if (m_backend && m_thread != QThread::currentThread())
        throw EDatabaseError(LoadResString(rsDaWrongThread));
}

da::TEngineBackend& TFDConnection::backend()
{
    if (!m_backend)
        throw EDatabaseError(LoadResString(rsDaNotConnected));
    checkThread();
    return *m_backend;
}

namespace {

// The statements of a command text for an engine. Command texts repeat (inserts in a loop, the
// same search): their prepared form is kept.
std::vector<TSqlStatement> statementsOf(const QString& sql, TFDEngine engine)
{
    // One cache per thread needs no lock, and one per engine keeps the same text preprocessed for
    // two engines apart. The engine's numeric value is the index, so TFDEngine must not grow past
    // six values without this array growing too.
    thread_local QHash<QString, std::vector<TSqlStatement>> cache[6];
    return da::MemoByText(cache[static_cast<int>(engine)], sql, [&] { return PreprocessSql(sql, engine); });
}

}  // namespace

std::unique_ptr<da::TEngineCursor> TFDConnection::OpenCursor(const QString& sql, const TParamLookup& params,
                                                             da::TRowSink& sink)
{
    da::TEngineBackend& be = backend();
    da::RegistryTouch(this);
    // Uses the engine of the open backend, not Engine(), since DriverID can be changed while
    // connected.
    const std::vector<TSqlStatement> statements = statementsOf(sql, be.engine());
    // Null tells the caller that the text is empty or holds several statements, so there is no
    // single result to walk through; nothing has been run by then.
    if (statements.size() != 1)
        return nullptr;
    std::vector<QVariant> values;
    for (const QString& name : statements.front().paramNames)
        values.push_back(params ? params(name) : QVariant());
    try {
        return be.openCursor(statements.front(), values, sink);
    } catch (const EDatabaseError& e) {
        // An error that can still take a description gets the statement text; others pass on
        // unchanged.
        if (e.CanDescribe())
            throw e.Described(QString(), statements.front().text);
        throw;
    }
}

// Runs the statements one after another and stops at the first error. No transaction is begun
// here, so a caller who wants all or nothing must open one first.
TFDConnection::TExecOutcome TFDConnection::Execute(const QString& sql, const TParamLookup& params,
                                                   da::TRowSink* sink, const QString& table)
{
    da::TEngineBackend& be = backend();
    da::RegistryTouch(this);
    const std::vector<TSqlStatement> statements = statementsOf(sql, be.engine());
    TExecOutcome outcome;
    std::vector<QVariant> values;
    for (const TSqlStatement& st : statements) {
        // Values are gathered per statement in the order of its own markers, so a name used in two
        // statements is looked up for both.
        values.clear();
        for (const QString& name : st.paramNames)
            values.push_back(params ? params(name) : QVariant());
        da::TExecResult r;
        try {
            r = be.execute(st, values, sink);
        } catch (const EDatabaseError& e) {
            if (e.CanDescribe())
                throw e.Described(table, st.text);
            throw;
        }
        // The count is the last statement's, while the insert id is the last valid one and hadRows
        // covers the whole text. For an INSERT of 1 row followed by an UPDATE of 3 rows,
        // rowsAffected is 3 and lastInsertId still comes from the INSERT if the engine reported
        // one there.
        outcome.rowsAffected = r.rowsAffected;
        if (r.lastInsertId.isValid())
            outcome.lastInsertId = r.lastInsertId;
        outcome.hadRows = outcome.hadRows || r.hasRows;
    }
    return outcome;
}

namespace {

// Binds connection-level ExecSQL values to the distinct markers in order.
TFDConnection::TParamLookup positional(const QString& sql, const QVariantList& values)
{
    const QStringList names = SqlParamNames(sql);
    // Names and values are captured by copy because the lookup outlives this call. With the names
    // a and b and the values 1 and 2, :b yields 2, and so does :B.
    return [names, values](const QString& name) -> QVariant {
        for (int i = 0; i < names.size(); ++i)
            if (names[i].compare(name, Qt::CaseInsensitive) == 0) {
                // Raised when the marker is looked up, just before its statement runs; earlier
                // statements of the same text have run by then. Surplus values are ignored.
                if (i >= values.size())
                    throw EDatabaseError(LoadResString(rsDaParamNoValue).arg(name));
                return values[i];
            }
        throw EDatabaseError(LoadResString(rsDaParamNoValue).arg(name));
    };
}

}  // namespace

int TFDConnection::ExecSQL(const QString& sql, const QVariantList& values)
{
    return static_cast<int>(Execute(sql, positional(sql, values), nullptr).rowsAffected);
}

int TFDConnection::ExecSQL(const QString& sql, const QVariantList& values, const std::vector<TFieldType>& types)
{
    QVariantList typed;
    for (qsizetype i = 0; i < values.size(); ++i) {
        TFDParam p(QString::number(i));
        p.SetValue(values[i]);
        // SetValue has already derived a type from the value, and a given type replaces it. With
        // three values and one type, the second and third keep the derived one.
        if (static_cast<size_t>(i) < types.size())
            p.SetDataType(types[static_cast<size_t>(i)]);
        typed << ParamBindValue(p);
    }
    return ExecSQL(sql, typed);
}

QVariant TFDConnection::ExecSQLScalar(const QString& sql, const QVariantList& values)
{
    da::TFirstRowSink sink;
    // All statements of the text run, including those after the one that yields the value.
    Execute(sql, positional(sql, values), &sink);
    return sink.first();
}

int TFDConnection::ExecSQLRaw(const QString& sql)
{
    da::TEngineBackend& be = backend();
    // Built by hand to go round statementsOf; with no parameter names listed, nothing is looked up
    // or bound.
    const TSqlStatement statement{sql, {}};
    try {
        return static_cast<int>(be.execute(statement, {}, nullptr).rowsAffected);
    } catch (const EDatabaseError& e) {
        if (e.CanDescribe())
            throw e.Described(QString(), sql);
        throw;
    }
}

void TFDConnection::StartTransaction()
{
    backend().startTransaction(m_txOptions.Isolation);
    // Set after the engine has accepted the start, so a failed start leaves no transaction on
    // record.
    m_inTransaction = true;
}

void TFDConnection::Commit()
{
    if (!m_inTransaction)
        return;
    backend().commit();
    // Cleared after success only: when the commit fails, the flag stays set and Rollback, or the
    // destructor of OwnTransaction, can still undo the work.
    m_inTransaction = false;
}

void TFDConnection::Rollback()
{
    if (!m_inTransaction)
        return;
    // The flag goes with the attempt: a rollback that fails leaves no transaction to write in.
    m_inTransaction = false;
    backend().rollback();
}

void TFDConnection::BeginDataSetLock(TFDTxIsolation isolation)
{
    // Takes the caller's isolation instead of the one in TxOptions, but sets the same flag, so
    // Commit and Rollback end this transaction like any other.
    backend().startTransaction(isolation);
    m_inTransaction = true;
}

QStringList TFDConnection::GetTableNames()
{
    return backend().tableNames();
}

std::vector<TFDFieldDef> TFDConnection::GetFieldDefs(const QString& table)
{
    std::vector<TFDFieldDef> out;
    for (const da::TColumnDesc& c : backend().tableColumns(table))
        out.push_back({c.name, c.type, c.size, c.required, c.primaryKey});
    return out;
}

QStringList TFDConnection::GetFieldNames(const QString& table)
{
    QStringList out;
    for (const TFDFieldDef& d : GetFieldDefs(table))
        out << d.Name;
    return out;
}

QStringList TFDConnection::GetKeyFieldNames(const QString& table)
{
    QStringList out;
    for (const TFDFieldDef& d : GetFieldDefs(table))
        if (d.InPrimaryKey)
            out << d.Name;
    return out;
}

QStringList TFDConnection::GetIndexNames(const QString& table)
{
    return backend().indexNames(table);
}

QStringList TFDConnection::GetGeneratorNames()
{
    return backend().generatorNames();
}

QStringList TFDConnection::GetStoredProcNames()
{
    return backend().procedureNames();
}

std::vector<da::TColumnDesc> TFDConnection::TableColumns(const QString& table)
{
    return backend().tableColumns(table);
}

void TFDConnection::RegisterDataSet(TClient* ds)
{
    checkThread();
    // A dataset registered twice is kept once, so it gets each notice a single time.
    if (std::find(m_datasets.begin(), m_datasets.end(), ds) == m_datasets.end())
        m_datasets.push_back(ds);
    publishState();
}

void TFDConnection::UnregisterDataSet(TClient* ds)
{
    // An unknown dataset is no error, and there is no thread check, so detaching does not raise on
    // a foreign thread.
    std::erase(m_datasets, ds);
    publishState();
}

OwnTransaction::OwnTransaction(TFDConnection& connection, QString logContext)
    : m_connection(connection), m_logContext(std::move(logContext)), m_own(!connection.InTransaction())
{
    // If the start raises, the constructor fails and the destructor does not run, so there is
    // nothing to undo. The connection must outlive the guard, which holds a reference.
    if (m_own)
        m_connection.StartTransaction();
}

OwnTransaction::~OwnTransaction()
{
    // A guard inside a caller's transaction does nothing here, even when not committed: the outer
    // owner decides. The last test covers a transaction already ended directly on the connection
    // or by its Close.
    if (!m_own || m_committed || !m_connection.InTransaction())
        return;
    // The guard often goes while another exception is unwinding, and a second one leaving the
    // destructor would end the program.
    try {
        m_connection.Rollback();
    } catch (const std::exception& e) {
        // The failure that ended the work is the one the caller sees.
        if (!m_logContext.isEmpty())
            WriteErrorLog(m_logContext + QStringLiteral(": ") + QString::fromUtf8(e.what()));
    }
}

void OwnTransaction::Commit()
{
    if (m_own && !m_committed)
        m_connection.Commit();
    // Reached only if the commit did not raise; after a failed one the destructor still rolls
    // back. A repeated call does nothing.
    m_committed = true;
}

}  // namespace zv
