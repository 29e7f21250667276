#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QUuid>

#include "database/dataaccess/db_errors.h"
#include "database/dataaccess/engine_backend.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "foundation/files/file_errors.h"
#include "foundation/res_text.h"
#include "foundation/text_helpers.h"

namespace zv::da {

namespace {

ZV_RESTEXT(rsDaSqliteOpen, "Die SQLite-Datenbank \"%1\" konnte nicht geöffnet werden: %2");
ZV_RESTEXT(rsDaSqliteWrongKey,
           "Die Datenbank \"%1\" konnte nicht geöffnet werden: das Kennwort ist falsch oder die Datei "
           "ist keine SQLite-Datenbank.");
ZV_RESTEXT(rsDaSqliteEncrypted,
           "Die Datenbank \"%1\" ist verschlüsselt oder keine SQLite-Datenbank. Bitte melden Sie sich "
           "mit dem Kennwort an.");
ZV_RESTEXT(rsDaSqliteEncryptFailed, "Die Datenbank \"%1\" konnte nicht verschlüsselt werden: %2");
ZV_RESTEXT(rsDaSqliteTimeout, "Zeitüberschreitung: der SQL-Befehl wurde nach %1 ms abgebrochen.");

struct StmtCloser {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtCloser>;

// SQLite's lower() and upper() only know ASCII; German text needs the umlauts too.
void caseFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool upper)
{
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const QString s = QString::fromUtf8(text, sqlite3_value_bytes(argv[0]));
    const QByteArray out = (upper ? s.toUpper() : s.toLower()).toUtf8();
    sqlite3_result_text(ctx, out.constData(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

void lowerFunction(sqlite3_context* c, int n, sqlite3_value** v) { caseFunction(c, n, v, false); }
void upperFunction(sqlite3_context* c, int n, sqlite3_value** v) { caseFunction(c, n, v, true); }

// Whether text matches a LIKE pattern ("%" any run, "_" any one character, the escape character
// making the next one literal), without regard to case beyond ASCII as the servers compare.
bool likeMatches(const QList<uint>& p, const QList<uint>& t, uint escape)
{
    qsizetype pi = 0, ti = 0, starP = -1, starT = 0;
    while (ti < t.size()) {
        if (pi < p.size() && p[pi] == u'%') {
            starP = ++pi;
            starT = ti;
            continue;
        }
        if (pi < p.size()) {
            const bool escaped = escape != 0 && p[pi] == escape && pi + 1 < p.size();
            const uint want = escaped ? p[pi + 1] : p[pi];
            if ((!escaped && want == u'_') || want == t[ti]) {
                pi += escaped ? 2 : 1;
                ++ti;
                continue;
            }
        }
        if (starP < 0)
            return false;
        pi = starP;
        ti = ++starT;
    }
    while (pi < p.size() && p[pi] == u'%')
        ++pi;
    return pi == p.size();
}

void likeFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    const auto text = [argv](int i) {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[i])),
                                 sqlite3_value_bytes(argv[i]));
    };
    uint escape = 0;
    if (argc == 3) {
        const QList<uint> e = text(2).toUcs4();
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e.first();
    }
    sqlite3_result_int(ctx, likeMatches(text(0).toCaseFolded().toUcs4(), text(1).toCaseFolded().toUcs4(), escape));
}


class SqliteBackend;

struct ValueCloser {
    void operator()(sqlite3_value* v) const { sqlite3_value_free(v); }
};
using ValuePtr = std::unique_ptr<sqlite3_value, ValueCloser>;

// A select read a row set at a time. An unfinished statement would hold the file's read lock
// (in rollback-journal mode no other connection could commit), so every row set is its own
// statement, stopped after the set's rows and reset. The first row set comes from the
// statement that described the columns; where the next one starts is decided in one of two ways:
//  - by order and key, where the select is a plain select over one table (see ParsePlainSelect):
//    the row sets are read "ORDER BY <its ORDER BY columns>, rowid" and each one starts after
//    the values of those columns and the rowid in the last row read, with NULLs, DESC and the
//    terms' collations as the ORDER BY sorts them. Rows inserted or deleted before that point
//    between two row sets shift nothing: no row is read twice or left out. A select without
//    ORDER BY has no order of its own; it is read in rowid order, the table's storage order.
//  - by OFFSET for every other select: "SELECT * FROM (<select>) LIMIT n OFFSET k", k being the
//    rows read so far, so that a row inserted or deleted before the offset between two row sets
//    shifts the next one by a row.
class SqliteCursor final : public TEngineCursor {
public:
    SqliteCursor(SqliteBackend& backend, std::shared_ptr<bool> alive, QString text, std::vector<QVariant> values,
                 std::vector<TFieldType> types, std::vector<char> defer, Stmt first, TPlainSelect keyed,
                 QString rowid)
        : m_backend(backend), m_alive(std::move(alive)), m_text(std::move(text)), m_values(std::move(values)),
          m_types(std::move(types)), m_defer(std::move(defer)), m_first(std::move(first)),
          m_keyed(std::move(keyed)), m_rowid(std::move(rowid)), m_ended(!m_first)
    {
    }
    bool fetch(int rows, TRowSink& sink) override;
    void rowDeleted() override
    {
        if (!m_keyed.ok && m_offset > 0)
            --m_offset;
    }

