// Units: record_routines (GetNextIdentValue), sqlite_backend (write transactions).
#include <algorithm>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "database/dataaccess/dataset.h"
#include "database/record_routines.h"
#include "foundation/ze_error.h"
#include "tests/database/dbfiles_support.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

using test::Engine;

// Starts this test program again running only `test`, with the variables added to the
// environment; its output is read together with its errors.
std::unique_ptr<QProcess> startWorker(const char* test, std::initializer_list<std::pair<const char*, QString>> vars)
{
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : vars)
        env.insert(QString::fromLatin1(name), value);
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + QString::fromLatin1(test)});
    return p;
}

// In a worker copy, opens the connection whose parameters the starting test put into the
// environment variable; false when this run was not started as a worker.
bool openSpawnedConnection(const char* paramsVariable, TFDConnection& connection)
{
    const QString params = qEnvironmentVariable(paramsVariable);
    if (params.isEmpty())
        return false;
    connection.Params().SetText(params.split(u'\n'));
    connection.Open();
    return true;
}

class IdentCounter : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(test::setUpConnection(GetParam(), dir, connection));
        connection.Open();
        test::createIdentTable(connection, driver());
    }
    void TearDown() override { test::cleanUp(GetParam(), connection); }

    TDBDriver driver() const { return test::driverOf(GetParam()); }
    int stored(const char* name)
    {
        return connection.ExecSQLScalar(QStringLiteral("SELECT nextid FROM identno WHERE idname=:p"),
                                        {QString::fromLatin1(name)})
            .toInt();
    }

    test::ScriptedSeams ui;
    QTemporaryDir dir;
    TFDConnection connection;
};

TEST_P(IdentCounter, NewCounterStartsAtOneAndNamesFoldToLowerCase)
{
    EXPECT_EQ(GetNextIdentValue(QStringLiteral("Rechnung"), driver(), connection), 1);
    EXPECT_EQ(GetNextIdentValue(QStringLiteral("rechnung"), driver(), connection), 2);
    EXPECT_EQ(stored("rechnung"), 3);
    // The seeded document counter.
    EXPECT_EQ(GetNextIdentValue(QStringLiteral("DocID"), driver(), connection), 1);
    EXPECT_EQ(GetNextIdentValue(QStringLiteral("DOCID"), driver(), connection), 2);
    EXPECT_EQ(stored("docid"), 3);
    EXPECT_TRUE(ui.errorLogLines().isEmpty());
}

// Two processes draw from one counter at the same time; no number may come out twice.
TEST_P(IdentCounter, TwoProcessesNeverDrawTheSameNumber)
{
    constexpr int kDraws = 1000;
    QList<int> all;
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int w = 0; w < 2; ++w) {
        workers.push_back(startWorker("IdentCounterWorker.DrawsWhenSpawned",
                                      {{"ZV_IDENT_WORKER_PARAMS", connection.Params().Text().join(u'\n')},
                                       {"ZV_IDENT_WORKER_DRIVER", QString::number(driver())},
                                       {"ZV_IDENT_WORKER_COUNT", QString::number(kDraws)},
                                       {"ZV_IDENT_WORKER_OUT", dir.filePath(QStringLiteral("out%1.txt").arg(w))}}));
    }
    for (int w = 0; w < 2; ++w) {
        ASSERT_TRUE(workers[w]->waitForFinished(240000));
        EXPECT_EQ(workers[w]->exitCode(), 0) << workers[w]->readAll().toStdString();
        QFile out(dir.filePath(QStringLiteral("out%1.txt").arg(w)));
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = out.readAll().split('\n');
        for (const QByteArray& line : lines) {
            if (!line.isEmpty())
                all << line.toInt();
        }
    }
    ASSERT_EQ(all.size(), 2 * kDraws);
    std::sort(all.begin(), all.end());
    for (int i = 0; i < all.size(); ++i)
        ASSERT_EQ(all[i], i + 1) << "a number was handed out twice or skipped";
}

