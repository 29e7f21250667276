/*
 * Gives the database tests a connection to a database of their own on four engines and clears up
 * afterwards. For SQLite and Firebird, setUpConnection fills in parameters and leaves opening to
 * the caller; for MariaDB it opens the connection briefly to create the database, then hands it
 * back closed with the new name set. cleanUp reads that name back from the same parameters, so a
 * test must not change Database in between.
 */
#include "tests/database/dataaccess_support.h"

#include <atomic>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QUuid>

#include "tests/support/server_settings.h"

namespace zv::test {

QString engineName(Engine engine)
{
    switch (engine) {
    case Engine::SQLite: return QStringLiteral("SQLite");
    case Engine::SQLiteEncrypted: return QStringLiteral("SQLiteEncrypted");
    case Engine::MariaDB: return QStringLiteral("MariaDB");
    case Engine::Firebird: return QStringLiteral("Firebird");
    }
    return {};
}

// Encryption changes the file and not the dialect, so both SQLite engines share one text.
QString sqlFor(Engine engine, const EngineSql& sql)
{
    switch (engine) {
    case Engine::SQLite: case Engine::SQLiteEncrypted: return QString::fromUtf8(sql.sqlite);
    case Engine::MariaDB: return QString::fromUtf8(sql.mysql);
    case Engine::Firebird: return QString::fromUtf8(sql.firebird);
    }
    return QString::fromUtf8(sql.sqlite);
}

namespace {

// A database name no other test, process or earlier run has used: process ids come round again
// over a long run, and Firebird's files stay on the server.
QString uniqueName()
{
    // Id128 writes 32 hex digits without braces or dashes. With the prefix that makes a plain
    // identifier of 37 characters, which can stand unquoted in CREATE DATABASE and DROP DATABASE.
    return QStringLiteral("zvda_") + QUuid::createUuid().toString(QUuid::Id128);
}

}  // namespace

// dir must outlive the connection for SQLite: the file lies in it and goes when the folder is
// removed.
bool setUpConnection(Engine engine, const QTemporaryDir& dir, TFDConnection& c)
{
    auto& p = c.Params();
    switch (engine) {
    case Engine::SQLite:
        p.SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        p.SetValue(QStringLiteral("Database"), dir.filePath(QStringLiteral("test.zesl")));
        return true;
    case Engine::SQLiteEncrypted:
        p.SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        p.SetValue(QStringLiteral("Database"), dir.filePath(QStringLiteral("test.zeen")));
        p.SetValue(QStringLiteral("Encrypt"), QStringLiteral("aes-256"));
        p.SetValue(QStringLiteral("Password"), QStringLiteral("geheim"));
        return true;
    case Engine::MariaDB: {
        const auto s = serverSettings("MARIADB");
        // EXPECT_TRUE records the failure but does not leave the function, so the check below has
        // to stop before s is read.
        EXPECT_TRUE(s.has_value()) << "no MariaDB server: run the tests through scripts/test.sh";
        if (!s)
            return false;
        p.SetValue(QStringLiteral("DriverID"), QStringLiteral("MySQL"));
        p.SetValue(QStringLiteral("Server"), s->host);
        p.SetValue(QStringLiteral("Port"), QString::number(s->port));
        p.SetValue(QStringLiteral("User_Name"), s->user);
        p.SetValue(QStringLiteral("Password"), s->password);
        // Each test gets its own database, made over a connection without one, so that test
        // processes running side by side never share tables.
        const QString name = uniqueName();
        c.Open();
        c.ExecSQL(QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4").arg(name));
        c.Close();
        p.SetValue(QStringLiteral("Database"), name);
        return true;
    }
    case Engine::Firebird: {
        const auto s = serverSettings("FIREBIRD");
        EXPECT_TRUE(s.has_value()) << "no Firebird server: run the tests through scripts/test.sh";
        if (!s)
            return false;
        const QString dataDir = qEnvironmentVariable("ZV_TEST_FIREBIRD_DATADIR");
        p.SetValue(QStringLiteral("DriverID"), QStringLiteral("FB"));
        p.SetValue(QStringLiteral("Server"), s->host);
        p.SetValue(QStringLiteral("Port"), QString::number(s->port));
        p.SetValue(QStringLiteral("Database"), QStringLiteral("%1/%2.fdb").arg(dataDir, uniqueName()));
        p.SetValue(QStringLiteral("User_Name"), s->user);
        p.SetValue(QStringLiteral("Password"), s->password);
        p.SetValue(QStringLiteral("OpenMode"), QStringLiteral("OpenOrCreate"));
        return true;
    }
    }
    return false;
}

void cleanUp(Engine engine, TFDConnection& connection)
{
    if (engine == Engine::Firebird) {
        // The test's database file lies in the server's local data folder; a server still
        // attached keeps its open file until it lets go.
        const QString file = connection.Params().Database();
        // Without the variable, setUpConnection would have built a path like "/zvda_….fdb", so
        // nothing is deleted then. The removal goes through the local file system, so the path
        // must mean the same file here as on the server.
        if (!qEnvironmentVariable("ZV_TEST_FIREBIRD_DATADIR").isEmpty() && file.endsWith(QLatin1String(".fdb")))
            QFile::remove(file);
        return;
    }
    // DROP DATABASE runs over the test's own connection, which must therefore still be open. The
    // parameters keep the dropped name afterwards.
    if (engine != Engine::MariaDB || !connection.Connected())
        return;
    const QString name = connection.Params().Database();
    connection.ExecSQL(QStringLiteral("DROP DATABASE ") + name);
}

void dropTable(TFDConnection& connection, const QString& table)
{
    // Just EDatabaseError is swallowed, whatever its cause; other exceptions still reach the
    // caller.
    try {
        connection.ExecSQL(QStringLiteral("DROP TABLE ") + table);
    } catch (const EDatabaseError&) {
    }
}

}  // namespace zv::test