    // The keyed form of a plain select: its columns, then the ORDER BY columns and the rowid;
    // with `after` (one value per ORDER BY column and the rowid) only the rows after those.
    // *binds = which value of `after` each "?" of the condition takes, in order.
    static QByteArray keyedSql(const TPlainSelect& select, const QString& rowid,
                               const std::vector<ValuePtr>* after, std::vector<size_t>* binds);

private:
    SqliteBackend& m_backend;
    std::shared_ptr<bool> m_alive;
    QString m_text;
    std::vector<QVariant> m_values;
    std::vector<TFieldType> m_types;
    std::vector<char> m_defer;
    // The describing statement, stepped to its first row, until the first row set is read.
    Stmt m_first;
    TPlainSelect m_keyed;  // ok when the cursor resumes by order and key
    QString m_rowid;
    std::vector<ValuePtr> m_last;  // the ORDER BY values and the rowid of the last row read
    qint64 m_offset = 0;
    // True once the result has ended; from the start when its first step found no row.
    bool m_ended;
};

class SqliteBackend final : public TEngineBackend {
public:
    ~SqliteBackend() override { close(); }

    TFDEngine engine() const override { return TFDEngine::SQLite; }

    void open(TFDConnectionParams& params, const QString&, const QString& password) override
    {
        m_path = params.Database();
        const bool exists = !m_path.isEmpty() && QFileInfo::exists(m_path);
        const QString newPassword = params.Value(QStringLiteral("NewPassword"));
        QString key = password.isEmpty() ? params.Password() : password;
        const QString openMode = params.Value(QStringLiteral("OpenMode"));
        const bool readOnly = openMode.compare(u"ReadOnly", Qt::CaseInsensitive) == 0;
        // "ReadWrite" and "ReadOnly" open an existing file only; without an open mode, or with
        // "Create" or "OpenOrCreate", a missing file is created.
        if (!exists && !m_path.isEmpty() &&
            (readOnly || openMode.compare(u"ReadWrite", Qt::CaseInsensitive) == 0))
            throw EDatabaseError(SafeFormat(LoadResString(rsFileNotFound), {m_path}));
        // A new file that is to be encrypted is created with the new key right away.
        if (!exists && key.isEmpty() && !newPassword.isEmpty())
            key = newPassword;

        openFile(key, readOnly);
        if (!newPassword.isEmpty() && newPassword != key) {
            if (key.isEmpty())
                encryptPlainFile(newPassword);
            else
                rekey(newPassword);
            key = newPassword;
        }
        if (!newPassword.isEmpty()) {
            params.Remove(QStringLiteral("NewPassword"));
            params.SetValue(QStringLiteral("Password"), newPassword);
        }
        applyPragmas(params);
    }

    void close() override
    {
        // Cursors of this connection never read again, even from a later connection.
        *m_alive = false;
        m_alive = std::make_shared<bool>(true);
        if (m_db) {
            sqlite3_close_v2(m_db);
            m_db = nullptr;
        }
        m_tableCache.clear();
    }

