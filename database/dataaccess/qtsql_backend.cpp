#include <dlfcn.h>
#include <ibase.h>

#include <atomic>
#include <deque>
#include <memory>
#include <optional>

#include <QHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QUuid>

#include "database/dataaccess/db_errors.h"
#include "database/dataaccess/driver_availability.h"
#include "database/dataaccess/engine_backend.h"
#include "foundation/res_text.h"

namespace zv::da {

QString MySqlModeForLiterals(const QString& sqlMode)
{
    QStringList kept;
    for (const QString& flag : sqlMode.split(u',', Qt::SkipEmptyParts)) {
        const QString f = flag.trimmed();
        if (f.compare(u"NO_BACKSLASH_ESCAPES", Qt::CaseInsensitive) != 0 &&
            f.compare(u"ANSI_QUOTES", Qt::CaseInsensitive) != 0 && f.compare(u"ANSI", Qt::CaseInsensitive) != 0)
            kept << f;
    }
    return kept.join(u',');
}

namespace {

ZV_RESTEXT(rsDaDriverMissing,
           "Der Datenbanktreiber für %1 (%2) ist nicht vorhanden. Bitte installieren Sie ihn.");
ZV_RESTEXT(rsDaAccessPathRefused,
           "Die Access-Datenbank \"%1\" kann nicht geöffnet werden: der Pfad enthält ein Semikolon.");
ZV_RESTEXT(rsDaConnectFailed, "Verbindung zu %1 konnte nicht hergestellt werden: %2");
ZV_RESTEXT(rsDaConnectionLost, "Die Verbindung zum Datenbankserver (%1) ist unterbrochen: %2");
ZV_RESTEXT(rsDaIsolationRefused,
           "Entwickler: die Option TxOptions.Isolation = %1 wird für %2 nicht unterstützt.");
ZV_RESTEXT(rsDaFbCreateFailed, "Die Firebird-Datenbank \"%1\" konnte nicht erstellt werden: %2");

const char* qtDriverName(TFDEngine engine)
{
    switch (engine) {
    case TFDEngine::MySQL: return "QMYSQL";
    case TFDEngine::Firebird: return "QIBASE";
    case TFDEngine::MSSQL: case TFDEngine::MSAccess: return "QODBC";
    case TFDEngine::SQLite: case TFDEngine::Unknown: break;
    }
    return "";
}

// Qt SQL connections are named per thread and per connection object, never shared.
QString uniqueConnectionName()
{
    static std::atomic<quint64> counter{0};
    return QStringLiteral("zv-%1-%2")
        .arg(reinterpret_cast<quintptr>(QThread::currentThreadId()))
        .arg(++counter);
}

// Creates a Firebird database through the client library, which is loaded only here so that
// a missing library is reported like a missing driver.
void createFirebirdDatabase(const QString& target, const QString& user, const QString& password)
{
    void* lib = dlopen("libfbclient.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        lib = dlopen("libfbclient.so", RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        throw EDriverMissing(LoadResString(rsDaDriverMissing).arg(QStringLiteral("Firebird"),
                                                                  QStringLiteral("libfbclient")),
                             TFDEngine::Firebird);
    using ExecImmediate = decltype(&isc_dsql_execute_immediate);
    using Detach = decltype(&isc_detach_database);
    using Interpret = decltype(&fb_interpret);
    auto execImmediate = reinterpret_cast<ExecImmediate>(dlsym(lib, "isc_dsql_execute_immediate"));
    auto detach = reinterpret_cast<Detach>(dlsym(lib, "isc_detach_database"));
    auto interpret = reinterpret_cast<Interpret>(dlsym(lib, "fb_interpret"));
    if (!execImmediate || !detach || !interpret) {
        dlclose(lib);
        throw EDriverMissing(LoadResString(rsDaDriverMissing).arg(QStringLiteral("Firebird"),
                                                                  QStringLiteral("libfbclient")),
                             TFDEngine::Firebird);
    }
    auto lit = [](const QString& s) { return SqlStringLiteral(s, TFDEngine::Firebird); };
    const QByteArray sql = QStringLiteral("CREATE DATABASE %1 USER %2 PASSWORD %3 PAGE_SIZE 16384 "
                                          "DEFAULT CHARACTER SET UTF8")
                               .arg(lit(target), lit(user), lit(password))
                               .toUtf8();
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    execImmediate(status, &db, &tr, 0, sql.constData(), 3, nullptr);
    if (status[0] == 1 && status[1]) {
        QString msg;
        const ISC_STATUS* p = status;
        char buf[512];
        while (interpret(buf, sizeof buf, &p))
            msg += (msg.isEmpty() ? QString() : QStringLiteral("; ")) + QString::fromLocal8Bit(buf);
        dlclose(lib);
        throw EDatabaseError(LoadResString(rsDaFbCreateFailed).arg(target, msg));
    }
    detach(status, &db);
    dlclose(lib);
}


class QtSqlBackend;

// The column types and the blank trimming of a result.
struct ResultShape {
    std::vector<TColumnDesc> descs;
    std::vector<TFieldType> types;
    std::vector<char> trim;
};

// See QtSqlBackend::openCursor.
class QtSqlCursor final : public TEngineCursor {
public:
    QtSqlCursor(QtSqlBackend& backend, std::shared_ptr<bool> alive, std::unique_ptr<QSqlQuery> query,
                ResultShape shape, std::vector<char> defer, bool inTransaction)
        : m_backend(backend), m_alive(std::move(alive)), m_query(std::move(query)), m_shape(std::move(shape)),
          m_defer(std::move(defer)), m_inTransaction(inTransaction)
    {
    }
    ~QtSqlCursor() override;
    bool fetch(int rows, TRowSink& sink) override;
    // True when the select runs in the connection's transaction, which ends it.
    bool inTransaction() const { return m_inTransaction; }
    // Reads the rest of the result into the cursor and finishes the select. An error is kept and
    // raised by the next fetch, so that the transaction's end is not held up by a read.
    void drain();
    // The connection closes: the select goes, nothing is read any more.
    void release() { m_query.reset(); }

private:
    bool readOne();

