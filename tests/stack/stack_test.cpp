/*
 * Checks that the libraries work together in one process: SQLite calls are served by SQLCipher
 * with encryption and FTS4, a PDF written by Qt can be read by QPDF and Poppler, and Qt SQL stores
 * and reads text on MariaDB and Firebird servers. The SQLite tests use openDb(), exec() and
 * scalar(), which turns an engine error into text that a test can compare. Both server tests run
 * the same round trip and differ in the driver and the settings.
 */
#include <dlfcn.h>
#include <sqlite3.h>

#include <memory>

#include <gtest/gtest.h>
#include <poppler-qt6.h>
#include <qpdf/QPDF.hh>

#include <QBuffer>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include "tests/support/server_settings.h"

namespace {

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;

Db openDb(const QString& path)
{
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Takes over the handle before the result is checked, because SQLite usually hands one out
    // even when opening fails, and it has to be closed as well.
    Db db(raw);
    EXPECT_EQ(rc, SQLITE_OK);
    return db;
}

// Runs a statement and returns the first column of its first row (empty when none), or the
// engine's error message prefixed with "error:".
QString scalar(sqlite3* db, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return QStringLiteral("error:") + QString::fromUtf8(sqlite3_errmsg(db));
    QString result;
    // SQLITE_DONE means there is no row and leaves the result empty; a NULL column gives an empty
    // string too.
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    else if (rc != SQLITE_DONE)
        result = QStringLiteral("error:") + QString::fromUtf8(sqlite3_errmsg(db));
    // Must come last: it invalidates the column text, which has been copied into the QString by
    // then.
    sqlite3_finalize(stmt);
    return result;
}

// Runs several statements separated by semicolons and stops at the first one that fails.
bool exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

TEST(StackSqlite, CallsReachSqlCipher)
{
    Dl_info info{};
    // dladdr() names the shared library that holds the function actually bound, which shows a
    // plain SQLite library loaded in its place.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&sqlite3_open_v2), &info), 0);
    EXPECT_NE(QString::fromLocal8Bit(info.dli_fname).indexOf(QStringLiteral("sqlcipher")), -1)
        << info.dli_fname;

    Db db = openDb(QStringLiteral(":memory:"));
    EXPECT_FALSE(scalar(db.get(), "PRAGMA cipher_version").isEmpty());
}

TEST(StackSqlite, EncryptedFileNeedsItsKey)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("secret.db"));
    {
        Db db = openDb(path);
        // The key has to be set before the first access to the database; 6 is its length in bytes.
        // The connection closes at the end of the block, so the next one starts without a key.
        ASSERT_EQ(sqlite3_key(db.get(), "geheim", 6), SQLITE_OK);
        ASSERT_TRUE(exec(db.get(), "CREATE TABLE t (v TEXT); INSERT INTO t VALUES ('Größe');"));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // An unencrypted database begins with this text in its first 16 bytes.
    EXPECT_FALSE(file.read(16).startsWith("SQLite format 3"));
    file.close();

    {
        Db db = openDb(path);
        // Opening succeeds without a key because SQLite reads the file on first use, so the error
        // appears with the query.
        EXPECT_TRUE(scalar(db.get(), "SELECT v FROM t").startsWith(QStringLiteral("error:")));
    }
    {
        Db db = openDb(path);
        // Setting a wrong key still returns SQLITE_OK, since it is not tested against the file
        // until a page is read.
        ASSERT_EQ(sqlite3_key(db.get(), "falsch", 6), SQLITE_OK);
        EXPECT_TRUE(scalar(db.get(), "SELECT v FROM t").startsWith(QStringLiteral("error:")));
    }
    {
        Db db = openDb(path);
        ASSERT_EQ(sqlite3_key(db.get(), "geheim", 6), SQLITE_OK);
        EXPECT_EQ(scalar(db.get(), "SELECT v FROM t"), QStringLiteral("Größe"));
    }
}