    TExecResult execute(const TSqlStatement& st, const std::vector<QVariant>& values,
                        TRowSink* sink) override
    {
        const QByteArray sql = st.text.toUtf8();
        sqlite3_stmt* raw = nullptr;
        check(sqlite3_prepare_v2(m_db, sql.constData(), static_cast<int>(sql.size()), &raw, nullptr));
        Stmt stmt(raw);
        TExecResult result;
        if (!stmt)
            return result;
        for (size_t i = 0; i < values.size(); ++i)
            bind(stmt.get(), static_cast<int>(i) + 1, values[i]);
        const int columns = sqlite3_column_count(stmt.get());
        result.hasRows = columns > 0;
        m_timer.start();
        int rc = sqlite3_step(stmt.get());
        if (columns > 0 && sink) {
            std::vector<TColumnDesc> descs = describe(stmt.get(), columns, rc == SQLITE_ROW);
            std::vector<TFieldType> types;
            for (const auto& d : descs)
                types.push_back(d.type);
            sink->setColumns(std::move(descs));
            std::vector<char> defer(static_cast<size_t>(columns));
            for (int c = 0; c < columns; ++c)
                defer[static_cast<size_t>(c)] = sink->deferColumn(c);
            while (rc == SQLITE_ROW) {
                TRowStore& row = sink->beginRow();
                for (int c = 0; c < columns; ++c) {
                    if (defer[static_cast<size_t>(c)])
                        row.setDeferred(c);
                    else
                        readValue(stmt.get(), c, types[static_cast<size_t>(c)], row);
                }
                if (!sink->rowDone())
                    return result;
                rc = sqlite3_step(stmt.get());
            }
        } else {
            while (rc == SQLITE_ROW)
                rc = sqlite3_step(stmt.get());
        }
        if (rc != SQLITE_DONE)
            check(rc);
        result.rowsAffected = sqlite3_changes(m_db);
        if (!result.hasRows && sqlite3_stmt_readonly(stmt.get()) == 0) {
            const QByteArray head = st.text.trimmed().left(6).toUpper().toLatin1();
            if (head == "INSERT")
                result.lastInsertId = qint64(sqlite3_last_insert_rowid(m_db));
            else if (head == "CREATE" || head.startsWith("ALTER") || head.startsWith("DROP"))
                m_tableCache.clear();
        }
        return result;
    }

    std::unique_ptr<TEngineCursor> openCursor(const TSqlStatement& st, const std::vector<QVariant>& values,
                                              TRowSink& sink) override
    {
        // A plain select is read in its keyed form from the start, so that every row set follows
        // the same total order; any other one (or one whose keyed form does not prepare: a view,
        // a table without rowid) as it stands.
        TPlainSelect keyed = ParsePlainSelect(st.text);
        QString rowid;
        Stmt stmt;
        int columns = 0;
        if (keyed.ok) {
            rowid = rowidName(keyed.table);
            stmt = prepareKeyed(keyed, rowid, values, &columns);
            if (!stmt)
                keyed.ok = false;
        }
        if (!stmt) {
            const QByteArray sql = st.text.toUtf8();
            sqlite3_stmt* raw = nullptr;
            check(sqlite3_prepare_v2(m_db, sql.constData(), static_cast<int>(sql.size()), &raw, nullptr));
            stmt.reset(raw);
            if (!stmt || sqlite3_column_count(stmt.get()) == 0)
                return nullptr;
            bindAll(stmt.get(), values);
            columns = sqlite3_column_count(stmt.get());
        }
        m_timer.start();
        const int rc = sqlite3_step(stmt.get());
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            check(rc);
        std::vector<TColumnDesc> descs = describe(stmt.get(), columns, rc == SQLITE_ROW);
        std::vector<TFieldType> types;
        for (const auto& d : descs)
            types.push_back(d.type);
        sink.setColumns(std::move(descs));
        std::vector<char> defer(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c)
            defer[static_cast<size_t>(c)] = sink.deferColumn(c);
        if (rc == SQLITE_DONE)
            stmt.reset();
        return std::make_unique<SqliteCursor>(*this, m_alive, st.text, values, std::move(types), std::move(defer),
                                              std::move(stmt), std::move(keyed), rowid);
    }

    // A name for the rowid of a table that no column of it has taken.
    QString rowidName(const QString& table)
    {
        const std::vector<TColumnDesc> cols = tableColumns(table);
        for (const char* name : {"rowid", "_rowid_", "oid"}) {
            bool taken = false;
            for (const TColumnDesc& c : cols)
                taken = taken || c.name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
            if (!taken)
                return QString::fromLatin1(name);
        }
        return {};
    }

    // Prepares the keyed form of a plain select with the select's values and, after them, those
    // of `after`; null when it does not prepare or when an ORDER BY name means a result column
    // that is not the table's column of that name (an alias): the order and key cannot resume it.
    // *columns = the select's own columns.
    // `limit` goes to the statement's LIMIT (-1: none). With `raise`, a statement that does not
    // prepare raises the engine's error instead.
    Stmt prepareKeyed(const TPlainSelect& select, const QString& rowid, const std::vector<QVariant>& values,
                      int* columns, const std::vector<ValuePtr>* after = nullptr, qint64 limit = -1,
                      bool raise = false)
    {
        if (rowid.isEmpty())
            return nullptr;
        std::vector<size_t> binds;
        const QByteArray sql = SqliteCursor::keyedSql(select, rowid, after, &binds);
        sqlite3_stmt* raw = nullptr;
        if (const int rc = sqlite3_prepare_v2(m_db, sql.constData(), static_cast<int>(sql.size()), &raw, nullptr);
            rc != SQLITE_OK) {
            sqlite3_finalize(raw);
            if (raise)
                check(rc);
            return nullptr;
        }
        Stmt stmt(raw);
        const int own = sqlite3_column_count(raw) - static_cast<int>(select.order.size()) - 1;
        if (own <= 0)
            return nullptr;
        for (const TPlainSelect::Order& o : select.order) {
            for (int c = 0; c < own; ++c) {
                if (QString::fromUtf8(sqlite3_column_name(raw, c)).compare(o.column, Qt::CaseInsensitive) != 0)
                    continue;
                const char* origin = sqlite3_column_origin_name(raw, c);
                if (!origin || QString::fromUtf8(origin).compare(o.column, Qt::CaseInsensitive) != 0)
                    return nullptr;
            }
        }
        bindAll(raw, values);
        int i = static_cast<int>(values.size());
        for (size_t b : binds)
            sqlite3_bind_value(raw, ++i, (*after)[b].get());
        sqlite3_bind_int64(raw, ++i, limit);
        *columns = own;
        return stmt;
    }