    QtSqlBackend& m_backend;
    std::shared_ptr<bool> m_alive;
    std::unique_ptr<QSqlQuery> m_query;
    ResultShape m_shape;
    std::vector<char> m_defer;
    std::deque<std::vector<QVariant>> m_pending;
    bool m_inTransaction;
    std::optional<QSqlError> m_drainError;
};

struct TableInfo {
    std::vector<TColumnDesc> columns;
    std::vector<bool> fixedChar;  // CHAR(n) columns: the engine pads them with blanks
};

class QtSqlBackend final : public TEngineBackend {
public:
    explicit QtSqlBackend(TFDEngine engine) : m_engine(engine) {}
    ~QtSqlBackend() override { close(); }

    TFDEngine engine() const override { return m_engine; }

    void open(TFDConnectionParams& params, const QString& user, const QString& password) override
    {
        const QString driver = QString::fromLatin1(qtDriverName(m_engine));
        if (!QSqlDatabase::isDriverAvailable(driver))
            throw EDriverMissing(LoadResString(rsDaDriverMissing).arg(EngineName(m_engine), driver), m_engine);
        close();
        m_name = uniqueConnectionName();
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, m_name);
        if (!db.isValid() || !db.driver() || db.lastError().type() == QSqlError::ConnectionError) {
            close();
            throw EDriverMissing(LoadResString(rsDaDriverMissing).arg(EngineName(m_engine), driver), m_engine);
        }
        const QString server = params.Value(QStringLiteral("Server"));
        const int port = params.Value(QStringLiteral("Port")).toInt();
        const QString database = params.Database();
        db.setUserName(user);
        db.setPassword(password);
        switch (m_engine) {
        case TFDEngine::MySQL:
            db.setHostName(server.isEmpty() ? QStringLiteral("localhost") : server);
            db.setPort(port > 0 ? port : 3306);
            db.setDatabaseName(database);
            // Found rows, not changed rows: an update that writes the same values still counts.
            db.setConnectOptions(QStringLiteral("CLIENT_FOUND_ROWS=1;MYSQL_OPT_CONNECT_TIMEOUT=30"));
            break;
        case TFDEngine::Firebird: {
            db.setHostName(server);
            if (port > 0)
                db.setPort(port);
            db.setDatabaseName(database);
            QString options = QStringLiteral("ISC_DPB_LC_CTYPE=UTF8");
            const QString role = params.Value(QStringLiteral("RoleName"));
            if (!role.isEmpty() && !role.contains(u';'))
                options += QStringLiteral(";ISC_DPB_SQL_ROLE_NAME=") + role;
            db.setConnectOptions(options);
            break;
        }
        case TFDEngine::MSSQL:
            db.setDatabaseName(mssqlConnectionString(params, user, password));
            break;
        case TFDEngine::MSAccess:
            if (database.contains(u';')) {
                close();
                throw EDatabaseError(LoadResString(rsDaAccessPathRefused).arg(database));
            }
            db.setDatabaseName(accessConnectionString(database));
            db.setConnectOptions(QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY"));
            break;
        case TFDEngine::SQLite: case TFDEngine::Unknown:
            break;
        }
        if (!db.open()) {
            // The driver manager's states for a driver that is not registered or cannot be loaded.
            if (m_engine == TFDEngine::MSAccess) {
                const QSqlError error = db.lastError();
                const QString all = error.nativeErrorCode() + u' ' + error.text();
                if (all.contains(u"IM002") || all.contains(u"IM003") || all.contains(u"Data source name not found") ||
                    all.contains(u"Can't open lib")) {
                    close();
                    throw EDriverMissing(LoadResString(rsDaDriverMissing)
                                             .arg(EngineName(m_engine), QStringLiteral("odbc-mdbtools")),
                                         m_engine);
                }
            }
            const QString openMode = params.Value(QStringLiteral("OpenMode"));
            if (m_engine == TFDEngine::Firebird && (openMode.compare(u"OpenOrCreate", Qt::CaseInsensitive) == 0 ||
                                                    openMode.compare(u"Create", Qt::CaseInsensitive) == 0)) {
                QString target = database;
                if (!server.isEmpty())
                    target = server + (port > 0 ? u'/' + QString::number(port) : QString()) + u':' + database;
                createFirebirdDatabase(target, user, password);
                if (db.open())
                    return afterOpen(db);
            }
            const QString msg = db.lastError().text();
            close();
            throw EDatabaseError(LoadResString(rsDaConnectFailed).arg(EngineName(m_engine), msg));
        }
        afterOpen(db);
    }