INSTANTIATE_TEST_SUITE_P(Engines, IdentCounter, ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// The drawing side of TwoProcessesNeverDrawTheSameNumber; does nothing unless started by it.
TEST(IdentCounterWorker, DrawsWhenSpawned)
{
    test::ScriptedSeams ui;
    TFDConnection connection;
    if (!openSpawnedConnection("ZV_IDENT_WORKER_PARAMS", connection))
        return;
    const auto driver = TDBDriver(qEnvironmentVariableIntValue("ZV_IDENT_WORKER_DRIVER"));
    const int count = qEnvironmentVariableIntValue("ZV_IDENT_WORKER_COUNT");
    QByteArray drawn;
    for (int i = 0; i < count; ++i)
        drawn += QByteArray::number(GetNextIdentValue(QStringLiteral("beleg"), driver, connection)) + '\n';
    QFile out(qEnvironmentVariable("ZV_IDENT_WORKER_OUT"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(drawn);
}

// Two workstations post documents at once on one SQLite file, each drawing its number inside
// its own transaction after reading: both must get through, waiting for each other's lock.
TEST(IdentCounterInTransaction, TwoProcessesDrawAndPostInsideTheirOwnTransactions)
{
    constexpr int kPosts = 150;
    test::ScriptedSeams ui;
    QTemporaryDir dir;
    TFDConnection connection;
    ASSERT_TRUE(test::setUpConnection(Engine::SQLite, dir, connection));
    connection.Params().SetValue(QStringLiteral("BusyTimeout"), QStringLiteral("20000"));
    connection.Open();
    test::createIdentTable(connection, dbdSQLite);
    connection.ExecSQL(QStringLiteral("CREATE TABLE docs (docid INTEGER PRIMARY KEY, worker INTEGER)"));

    std::vector<std::unique_ptr<QProcess>> workers;
    for (int w = 0; w < 2; ++w) {
        workers.push_back(startWorker("IdentCounterWorker.PostsWhenSpawned",
                                      {{"ZV_POST_WORKER_PARAMS", connection.Params().Text().join(u'\n')},
                                       {"ZV_POST_WORKER_ID", QString::number(w + 1)},
                                       {"ZV_POST_WORKER_COUNT", QString::number(kPosts)}}));
    }
    for (auto& worker : workers) {
        ASSERT_TRUE(worker->waitForFinished(240000));
        EXPECT_EQ(worker->exitCode(), 0) << worker->readAll().toStdString();
    }
    EXPECT_EQ(connection.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM docs")).toInt(), 2 * kPosts);
    EXPECT_EQ(connection.ExecSQLScalar(QStringLiteral("SELECT MAX(docid) FROM docs")).toInt(), 2 * kPosts);
}

// The posting side of TwoProcessesDrawAndPostInsideTheirOwnTransactions; does nothing unless
// started by it.
TEST(IdentCounterWorker, PostsWhenSpawned)
{
    test::ScriptedSeams ui;
    TFDConnection connection;
    if (!openSpawnedConnection("ZV_POST_WORKER_PARAMS", connection))
        return;
    const int worker = qEnvironmentVariableIntValue("ZV_POST_WORKER_ID");
    const int count = qEnvironmentVariableIntValue("ZV_POST_WORKER_COUNT");
    TFDQuery docs(&connection);
    for (int i = 0; i < count; ++i) {
        connection.StartTransaction();
        // A read before the counter, as posting a document reads its record first.
        connection.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM docs"));
        const int id = GetNextIdentValue(QStringLiteral("docid"), dbdSQLite, connection);
        docs.Open(QStringLiteral("SELECT docid, worker FROM docs WHERE docid = 0"));
        docs.Append();
        docs.FieldByName(QStringLiteral("docid")).SetAsInteger(id);
        docs.FieldByName(QStringLiteral("worker")).SetAsInteger(worker);
        docs.Post();
        docs.Close();
        connection.Commit();
    }
}

TEST(IdentCounterLocked, RetriesThenLogsAndRaises)
{
    test::ScriptedSeams ui;
    QTemporaryDir dir;
    TFDConnection holder;
    ASSERT_TRUE(test::setUpConnection(Engine::SQLite, dir, holder));
    holder.Open();
    test::createIdentTable(holder, dbdSQLite);

    TFDConnection other;
    other.Params().SetText(holder.Params().Text());
    other.Params().SetValue(QStringLiteral("BusyTimeout"), QStringLiteral("5"));
    other.Open();
    holder.TxOptions().Isolation = xiSerializable;
    holder.StartTransaction();
    try {
        GetNextIdentValue(QStringLiteral("docid"), dbdSQLite, other);
        ADD_FAILURE() << "a locked counter gave a number";
    } catch (const EZeError&) {
    }
    holder.Rollback();
    ASSERT_FALSE(ui.errorLogLines().isEmpty());
    EXPECT_EQ(ui.errorLogLines().last(), QStringLiteral("Fehler beim Speichern von \"docid\" in Tabelle \"identno\"."));
    // Free again, the counter goes on where it stood.
    EXPECT_EQ(GetNextIdentValue(QStringLiteral("docid"), dbdSQLite, other), 1);
}

TEST(IdentCounterProcedures, TextsPerEngine)
{
    EXPECT_TRUE(GetNextIdentProcedureSql(dbdSQLite).isEmpty());
    EXPECT_TRUE(GetNextIdentProcedureSql(dbdAccess).isEmpty());
    const QStringList mysql = GetNextIdentProcedureSql(dbdMySQL);
    ASSERT_EQ(mysql.size(), 2);
    EXPECT_EQ(mysql[0], QStringLiteral("DROP PROCEDURE IF EXISTS procGetNextIdent"));
    EXPECT_TRUE(GetNextIdentProcedureSql(dbdMSSQL, false).first().contains(u"CREATE PROCEDURE dbo.procGetNextIdent @IDName"));
    EXPECT_TRUE(GetNextIdentProcedureSql(dbdMSSQL, true).first().contains(u"ALTER PROCEDURE dbo.procGetNextIdent"));
    for (TDBDriver d : {dbdMSSQL, dbdMySQL, dbdFBSrv})
        EXPECT_TRUE(GetNextIdentProcedureSql(d).last().contains(u"/* GetNextIdent: ID aus IDENTNO holen und erhöhen */"));
}

}  // namespace
}  // namespace zv