    static void bindAll(sqlite3_stmt* stmt, const std::vector<QVariant>& values)
    {
        for (size_t i = 0; i < values.size(); ++i)
            bind(stmt, static_cast<int>(i) + 1, values[i]);
    }

    // Reads rows of a prepared statement whose current row is the first to read (when
    // `stepped`), putting at most `limit` rows into the sink (all when limit < 0); returns the
    // rows put, and in *more whether the statement had another row. With `last`, the values of
    // the columns from `columns` on in the last row put are kept there. The statement is reset.
    qint64 readRows(sqlite3_stmt* stmt, bool stepped, const std::vector<TFieldType>& types,
                    const std::vector<char>& defer, qint64 limit, TRowSink& sink, bool* more,
                    std::vector<ValuePtr>* last = nullptr)
    {
        const int columns = std::min(sqlite3_column_count(stmt), static_cast<int>(types.size()));
        const int all = sqlite3_column_count(stmt);
        m_timer.start();
        qint64 read = 0;
        *more = false;
        int rc = stepped ? SQLITE_ROW : sqlite3_step(stmt);
        for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt)) {
            if (limit >= 0 && read >= limit) {
                *more = true;
                break;
            }
            TRowStore& row = sink.beginRow();
            for (int c = 0; c < columns; ++c) {
                if (defer[static_cast<size_t>(c)])
                    row.setDeferred(c);
                else
                    readValue(stmt, c, types[static_cast<size_t>(c)], row);
            }
            ++read;
            const bool stop = !sink.rowDone();
            if (last && (stop || read == limit)) {
                last->clear();
                for (int c = columns; c < all; ++c)
                    last->emplace_back(sqlite3_value_dup(sqlite3_column_value(stmt, c)));
            }
            if (stop) {
                *more = true;
                break;
            }
        }
        sqlite3_reset(stmt);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            check(rc);
        return read;
    }

    // Runs a select to its end with `readRows`.
    qint64 readRows(const QByteArray& sql, const std::vector<QVariant>& values, const std::vector<TFieldType>& types,
                    const std::vector<char>& defer, qint64 limit, TRowSink& sink, bool* more)
    {
        sqlite3_stmt* raw = nullptr;
        check(sqlite3_prepare_v2(m_db, sql.constData(), static_cast<int>(sql.size()), &raw, nullptr));
        Stmt stmt(raw);
        bindAll(stmt.get(), values);
        return readRows(stmt.get(), false, types, defer, limit, sink, more);
    }

    void startTransaction(TFDTxIsolation isolation) override
    {
        // The program starts a transaction in order to write, so it takes the write lock at its
        // start: the busy time-out then makes a second writer wait. A deferred transaction that
        // read first could not wait for the lock later (SQLite refuses that upgrade at once to
        // avoid a deadlock), and two workstations posting at once would fail.
        const char* sql = isolation == xiSerializable ? "BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE";
        simple(sql);
    }
    void commit() override { simple("COMMIT"); }
    void rollback() override { simple("ROLLBACK"); }
    void setCommandTimeout(int ms) override
    {
        m_timeoutMs = ms;
        if (m_db)
            sqlite3_progress_handler(m_db, ms > 0 ? 1000 : 0, ms > 0 ? &progress : nullptr, this);
    }

    QStringList tableNames() override
    {
        return column0("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' "
                       "ORDER BY name");
    }

    std::vector<TColumnDesc> tableColumns(const QString& table) override
    {
        const QString key = table.toLower();
        if (auto it = m_tableCache.constFind(key); it != m_tableCache.constEnd())
            return *it;
        std::vector<TColumnDesc> out;
        const QByteArray sql = "PRAGMA table_info(" + quoteIdent(table) + ")";
        sqlite3_stmt* raw = nullptr;
        check(sqlite3_prepare_v2(m_db, sql.constData(), -1, &raw, nullptr));
        Stmt stmt(raw);
        while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
            TColumnDesc d;
            d.name = text(stmt.get(), 1);
            d.table = table;
            d.origin = d.name;
            d.type = FieldTypeFromDecl(text(stmt.get(), 2), &d.size);
            d.required = sqlite3_column_int(stmt.get(), 3) != 0;
            d.primaryKey = sqlite3_column_int(stmt.get(), 5) > 0;
            if (d.primaryKey) {
                int autoinc = 0;
                sqlite3_table_column_metadata(m_db, nullptr, table.toUtf8().constData(),
                                              d.name.toUtf8().constData(), nullptr, nullptr, nullptr,
                                              nullptr, &autoinc);
                if (autoinc)
                    d.type = ftAutoInc;
            }
            out.push_back(d);
        }
        if (!out.empty())
            m_tableCache.insert(key, out);
        return out;
    }

    QStringList indexNames(const QString& table) override
    {
        return column0("SELECT name FROM sqlite_master WHERE type='index' AND tbl_name=" +
                           SqlStringLiteral(table, TFDEngine::SQLite).toUtf8() + " ORDER BY name");
    }
    QStringList generatorNames() override { return {}; }
    QStringList procedureNames() override { return {}; }
    void invalidateMetadata() override { m_tableCache.clear(); }