    void close() override
    {
        // Cursors of this connection never read again; their queries go before the database.
        *m_alive = false;
        m_alive = std::make_shared<bool>(true);
        for (QtSqlCursor* c : m_cursors)
            c->release();
        m_cursors.clear();
        m_tables.clear();
        m_inTransaction = false;
        if (m_name.isEmpty())
            return;
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
        m_name.clear();
    }

    TExecResult execute(const TSqlStatement& st, const std::vector<QVariant>& values, TRowSink* sink) override
    {
        QSqlDatabase db = database();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        bool ok;
        if (values.empty()) {
            ok = q.exec(st.text);
        } else {
            ok = q.prepare(st.text);
            if (ok) {
                for (const QVariant& v : values)
                    q.addBindValue(bindable(v));
                ok = q.exec();
            }
        }
        if (!ok)
            fail(q.lastError());
        TExecResult result;
        // Firebird reports an executed procedure as a select even when it returns nothing, and
        // its driver fails on fetching from it: no columns, no result set.
        result.hasRows = q.isSelect() && !q.record().isEmpty();
        if (!result.hasRows) {
            static const QRegularExpression ddl(QStringLiteral("^\\s*(CREATE|ALTER|DROP|RECREATE|GRANT|SET)\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
            if (ddl.match(st.text).hasMatch()) {
                m_tables.clear();
                return result;
            }
            result.rowsAffected = q.numRowsAffected();
            result.lastInsertId = q.lastInsertId();
            return result;
        }
        ResultShape shape = describeResult(q, st.text);
        std::vector<char> defer(shape.types.size(), 0);
        if (sink) {
            sink->setColumns(std::move(shape.descs));
            for (size_t c = 0; c < defer.size(); ++c)
                defer[c] = sink->deferColumn(static_cast<int>(c));
        }
        while (q.next()) {
            if (!sink)
                continue;
            if (!putRow(rowValues(q, shape), defer, *sink))
                break;
        }
        if (q.lastError().isValid())
            fail(q.lastError());
        return result;
    }

    ResultShape describeResult(QSqlQuery& q, const QString& text)
    {
        const QSqlRecord rec = q.record();
        const int columns = rec.count();
        ResultShape shape;
        shape.descs.resize(static_cast<size_t>(columns));
        shape.trim.assign(static_cast<size_t>(columns), 0);
        const QString singleTable = SingleSelectTable(text);
        for (int c = 0; c < columns; ++c) {
            const QSqlField f = rec.field(c);
            TColumnDesc& d = shape.descs[static_cast<size_t>(c)];
            d.name = f.name();
            QString table = f.tableName().trimmed();
            if (table.isEmpty())
                table = singleTable;
            if (!table.isEmpty() && describeFromTable(table, d.name, d, shape.trim[static_cast<size_t>(c)]))
                continue;
            d.type = typeFromMeta(f.metaType().id(), f.length(), &d.size);
            // Firebird hands out text expressions as blank-padded CHAR of their byte length.
            shape.trim[static_cast<size_t>(c)] = m_engine == TFDEngine::Firebird;
        }
        for (const auto& d : shape.descs)
            shape.types.push_back(d.type);
        return shape;
    }

    // The values of the query's current row in their stored form.
    static std::vector<QVariant> rowValues(const QSqlQuery& q, const ResultShape& shape)
    {
        std::vector<QVariant> row(shape.types.size());
        for (size_t c = 0; c < row.size(); ++c) {
            QVariant v = q.value(static_cast<int>(c));
            if (shape.trim[c] && v.typeId() == QMetaType::QString) {
                QString s = v.toString();
                qsizetype n = s.size();
                while (n > 0 && s[n - 1] == u' ')
                    --n;
                s.truncate(n);
                v = s;
            }
            row[c] = StoredValue(v, shape.types[c]);
        }
        return row;
    }

    static bool putRow(const std::vector<QVariant>& values, const std::vector<char>& defer, TRowSink& sink)
    {
        TRowStore& row = sink.beginRow();
        for (size_t c = 0; c < values.size(); ++c) {
            if (defer[c])
                row.setDeferred(static_cast<int>(c));
            else
                row.setValue(static_cast<int>(c), values[c]);
        }
        return sink.rowDone();
    }

    // MariaDB: Qt's driver stores the whole result on the client (mysql_store_result, or the
    // prepared statement's store_result), so the server holds nothing for the open cursor and
    // the connection runs other statements in between; the cursor hands the stored rows out a
    // row set at a time. Firebird: the select stays open in its transaction (its own, or the
    // connection's; before that one ends, commit() and rollback() read the rest of the result
    // into the cursor); Firebird's readers block no writer.
    std::unique_ptr<TEngineCursor> openCursor(const TSqlStatement& st, const std::vector<QVariant>& values,
                                              TRowSink& sink) override;

    // A commit or rollback ends the selects that run in the transaction (Firebird's statements
    // belong to it; ODBC may close them): those read the rest of their rows first. MariaDB's
    // results are buffered and outlive the transaction.
    void finishCursors()
    {
        if (m_engine == TFDEngine::MySQL)
            return;
        for (QtSqlCursor* c : m_cursors)
            if (c->inTransaction())
                c->drain();
    }
    void forgetCursor(QtSqlCursor* cursor) { std::erase(m_cursors, cursor); }
    [[noreturn]] void failWith(const QSqlError& error) const { fail(error); }

    void startTransaction(TFDTxIsolation isolation) override
    {
        QSqlDatabase db = database();
        if (m_engine == TFDEngine::MySQL) {
            const char* level = isolation == xiSnapshot || isolation == xiRepeatableRead ? "REPEATABLE READ"
                                : isolation == xiSerializable                            ? "SERIALIZABLE"
                                : isolation == xiDirtyRead                               ? "READ UNCOMMITTED"
                                                                                         : "READ COMMITTED";
            simple(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL ") + QLatin1String(level));
        } else if (m_engine == TFDEngine::MSSQL) {
            const char* level = isolation == xiSnapshot ? "SNAPSHOT"
                                : isolation == xiSerializable ? "SERIALIZABLE"
                                : isolation == xiRepeatableRead ? "REPEATABLE READ"
                                                                : "READ COMMITTED";
            simple(QStringLiteral("SET TRANSACTION ISOLATION LEVEL ") + QLatin1String(level));
        } else if (m_engine == TFDEngine::Firebird && isolation == xiSerializable) {
            // Qt's Firebird driver starts every transaction as a snapshot (concurrency), which
            // meets or exceeds dirty read, read committed, repeatable read and snapshot: those
            // are given as that snapshot. Serializable (table stability) it cannot start.
            throw EDeveloperError(
                LoadResString(rsDaIsolationRefused).arg(QStringLiteral("xiSerializable"), EngineName(m_engine)));
        }
        if (!db.transaction())
            fail(db.lastError());
        m_inTransaction = true;
    }
    void commit() override
    {
        finishCursors();
        m_inTransaction = false;
        QSqlDatabase db = database();
        if (!db.commit())
            fail(db.lastError());
    }
    void rollback() override
    {
        finishCursors();
        m_inTransaction = false;
        QSqlDatabase db = database();
        if (!db.rollback())
            fail(db.lastError());
    }

    void setCommandTimeout(int ms) override
    {
        if (m_engine != TFDEngine::MySQL || m_name.isEmpty())
            return;
        // MariaDB's statement limit; a MySQL server without it keeps running without a limit.
        QSqlQuery q(database());
        q.exec(QStringLiteral("SET SESSION max_statement_time = %1").arg(ms > 0 ? ms / 1000.0 : 0.0));
    }

    QStringList tableNames() override
    {
        QStringList names = database().tables(QSql::Tables);
        for (QString& n : names)
            n = n.trimmed();
        names.sort(Qt::CaseInsensitive);
        return names;
    }

    std::vector<TColumnDesc> tableColumns(const QString& table) override { return tableInfo(table).columns; }

    QStringList indexNames(const QString& table) override
    {
        switch (m_engine) {
        case TFDEngine::MySQL:
            return column0(QStringLiteral("SELECT DISTINCT INDEX_NAME FROM information_schema.STATISTICS "
                                          "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ? ORDER BY 1"),
                           table);
        case TFDEngine::Firebird:
            return column0(QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE "
                                          "RDB$RELATION_NAME = ? ORDER BY 1"),
                           table.toUpper());
        case TFDEngine::MSSQL:
            return column0(QStringLiteral("SELECT name FROM sys.indexes WHERE object_id = OBJECT_ID(?) AND "
                                          "name IS NOT NULL ORDER BY name"),
                           table);
        case TFDEngine::SQLite: case TFDEngine::MSAccess: case TFDEngine::Unknown:
            break;
        }
        return {};
    }

    QStringList generatorNames() override
    {
        if (m_engine == TFDEngine::Firebird)
            return column0(QStringLiteral("SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE "
                                          "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"));
        if (m_engine == TFDEngine::MSSQL)
            return column0(QStringLiteral("SELECT name FROM sys.sequences ORDER BY name"));
        return {};
    }

    QStringList procedureNames() override
    {
        switch (m_engine) {
        case TFDEngine::Firebird:
            return column0(QStringLiteral("SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES WHERE "
                                          "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"));
        case TFDEngine::MySQL:
            return column0(QStringLiteral("SELECT ROUTINE_NAME FROM information_schema.ROUTINES WHERE "
                                          "ROUTINE_SCHEMA = DATABASE() AND ROUTINE_TYPE = 'PROCEDURE' ORDER BY 1"));
        case TFDEngine::MSSQL:
            return column0(QStringLiteral("SELECT name FROM sys.procedures ORDER BY name"));
        case TFDEngine::SQLite: case TFDEngine::MSAccess: case TFDEngine::Unknown:
            break;
        }
        return {};
    }

    void invalidateMetadata() override { m_tables.clear(); }

private:
    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }

    void afterOpen(QSqlDatabase& db)
    {
        if (m_engine == TFDEngine::MySQL) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SET NAMES utf8mb4"));
            q.exec(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED"));
            // The literals the program writes double backslashes and quote texts with "'", and the
            // check of outside statements reads them so: a server whose mode says otherwise would
            // read them differently. The session gets the server's mode without those two.
            if (q.exec(QStringLiteral("SELECT @@SESSION.sql_mode")) && q.next()) {
                const QString mode = q.value(0).toString();
                const QString kept = MySqlModeForLiterals(mode);
                if (kept != mode) {
                    QSqlQuery set(db);
                    set.prepare(QStringLiteral("SET SESSION sql_mode = ?"));
                    // An empty mode is an empty text, never NULL.
                    set.addBindValue(kept.isEmpty() ? QStringLiteral("") : kept);
                    if (!set.exec())
                        fail(set.lastError());
                }
            }
        }
    }

    // The Access file through mdbtools' ODBC driver, which takes the path as it stands (no
    // braces): a path with ";" would end the value early and is refused.
    static QString accessConnectionString(const QString& fileName)
    {
        return QStringLiteral("DRIVER={MDBTools};DBQ=") + fileName;
    }

    static QString mssqlConnectionString(const TFDConnectionParams& params, const QString& user,
                                         const QString& password)
    {
        // ODBC connection-string values are braced so that ";" inside them stays part of the value.
        auto braced = [](QString v) { return u'{' + v.replace(u'}', QStringLiteral("}}")) + u'}'; };
        QString s = QStringLiteral("DRIVER={FreeTDS};SERVER=%1;TDS_Version=7.4;ClientCharset=UTF-8")
                        .arg(braced(params.Value(QStringLiteral("Server"))));
        if (const QString port = params.Value(QStringLiteral("Port")); !port.isEmpty())
            s += QStringLiteral(";PORT=") + QString::number(port.toInt());
        if (const QString db = params.Database(); !db.isEmpty())
            s += QStringLiteral(";DATABASE=") + braced(db);
        if (params.Value(QStringLiteral("OSAuthent")).compare(u"Yes", Qt::CaseInsensitive) == 0)
            s += QStringLiteral(";Trusted_Connection=Yes");
        else
            s += QStringLiteral(";UID=%1;PWD=%2").arg(braced(user), braced(password));
        return s;
    }

    bool describeFromTable(const QString& table, const QString& column, TColumnDesc& d, char& trim)
    {
        const TableInfo& info = tableInfo(table);
        for (size_t i = 0; i < info.columns.size(); ++i) {
            if (info.columns[i].name.compare(column, Qt::CaseInsensitive) == 0) {
                const QString name = d.name;
                d = info.columns[i];
                d.name = name;
                trim = info.fixedChar[i];
                return true;
            }
        }
        return false;
    }

    const TableInfo& tableInfo(const QString& tableName)
    {
        QString table = tableName;
        if (m_engine == TFDEngine::MSSQL && table.startsWith(u"dbo.", Qt::CaseInsensitive))
            table = table.mid(4);
        const QString key = table.toLower();
        if (auto it = m_tables.find(key); it != m_tables.end())
            return *it;
        TableInfo info;
        QSqlQuery q(database());
        q.setForwardOnly(true);
        switch (m_engine) {
        case TFDEngine::MySQL:
            q.prepare(QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, IS_NULLABLE, "
                                     "COLUMN_KEY, EXTRA FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                                     "DATABASE() AND TABLE_NAME = ? ORDER BY ORDINAL_POSITION"));
            q.addBindValue(table);
            break;
        case TFDEngine::Firebird:
            q.prepare(QStringLiteral(
                "SELECT TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, f.RDB$FIELD_SUB_TYPE, f.RDB$CHARACTER_LENGTH, "
                "rf.RDB$NULL_FLAG, rf.RDB$IDENTITY_TYPE, f.RDB$FIELD_SCALE FROM RDB$RELATION_FIELDS rf JOIN "
                "RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE WHERE rf.RDB$RELATION_NAME = ? ORDER BY "
                "rf.RDB$FIELD_POSITION"));
            q.addBindValue(table.toUpper());
            break;
        case TFDEngine::MSSQL:
            q.prepare(QStringLiteral(
                "SELECT c.COLUMN_NAME, c.DATA_TYPE, c.CHARACTER_MAXIMUM_LENGTH, c.IS_NULLABLE, '', "
                "COLUMNPROPERTY(OBJECT_ID(c.TABLE_SCHEMA + '.' + c.TABLE_NAME), c.COLUMN_NAME, 'IsIdentity') "
                "FROM INFORMATION_SCHEMA.COLUMNS c WHERE c.TABLE_NAME = ? ORDER BY c.ORDINAL_POSITION"));
            q.addBindValue(table);
            break;
        case TFDEngine::SQLite: case TFDEngine::MSAccess: case TFDEngine::Unknown:
            break;
        }
        if (!q.exec())
            fail(q.lastError());
        while (q.next()) {
            TColumnDesc d;
            d.name = q.value(0).toString().trimmed();
            d.table = table;
            d.origin = d.name;
            bool fixed = false;
            if (m_engine == TFDEngine::Firebird) {
                const int ftype = q.value(1).toInt();
                const int scale = q.value(6).toInt();
                d.required = q.value(4).toInt() != 0;
                switch (ftype) {
                case 7: d.type = scale < 0 ? ftFloat : ftSmallint; break;
                case 8: d.type = scale < 0 ? ftFloat : ftInteger; break;
                case 16: d.type = scale < 0 ? ftFloat : ftLargeint; break;
                case 10: case 27: d.type = ftFloat; break;
                case 12: d.type = ftDate; break;
                case 13: d.type = ftTime; break;
                case 35: d.type = ftDateTime; break;
                case 23: d.type = ftBoolean; break;
                case 14: fixed = true; [[fallthrough]];
                case 37: d.type = ftWideString; d.size = q.value(3).toInt(); break;
                case 261: d.type = q.value(2).toInt() == 1 ? ftWideMemo : ftBlob; break;
                default: d.type = ftUnknown; break;
                }
                if (!q.value(5).isNull())
                    d.type = ftAutoInc;
            } else {
                const QString dataType = q.value(1).toString().toLower();
                const bool sized = dataType.endsWith(u"char");
                fixed = dataType == u"char" || dataType == u"nchar";
                const int len = q.value(2).toInt();
                d.type = FieldTypeFromDecl(sized && len > 0 ? dataType + u'(' + QString::number(len) + u')'
                                                            : dataType,
                                           &d.size);
                d.required = q.value(3).toString() == u"NO";
                d.primaryKey = q.value(4).toString() == u"PRI";
                if ((m_engine == TFDEngine::MySQL && q.value(5).toString().contains(u"auto_increment")) ||
                    (m_engine == TFDEngine::MSSQL && q.value(5).toInt() == 1))
                    d.type = ftAutoInc;
            }
            info.columns.push_back(d);
            info.fixedChar.push_back(fixed);
        }
        if (m_engine != TFDEngine::MySQL && !info.columns.empty()) {
            const QSqlIndex pk = database().primaryIndex(m_engine == TFDEngine::Firebird ? table.toUpper() : table);
            for (int i = 0; i < pk.count(); ++i)
                for (auto& c : info.columns)
                    if (c.name.compare(pk.fieldName(i).trimmed(), Qt::CaseInsensitive) == 0)
                        c.primaryKey = true;
        }
        if (info.columns.empty()) {
            static const TableInfo empty;
            return empty;
        }
        return *m_tables.insert(key, std::move(info));
    }

    static TFieldType typeFromMeta(int id, int length, int* size)
    {
        *size = 0;
        switch (id) {
        case QMetaType::QString:
            if (length > 0 && length < 32768) {
                *size = length;
                return ftWideString;
            }
            return ftWideMemo;
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::Short: case QMetaType::UShort:
            return ftInteger;
        case QMetaType::LongLong: case QMetaType::ULongLong: return ftLargeint;
        case QMetaType::Double: case QMetaType::Float: return ftFloat;
        case QMetaType::Bool: return ftBoolean;
        case QMetaType::QDateTime: return ftDateTime;
        case QMetaType::QDate: return ftDate;
        case QMetaType::QTime: return ftTime;
        case QMetaType::QByteArray: return ftBlob;
        case QMetaType::QUuid: return ftGuid;
        default: return ftWideMemo;
        }
    }

    QVariant bindable(const QVariant& v) const
    {
        if (!v.isValid())
            return QVariant(QMetaType(QMetaType::QString));
        switch (v.typeId()) {
        case QMetaType::Bool:
            return v.toBool() ? QStringLiteral("T") : QStringLiteral("F");
        case QMetaType::QUuid:
            return m_engine == TFDEngine::MSSQL ? v.toUuid().toString(QUuid::WithoutBraces).toUpper()
                                                : GuidToText(v.toUuid());
        case QMetaType::QDate:
            return QDateTime(v.toDate(), QTime(0, 0));
        default:
            return v;
        }
    }

    QStringList column0(const QString& sql, const QString& arg = QString())
    {
        QSqlQuery q(database());
        q.setForwardOnly(true);
        q.prepare(sql);
        if (!arg.isNull())
            q.addBindValue(arg);
        if (!q.exec())
            fail(q.lastError());
        QStringList out;
        while (q.next())
            out << q.value(0).toString().trimmed();
        return out;
    }

    void simple(const QString& sql)
    {
        QSqlQuery q(database());
        if (!q.exec(sql))
            fail(q.lastError());
    }

    [[noreturn]] void fail(const QSqlError& error) const
    {
        const QString native = error.nativeErrorCode();
        const int code = native.toInt();
        const QString text = error.text();
        bool lost = !database().isOpen();
        if (m_engine == TFDEngine::MySQL)
            lost = lost || code == 2006 || code == 2013 || code == 2055;
        if (m_engine == TFDEngine::Firebird)
            lost = lost || code == 335544721 || code == 335544726 || code == 335544741 || code == 335544856 ||
                   text.contains(u"connection shutdown", Qt::CaseInsensitive) ||
                   text.contains(u"Error writing data to the connection", Qt::CaseInsensitive) ||
                   text.contains(u"Error reading data from the connection", Qt::CaseInsensitive);
        if (lost)
            throw EDatabaseError(LoadResString(rsDaConnectionLost).arg(EngineName(m_engine), text),
                                 EDatabaseError::Kind::ConnectionLost, code);
        throw EDatabaseError::FromEngine(EngineName(m_engine) + QStringLiteral(": ") + text,
                                         EDatabaseError::Kind::General, code);
    }

    TFDEngine m_engine;
    QString m_name;
    QHash<QString, TableInfo> m_tables;
    std::vector<QtSqlCursor*> m_cursors;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // An explicit transaction of the connection runs.
    bool m_inTransaction = false;
};

QtSqlCursor::~QtSqlCursor()
{
    if (*m_alive)
        m_backend.forgetCursor(this);
}

void QtSqlCursor::drain()
{
    if (!m_query)
        return;
    while (m_query->next())
        m_pending.push_back(QtSqlBackend::rowValues(*m_query, m_shape));
    const QSqlError error = m_query->lastError();
    m_query.reset();
    if (error.isValid())
        m_drainError = error;
}

bool QtSqlCursor::readOne()
{
    if (!m_query)
        return false;
    if (!m_query->next()) {
        const QSqlError error = m_query->lastError();
        m_query.reset();
        if (error.isValid())
            m_backend.failWith(error);
        return false;
    }
    m_pending.push_back(QtSqlBackend::rowValues(*m_query, m_shape));
    return true;
}

bool QtSqlCursor::fetch(int rows, TRowSink& sink)
{
    if (!*m_alive)
        throw EDatabaseError(LoadResString(rsDaCursorClosed));
    if (m_drainError && m_pending.empty())
        m_backend.failWith(*std::exchange(m_drainError, std::nullopt));
    for (int read = 0; rows <= 0 || read < rows; ++read) {
        if (m_pending.empty() && !readOne())
            return false;
        const std::vector<QVariant> values = std::move(m_pending.front());
        m_pending.pop_front();
        if (!QtSqlBackend::putRow(values, m_defer, sink))
            break;
    }
    // One row read ahead tells whether the result goes on.
    return !m_pending.empty() || readOne();
}

std::unique_ptr<TEngineCursor> QtSqlBackend::openCursor(const TSqlStatement& st, const std::vector<QVariant>& values,
                                                        TRowSink& sink)
{
    auto q = std::make_unique<QSqlQuery>(database());
    q->setForwardOnly(true);
    bool ok = q->prepare(st.text);
    if (ok) {
        for (const QVariant& v : values)
            q->addBindValue(bindable(v));
        ok = q->exec();
    }
    if (!ok)
        fail(q->lastError());
    if (!q->isSelect())
        return nullptr;
    ResultShape shape = describeResult(*q, st.text);
    sink.setColumns(shape.descs);
    std::vector<char> defer(shape.types.size(), 0);
    for (size_t c = 0; c < defer.size(); ++c)
        defer[c] = sink.deferColumn(static_cast<int>(c));
    auto cursor = std::make_unique<QtSqlCursor>(*this, m_alive, std::move(q), std::move(shape), std::move(defer),
                                                m_inTransaction);
    m_cursors.push_back(cursor.get());
    return cursor;
}

}  // namespace

std::unique_ptr<TEngineBackend> CreateQtSqlBackend(TFDEngine engine)
{
    return std::make_unique<QtSqlBackend>(engine);
}

}  // namespace zv::da

namespace zv {

bool DataAccessDriverAvailable(const QString& driverID)
{
    switch (const TFDEngine engine = EngineFromDriverID(driverID)) {
    case TFDEngine::SQLite: return true;
    case TFDEngine::MySQL: case TFDEngine::Firebird: case TFDEngine::MSSQL:
        return QSqlDatabase::isDriverAvailable(QLatin1String(da::qtDriverName(engine)));
    case TFDEngine::MSAccess: case TFDEngine::Unknown: break;
    }
    return false;
}

}  // namespace zv