TEST(StackSqlite, Fts4AnswersMatch)
{
    Db db = openDb(QStringLiteral(":memory:"));
    ASSERT_TRUE(exec(db.get(), "CREATE VIRTUAL TABLE words USING fts4(content);"
                               "INSERT INTO words VALUES ('Rechnung Januar');"
                               "INSERT INTO words VALUES ('Angebot Februar');"));
    // The default tokenizer folds ASCII case, so "januar" finds "Januar".
    EXPECT_EQ(scalar(db.get(), "SELECT content FROM words WHERE words MATCH 'januar'"),
              QStringLiteral("Rechnung Januar"));
}

TEST(StackPdf, QpdfAndPopplerReadAWrittenPdf)
{
    QByteArray pdf;
    {
        // The painter, the writer and the buffer are destroyed in that order at the end of the
        // block. This completes the PDF, so `pdf` must not be read earlier.
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("Seite 1"));
        writer.newPage();
        painter.drawText(100, 100, QStringLiteral("Seite 2"));
    }
    ASSERT_FALSE(pdf.isEmpty());

    QPDF qpdf;
    // QPDF reads from the given memory without copying it, so `pdf` has to outlive `qpdf`, which
    // its earlier declaration ensures.
    qpdf.processMemoryFile("test.pdf", pdf.constData(), static_cast<size_t>(pdf.size()));
    EXPECT_EQ(qpdf.getAllPages().size(), 2u);

    std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(pdf);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->numPages(), 2);
}

// Connects with Qt SQL, creates a table, writes and reads back a row with German umlauts.
void roundTripOnServer(const QString& driver, const zv::test::ServerSettings& s)
{
    // A failing ASSERT returns from this helper alone, which is why it has to be void.
    ASSERT_TRUE(QSqlDatabase::isDriverAvailable(driver)) << driver.toStdString();
    // A fresh connection name cannot replace another connection of the process.
    const QString name = QUuid::createUuid().toString();
    {
        // The inner block destroys `db` and `q` before removeDatabase(), which must not run while
        // objects still use the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, name);
        db.setHostName(s.host);
        db.setPort(s.port);
        db.setUserName(s.user);
        db.setPassword(s.password);
        db.setDatabaseName(s.database);
        // Connect options belong to the driver: a timeout of 10 seconds for MariaDB, the character
        // set for Firebird. MariaDB gets its character set after opening.
        if (driver == QLatin1String("QMYSQL"))
            db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=10"));
        else
            db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=UTF8"));
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        if (driver == QLatin1String("QMYSQL"))
            QSqlQuery(QStringLiteral("SET NAMES utf8mb4"), db);

        QSqlQuery q(db);
        // The result is ignored because the table normally does not exist. It does when an earlier
        // run left at a failed ASSERT before the final drop.
        q.exec(QStringLiteral("DROP TABLE stacktest"));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE stacktest (id INTEGER NOT NULL PRIMARY KEY, "
                                          "v VARCHAR(40))")))
            << q.lastError().text().toStdString();
        ASSERT_TRUE(q.prepare(QStringLiteral("INSERT INTO stacktest (id, v) VALUES (:parId, :parV)")));
        q.bindValue(QStringLiteral(":parId"), 1);
        q.bindValue(QStringLiteral(":parV"), QStringLiteral("Straße Öl Überweisung"));
        ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT v FROM stacktest WHERE id = 1")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("Straße Öl Überweisung"));
        q.exec(QStringLiteral("DROP TABLE stacktest"));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

TEST(StackServer, MariaDBRoundTrip)
{
    ZV_REQUIRE_SERVER(s, "MARIADB");
    roundTripOnServer(QStringLiteral("QMYSQL"), s);
}

TEST(StackServer, FirebirdRoundTrip)
{
    ZV_REQUIRE_SERVER(s, "FIREBIRD");
    roundTripOnServer(QStringLiteral("QIBASE"), s);
}

}  // namespace