private:
    static int progress(void* self)
    {
        auto* b = static_cast<SqliteBackend*>(self);
        return b->m_timeoutMs > 0 && b->m_timer.isValid() && b->m_timer.elapsed() > b->m_timeoutMs;
    }

    static QByteArray quoteIdent(const QString& name)
    {
        QString s = name;
        s.replace(u'"', QStringLiteral("\"\""));
        return '"' + s.toUtf8() + '"';
    }

    static QString text(sqlite3_stmt* s, int c)
    {
        const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
        return t ? QString::fromUtf8(t, sqlite3_column_bytes(s, c)) : QString();
    }

    void openFile(const QString& key, bool readOnly)
    {
        close();
        const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                          SQLITE_OPEN_NOMUTEX;
        const QByteArray path = m_path.isEmpty() ? QByteArray(":memory:") : QFile::encodeName(m_path);
        const int rc = sqlite3_open_v2(path.constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            const QString msg = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db))
                                     : QString::fromUtf8(sqlite3_errstr(rc));
            close();
            throw EDatabaseError(LoadResString(rsDaSqliteOpen).arg(m_path, msg), EDatabaseError::Kind::General,
                                 rc);
        }
        sqlite3_extended_result_codes(m_db, 1);
        if (!key.isEmpty()) {
            const QByteArray k = key.toUtf8();
            sqlite3_key(m_db, k.constData(), static_cast<int>(k.size()));
        }
        // Another connection may be writing: the first read waits for it like every later one
        // (the configured time-out follows with the other settings).
        sqlite3_busy_timeout(m_db, 10000);
        // The first read tells whether the key fits; nothing has been written yet.
        const int check = sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        if ((check & 0xff) == SQLITE_NOTADB) {
            close();
            throw EDatabaseError(LoadResString(key.isEmpty() ? rsDaSqliteEncrypted : rsDaSqliteWrongKey)
                                     .arg(m_path),
                                 EDatabaseError::Kind::WrongKey, check);
        }
        if (check != SQLITE_OK)
            this->check(check);
        sqlite3_create_function(m_db, "lower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                &lowerFunction, nullptr, nullptr);
        sqlite3_create_function(m_db, "upper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                &upperFunction, nullptr, nullptr);
        sqlite3_create_function(m_db, "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &likeFunction,
                                nullptr, nullptr);
        sqlite3_create_function(m_db, "like", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &likeFunction,
                                nullptr, nullptr);
    }

    void rekey(const QString& newKey)
    {
        const QByteArray k = newKey.toUtf8();
        check(sqlite3_rekey(m_db, k.constData(), static_cast<int>(k.size())));
    }

    // Writes an encrypted copy beside the plain file and puts it in the file's place only after
    // the copy has been opened with the key; until then the original stays as it was.
    void encryptPlainFile(const QString& newKey)
    {
        const QString tmpPath = m_path + QStringLiteral(".encrypting");
        QFile::remove(tmpPath);
        auto fail = [&](const QString& why) {
            QFile::remove(tmpPath);
            throw EDatabaseError(LoadResString(rsDaSqliteEncryptFailed).arg(m_path, why));
        };
        try {
            const int userVersion = column0("PRAGMA user_version").value(0).toInt();
            TSqlStatement attach{QStringLiteral("ATTACH DATABASE ? AS zvencrypted KEY ?"),
                                 {QStringLiteral("file"), QStringLiteral("key")}};
            execute(attach, {tmpPath, newKey}, nullptr);
            simple("SELECT sqlcipher_export('zvencrypted')");
            simple(QByteArray("PRAGMA zvencrypted.user_version = ") + QByteArray::number(userVersion));
            simple("DETACH DATABASE zvencrypted");
        } catch (const EDatabaseError& e) {
            fail(e.message());
        }
        close();
        {
            SqliteBackend probe;
            probe.m_path = tmpPath;
            try {
                probe.openFile(newKey, true);
                probe.column0("SELECT count(*) FROM sqlite_master");
            } catch (const EDatabaseError& e) {
                probe.close();
                openFile(QString(), false);
                fail(e.message());
            }
        }
        if (std::rename(QFile::encodeName(tmpPath).constData(), QFile::encodeName(m_path).constData()) != 0) {
            openFile(QString(), false);
            fail(QString::fromLocal8Bit(std::strerror(errno)));
        }
        openFile(newKey, false);
    }

    void applyPragmas(const TFDConnectionParams& params)
    {
        const QString busy = params.Value(QStringLiteral("BusyTimeout"));
        sqlite3_busy_timeout(m_db, busy.isEmpty() ? 10000 : busy.toInt());
        struct Pragma {
            const char* param;
            const char* pragma;
        };
        static constexpr Pragma kPragmas[] = {{"Synchronous", "synchronous"},
                                              {"LockingMode", "locking_mode"},
                                              {"JournalMode", "journal_mode"},
                                              {"CacheSize", "cache_size"},
                                              {"ForeignKeys", "foreign_keys"}};
        for (const Pragma& p : kPragmas) {
            QString v = params.Value(QString::fromLatin1(p.param)).trimmed();
            if (v.isEmpty())
                continue;
            if (v.compare(u"True", Qt::CaseInsensitive) == 0)
                v = QStringLiteral("ON");
            else if (v.compare(u"False", Qt::CaseInsensitive) == 0)
                v = QStringLiteral("OFF");
            // Only plain words and numbers reach the pragma; anything else is ignored.
            if (!QRegularExpression(QStringLiteral("^[A-Za-z0-9-]+$")).match(v).hasMatch())
                continue;
            simple(QByteArray("PRAGMA ") + p.pragma + " = " + v.toLatin1());
        }
    }

    void simple(const QByteArray& sql)
    {
        char* err = nullptr;
        const int rc = sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, &err);
        sqlite3_free(err);
        check(rc);
    }

    QStringList column0(const QByteArray& sql)
    {
        QStringList out;
        sqlite3_stmt* raw = nullptr;
        check(sqlite3_prepare_v2(m_db, sql.constData(), -1, &raw, nullptr));
        Stmt stmt(raw);
        int rc;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW)
            out << text(stmt.get(), 0);
        if (rc != SQLITE_DONE)
            check(rc);
        return out;
    }

    void check(int rc)
    {
        if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
            return;
        if ((rc & 0xff) == SQLITE_INTERRUPT && m_timeoutMs > 0)
            throw EDatabaseError(LoadResString(rsDaSqliteTimeout).arg(m_timeoutMs), EDatabaseError::Kind::General,
                                 rc);
        const QString msg = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        throw EDatabaseError::FromEngine(QStringLiteral("SQLite: ") + msg, EDatabaseError::Kind::General, rc);
    }

    static void bind(sqlite3_stmt* s, int i, const QVariant& v)
    {
        if (!v.isValid() || v.isNull()) {
            sqlite3_bind_null(s, i);
            return;
        }
        switch (v.typeId()) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Short: case QMetaType::UShort: case QMetaType::Long: case QMetaType::ULong:
            sqlite3_bind_int64(s, i, v.toLongLong());
            return;
        case QMetaType::Double: case QMetaType::Float:
            sqlite3_bind_double(s, i, v.toDouble());
            return;
        case QMetaType::Bool:
            sqlite3_bind_text(s, i, v.toBool() ? "T" : "F", 1, SQLITE_STATIC);
            return;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            sqlite3_bind_blob64(s, i, b.constData(), static_cast<sqlite3_uint64>(b.size()), SQLITE_TRANSIENT);
            return;
        }
        case QMetaType::QDateTime: case QMetaType::QDate: {
            const QDateTime dt = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0))
                                                                 : v.toDateTime();
            bindText(s, i, SqliteDateTimeText(dt));
            return;
        }
        case QMetaType::QUuid:
            bindText(s, i, GuidToText(v.toUuid()));
            return;
        default:
            bindText(s, i, v.toString());
        }
    }

    static void bindText(sqlite3_stmt* s, int i, const QString& text)
    {
        const QByteArray u = text.toUtf8();
        sqlite3_bind_text64(s, i, u.constData(), static_cast<sqlite3_uint64>(u.size()), SQLITE_TRANSIENT,
                            SQLITE_UTF8);
    }

    std::vector<TColumnDesc> describe(sqlite3_stmt* s, int columns, bool haveRow)
    {
        std::vector<TColumnDesc> out(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            TColumnDesc& d = out[static_cast<size_t>(c)];
            d.name = QString::fromUtf8(sqlite3_column_name(s, c));
            const char* table = sqlite3_column_table_name(s, c);
            const char* origin = sqlite3_column_origin_name(s, c);
            if (table && origin) {
                d.table = QString::fromUtf8(table);
                d.origin = QString::fromUtf8(origin);
                const char* decl = nullptr;
                int notNull = 0, pk = 0, autoinc = 0;
                sqlite3_table_column_metadata(m_db, sqlite3_column_database_name(s, c), table, origin, &decl,
                                              nullptr, &notNull, &pk, &autoinc);
                d.type = FieldTypeFromDecl(QString::fromUtf8(decl ? decl : ""), &d.size);
                d.required = notNull != 0;
                d.primaryKey = pk != 0;
                if (autoinc)
                    d.type = ftAutoInc;
            } else if (const char* decl = sqlite3_column_decltype(s, c)) {
                d.type = FieldTypeFromDecl(QString::fromUtf8(decl), &d.size);
            }
            if (d.type == ftUnknown) {
                // An expression: its first value tells the type.
                switch (haveRow ? sqlite3_column_type(s, c) : SQLITE_NULL) {
                case SQLITE_INTEGER: d.type = ftLargeint; break;
                case SQLITE_FLOAT: d.type = ftFloat; break;
                case SQLITE_BLOB: d.type = ftBlob; break;
                default: d.type = ftWideMemo; break;
                }
                d.size = 0;
            }
        }
        return out;
    }

    // The connection is used on one thread only and opened without a mutex, so the column's
    // value is read directly rather than through the locking sqlite3_column_* calls.
    static void readValue(sqlite3_stmt* s, int c, TFieldType type, TRowStore& row)
    {
        sqlite3_value* v = sqlite3_column_value(s, c);
        const int storage = sqlite3_value_type(v);
        if (storage == SQLITE_NULL)
            return;
        const auto text = [v] { return reinterpret_cast<const char*>(sqlite3_value_text(v)); };
        const auto blob = [v] {
            return QByteArrayView(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
        };
        switch (type) {
        case ftWideString: case ftWideMemo: case ftString: case ftMemo: case ftFmtMemo: case ftFixedChar:
        case ftFixedWideChar:
            if (storage == SQLITE_BLOB)
                break;
            {
                const char* t = text();
                row.setTextUtf8(c, t, sqlite3_value_bytes(v));
            }
            return;
        case ftSmallint: case ftInteger: case ftWord: case ftLargeint: case ftAutoInc:
            if (storage != SQLITE_INTEGER)
                break;
            row.setInteger(c, sqlite3_value_int64(v));
            return;
        case ftFloat: case ftCurrency: case ftSingle: case ftBCD:
            if (storage != SQLITE_FLOAT && storage != SQLITE_INTEGER)
                break;
            row.setFloat(c, sqlite3_value_double(v));
            return;
        case ftDate: case ftTime: case ftDateTime: case ftTimeStamp:
            if (storage == SQLITE_TEXT) {
                const char* t = text();
                const QDateTime dt = ParseSqlDateTime(t, sqlite3_value_bytes(v));
                if (dt.isValid()) {
                    row.setDateTime(c, dt);
                    return;
                }
            }
            break;
        case ftBlob: case ftGraphic: case ftTypedBinary: case ftOraBlob:
            row.setBytes(c, blob());
            return;
        default:
            break;
        }
        QVariant natural;
        switch (storage) {
        case SQLITE_INTEGER: natural = qint64(sqlite3_value_int64(v)); break;
        case SQLITE_FLOAT: natural = sqlite3_value_double(v); break;
        case SQLITE_BLOB: natural = blob().toByteArray(); break;
        default: {
            const char* t = text();
            natural = QString::fromUtf8(t, sqlite3_value_bytes(v));
        }
        }
        row.setValue(c, StoredValue(natural, type));
    }

    sqlite3* m_db = nullptr;
    QString m_path;
    int m_timeoutMs = 0;
    QElapsedTimer m_timer;
    QHash<QString, std::vector<TColumnDesc>> m_tableCache;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

QByteArray SqliteCursor::keyedSql(const TPlainSelect& select, const QString& rowid,
                                  const std::vector<ValuePtr>* after, std::vector<size_t>* binds)
{
    binds->clear();
    const auto quoted = [](const QString& name) {
        QString s = name;
        s.replace(u'"', QStringLiteral("\"\""));
        return u'"' + s + u'"';
    };
    // Each term as the ORDER BY reads it, then the rowid that makes the order total.
    QStringList terms, columns, sortKeys;
    for (const TPlainSelect::Order& o : select.order) {
        const QString term = quoted(o.column) + (o.collation.isEmpty() ? QString() : QStringLiteral(" COLLATE ") + o.collation);
        terms << term;
        columns << quoted(o.column);
        sortKeys << term + (o.descending ? QStringLiteral(" DESC") : QString());
    }
    terms << rowid;
    columns << rowid;
    sortKeys << rowid;
    QString where = select.where;
    if (after) {
        // Rows after the last one: equal in the first i terms and beyond it in term i. In
        // ascending order NULLs come first, in descending order last; a NULL value is never bound.
        QStringList alternatives;
        for (int i = 0; i < terms.size(); ++i) {
            QStringList parts;
            const bool null = sqlite3_value_type((*after)[static_cast<size_t>(i)].get()) == SQLITE_NULL;
            const bool descending = i < static_cast<int>(select.order.size()) && select.order[static_cast<size_t>(i)].descending;
            if (null && descending)
                continue;  // nothing comes after NULL
            for (int j = 0; j < i; ++j) {
                const bool nullJ = sqlite3_value_type((*after)[static_cast<size_t>(j)].get()) == SQLITE_NULL;
                parts << terms[j] + (nullJ ? QStringLiteral(" IS NULL") : QStringLiteral(" = ?"));
                if (!nullJ)
                    binds->push_back(static_cast<size_t>(j));
            }
            if (!null)
                binds->push_back(static_cast<size_t>(i));
            parts << (null         ? terms[i] + QStringLiteral(" IS NOT NULL")
                      : descending ? QStringLiteral("(") + terms[i] + QStringLiteral(" < ? OR ") + terms[i] +
                                         QStringLiteral(" IS NULL)")
                                   : terms[i] + QStringLiteral(" > ?"));
            alternatives << QStringLiteral("(") + parts.join(QStringLiteral(" AND ")) + u')';
        }
        const QString cond = alternatives.isEmpty() ? QStringLiteral("0") : alternatives.join(QStringLiteral(" OR "));
        where = where.isEmpty() ? cond : QStringLiteral("(") + where + QStringLiteral("\n) AND (") + cond + u')';
    }
    QString sql = select.list + QStringLiteral(", ") + columns.join(QStringLiteral(", ")) + u'\n' + select.from + u'\n';
    if (!where.isEmpty())
        sql += QStringLiteral("WHERE ") + (after ? where : QStringLiteral("(") + where + QStringLiteral("\n)")) + u'\n';
    sql += QStringLiteral("ORDER BY ") + sortKeys.join(QStringLiteral(", ")) + QStringLiteral(" LIMIT ?");
    return sql.toUtf8();
}

bool SqliteCursor::fetch(int rows, TRowSink& sink)
{
    if (!*m_alive)
        throw EDatabaseError(LoadResString(rsDaCursorClosed));
    if (m_ended)
        return false;
    const qint64 limit = rows > 0 ? rows : -1;
    bool more = false;
    if (m_first) {
        // The first row set: the describing statement stands on its first row.
        Stmt stmt = std::move(m_first);
        m_offset += m_backend.readRows(stmt.get(), true, m_types, m_defer, limit, sink, &more,
                                       m_keyed.ok ? &m_last : nullptr);
    } else if (m_keyed.ok) {
        // Without a last row there is nothing to resume after: the result has ended.
        if (m_last.empty()) {
            m_ended = true;
            return false;
        }
        // The rows after the last one read; one row beyond the set tells whether the result goes on.
        int columns = 0;
        Stmt stmt = m_backend.prepareKeyed(m_keyed, m_rowid, m_values, &columns, &m_last,
                                           limit >= 0 ? limit + 1 : -1, true);
        if (!stmt)
            throw EDatabaseError(LoadResString(rsDaCursorClosed));
        m_offset += m_backend.readRows(stmt.get(), false, m_types, m_defer, limit, sink, &more, &m_last);
    } else {
        std::vector<QVariant> values = m_values;
        QString sql = QStringLiteral("SELECT * FROM (\n") + m_text + QStringLiteral("\n) LIMIT ? OFFSET ?");
        // One row beyond the set tells whether the result goes on.
        values.push_back(rows > 0 ? qint64(rows) + 1 : qint64(-1));
        values.push_back(m_offset);
        m_offset += m_backend.readRows(sql.toUtf8(), values, m_types, m_defer, limit, sink, &more);
    }
    m_ended = !more;
    return more;
}

}  // namespace

std::unique_ptr<TEngineBackend> CreateSqliteBackend()
{
    return std::make_unique<SqliteBackend>();
}

}  // namespace zv::da
