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
    // Starts from the whole environment, so that the worker still finds its libraries and server
    // settings; the variables are added on top. It must be set before start to have an effect.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : vars)
        env.insert(QString::fromLatin1(name), value);
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::MergedChannels);
    // start returns without waiting for the worker to end, which lets two of them overlap. The
    // caller owns the process and has to keep the pointer while it runs: destroying a QProcess
    // kills a process that is still running.
    p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + QString::fromLatin1(test)});
    return p;
}

// In a worker copy, opens the connection whose parameters the starting test put into the
// environment variable; false when this run was not started as a worker.
bool openSpawnedConnection(const char* paramsVariable, TFDConnection& connection)
{
    // In an ordinary run of all tests the variable is unset, so the worker tests end here at once
    // and pass.
    const QString params = qEnvironmentVariable(paramsVariable);
    if (params.isEmpty())
        return false;
    // Undoes the join with line breaks done by the starting test, so no parameter value may
    // contain one.
    connection.Params().SetText(params.split(u'\n'));
    connection.Open();
    return true;
}

// Gives a test a fresh identno table on the engine. A draw returns a number and moves nextid on,
// so the table holds the number that comes next and not the last one given.
class IdentCounter : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can count on an
        // open connection and the table.
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(test::setUpConnection(GetParam(), dir, connection));
        connection.Open();
        test::createIdentTable(connection, driver());
    }
    void TearDown() override { test::cleanUp(GetParam(), connection); }

    TDBDriver driver() const { return test::driverOf(GetParam()); }
    // Reads the table directly, past GetNextIdentValue. The name is compared as given, so callers
    // pass the lower-case form that is stored.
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
    // The first draw finds no row, makes one and returns 1, leaving 2 in nextid. The other
    // spelling reaches the same row, returns 2 and leaves 3.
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
    // Both workers are started before either is waited for; waiting inside this loop would run
    // them one after the other and test nothing. Each gets an output file of its own.
    for (int w = 0; w < 2; ++w) {
        workers.push_back(startWorker("IdentCounterWorker.DrawsWhenSpawned",
                                      {{"ZV_IDENT_WORKER_PARAMS", connection.Params().Text().join(u'\n')},
                                       {"ZV_IDENT_WORKER_DRIVER", QString::number(driver())},
                                       {"ZV_IDENT_WORKER_COUNT", QString::number(kDraws)},
                                       {"ZV_IDENT_WORKER_OUT", dir.filePath(QStringLiteral("out%1.txt").arg(w))}}));
    }
    for (int w = 0; w < 2; ++w) {
        // Up to four minutes for each worker. ASSERT stops here, as the output of an unfinished
        // worker would only bring misleading failures below.
        ASSERT_TRUE(workers[w]->waitForFinished(240000));
        // The worker is a test run itself and ends with a code other than 0 when one of its checks
        // fails; its output then becomes the message here.
        EXPECT_EQ(workers[w]->exitCode(), 0) << workers[w]->readAll().toStdString();
        QFile out(dir.filePath(QStringLiteral("out%1.txt").arg(w)));
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        // Each number ends with a line break, so the split leaves an empty last piece: "1\n2\n"
        // gives "1", "2" and "". Without the check below it would count as a 0.
        const QList<QByteArray> lines = out.readAll().split('\n');
        for (const QByteArray& line : lines) {
            if (!line.isEmpty())
                all << line.toInt();
        }
    }
    // Checked before sorting: a wrong count means lost output and not a fault of the numbering.
    ASSERT_EQ(all.size(), 2 * kDraws);
    std::sort(all.begin(), all.end());
    // Sorted, the draws must be exactly 1 to 2000. With 1, 2, 2 the third place expects 3 and
    // finds 2; with 1, 3 the second expects 2 and finds 3. So one comparison finds both repeats
    // and gaps.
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
    // The starting test passed the enum as a number; both sides are the same program, so the
    // values agree.
    const auto driver = TDBDriver(qEnvironmentVariableIntValue("ZV_IDENT_WORKER_DRIVER"));
    const int count = qEnvironmentVariableIntValue("ZV_IDENT_WORKER_COUNT");
    // The numbers are gathered in memory and written once at the end, so no file access comes
    // between two draws and the processes meet at the counter as often as possible. The name
    // "beleg" has no row at first, so the workers also compete to make it.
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
    // Set before Open and before the parameters are handed on, so the workers get the same long
    // wait through their environment. With a short one a worker could give up while the other
    // holds the lock.
    connection.Params().SetValue(QStringLiteral("BusyTimeout"), QStringLiteral("20000"));
    connection.Open();
    test::createIdentTable(connection, dbdSQLite);
    // The primary key makes a number drawn twice fail in Post, inside the worker.
    connection.ExecSQL(QStringLiteral("CREATE TABLE docs (docid INTEGER PRIMARY KEY, worker INTEGER)"));

    std::vector<std::unique_ptr<QProcess>> workers;
    for (int w = 0; w < 2; ++w) {
        workers.push_back(startWorker("IdentCounterWorker.PostsWhenSpawned",
                                      {{"ZV_POST_WORKER_PARAMS", connection.Params().Text().join(u'\n')},
                                       {"ZV_POST_WORKER_ID", QString::number(w + 1)},
                                       {"ZV_POST_WORKER_COUNT", QString::number(kPosts)}}));
    }
    // The processes share no output files here; the table is the result, so both must have ended
    // before it is counted.
    for (auto& worker : workers) {
        ASSERT_TRUE(worker->waitForFinished(240000));
        EXPECT_EQ(worker->exitCode(), 0) << worker->readAll().toStdString();
    }
    EXPECT_EQ(connection.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM docs")).toInt(), 2 * kPosts);
    // 300 rows with different numbers and a highest number of 300 mean that 1 to 300 were all
    // used, with no gap.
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
    // The id, 1 or 2, is stored with the document and tells which process posted it.
    const int worker = qEnvironmentVariableIntValue("ZV_POST_WORKER_ID");
    const int count = qEnvironmentVariableIntValue("ZV_POST_WORKER_COUNT");
    TFDQuery docs(&connection);
    for (int i = 0; i < count; ++i) {
        // The transaction spans the draw and the post, so counter and document become visible
        // together. In SQLite a transaction that has read first must raise its lock to write, and
        // that can be refused at once, without waiting, when another process is writing. The
        // reading query below brings about exactly this case.
        connection.StartTransaction();
        // A read before the counter, as posting a document reads its record first.
        connection.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM docs"));
        const int id = GetNextIdentValue(QStringLiteral("docid"), dbdSQLite, connection);
        // Numbers start at 1, so this finds no row. It is opened to give the dataset its columns
        // for Append.
        docs.Open(QStringLiteral("SELECT docid, worker FROM docs WHERE docid = 0"));
        docs.Append();
        docs.FieldByName(QStringLiteral("docid")).SetAsInteger(id);
        docs.FieldByName(QStringLiteral("worker")).SetAsInteger(worker);
        docs.Post();
        // Closed before the commit, so no cursor of this round is left open when the transaction
        // ends; the next round opens the dataset again.
        docs.Close();
        connection.Commit();
    }
}

// Two connections to one file in one process: holder keeps the lock while other tries to draw. The
// wait of other must be short, since holder can't let go until the call has come back.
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
    // Nothing is written in this transaction. The test counts on the serializable start itself to
    // take the lock, so the isolation must be set before StartTransaction.
    holder.TxOptions().Isolation = xiSerializable;
    holder.StartTransaction();
    // ADD_FAILURE is reached when a number came back; the expected EZeError skips it.
    try {
        GetNextIdentValue(QStringLiteral("docid"), dbdSQLite, other);
        ADD_FAILURE() << "a locked counter gave a number";
    } catch (const EZeError&) {
    }
    // Released before the checks, so that the draw at the end finds the table free.
    holder.Rollback();
    ASSERT_FALSE(ui.errorLogLines().isEmpty());
    EXPECT_EQ(ui.errorLogLines().last(), QStringLiteral("Fehler beim Speichern von \"docid\" in Tabelle \"identno\"."));
    // Free again, the counter goes on where it stood.
    EXPECT_EQ(GetNextIdentValue(QStringLiteral("docid"), dbdSQLite, other), 1);
}

TEST(IdentCounterProcedures, TextsPerEngine)
{
    // An empty list tells the caller that the engine has no such procedure to create.
    EXPECT_TRUE(GetNextIdentProcedureSql(dbdSQLite).isEmpty());
    EXPECT_TRUE(GetNextIdentProcedureSql(dbdAccess).isEmpty());
    const QStringList mysql = GetNextIdentProcedureSql(dbdMySQL);
    ASSERT_EQ(mysql.size(), 2);
    EXPECT_EQ(mysql[0], QStringLiteral("DROP PROCEDURE IF EXISTS procGetNextIdent"));
    // The second argument tells whether the procedure exists already: false gives CREATE, true
    // gives ALTER.
    EXPECT_TRUE(GetNextIdentProcedureSql(dbdMSSQL, false).first().contains(u"CREATE PROCEDURE dbo.procGetNextIdent @IDName"));
    EXPECT_TRUE(GetNextIdentProcedureSql(dbdMSSQL, true).first().contains(u"ALTER PROCEDURE dbo.procGetNextIdent"));
    // Looks at the last statement because the MySQL list begins with the DROP; for the others the
    // last is also the first.
    for (TDBDriver d : {dbdMSSQL, dbdMySQL, dbdFBSrv})
        EXPECT_TRUE(GetNextIdentProcedureSql(d).last().contains(u"/* GetNextIdent: ID aus IDENTNO holen und erhöhen */"));
}


// Each procedure is one text of CRLF lines that begins with its comment line, in its engine's
// form: its creation line, names, variables and comment lines. MySQL drops it first.
TEST(IdentCounterProcedures, ProcedureTextsFollowTheirEngineForm)
{
    // These lines hold umlauts, so they are kept as UTF-8 bytes and compared with toStdString or
    // read through fromUtf8. QLatin1String would garble them.
    const char* getNextIdent = "/* GetNextIdent: ID aus IDENTNO holen und erhöhen */";
    const char* ftiAddWord = "/* FtiAddWord: neues Wort in ZE-FTI eintragen */";
    const char* findWord = "/* WordID ermitteln, Word neu eintragen, wenn noch nicht vorhanden */";
    const char* testPair = "/* wenn Word bereits vorhanden war, prüfen, ob es für DocID vorhanden ist */";
    const char* writePair = "/* WordID und DocID in FTIWID eintragen */";
    const char* handOver = "/* die ermittelte ID an Dataset geben */";
    struct Case {
        const char* label;
        QStringList statements;
        const char* drop;  // the statement before the text; none: one text
        const char* comment;
        const char* creation;
        std::vector<const char*> lines;  // lines of the text, without their indentation
    };
    // For FtiAddWord the second argument decides whether the server numbers new words: on SQL
    // Server true inserts just the word and false adds wordid, while Firebird names wordid even
    // with true. The third chooses between CREATE and ALTER. In the Firebird counter a new name is
    // stored with 2, because number 1 goes to the caller and nextid holds the one after it.
    const Case cases[] = {
        {"GetNextIdent SQL Server", GetNextIdentProcedureSql(dbdMSSQL, false), nullptr, getNextIdent,
         "CREATE PROCEDURE dbo.procGetNextIdent @IDName VARCHAR(50)",
         {"DECLARE @NewID INTEGER;", handOver, "SELECT @NewID;"}},
        {"GetNextIdent SQL Server again", GetNextIdentProcedureSql(dbdMSSQL, true), nullptr, getNextIdent,
         "ALTER PROCEDURE dbo.procGetNextIdent @IDName VARCHAR(50)", {"SELECT @NewID;"}},
        {"GetNextIdent MySQL", GetNextIdentProcedureSql(dbdMySQL), "DROP PROCEDURE IF EXISTS procGetNextIdent",
         getNextIdent, "CREATE PROCEDURE procGetNextIdent(IN AIDName VARCHAR(50))",
         {"DECLARE LNewID INTEGER;", "/* TESTEN, WENN idname NOCH NICHT VORHANDEN */", handOver, "SELECT LNewID;"}},
        {"GetNextIdent Firebird", GetNextIdentProcedureSql(dbdFBSrv), nullptr, getNextIdent,
         "CREATE OR ALTER PROCEDURE procGetNextIdent (AIDName VARCHAR(50))",
         {"RETURNS (NewID INTEGER)", "UPDATE identno SET nextid = nextid + 1 WHERE idname = :AIDName",
          "RETURNING nextid INTO :NewID;", "INSERT INTO identno (idname, nextid) VALUES (:AIDName, 2);"}},
        {"FtiAddWord SQL Server", FtiAddWordProcedureSql(dbdMSSQL, true, false), nullptr, ftiAddWord,
         "CREATE PROCEDURE dbo.procFtiAddWord @docid INTEGER, @ftiword VARCHAR(30)",
         {"DECLARE @LWordID INTEGER;", findWord, "INSERT INTO ftiword (word) VALUES (@ftiword);", testPair}},
        {"FtiAddWord SQL Server again", FtiAddWordProcedureSql(dbdMSSQL, false, true), nullptr, ftiAddWord,
         "ALTER PROCEDURE dbo.procFtiAddWord @docid INTEGER, @ftiword VARCHAR(30)",
         {"INSERT INTO ftiword (word, wordid) VALUES (@ftiword, @LWordID);"}},
        {"FtiAddWord MySQL", FtiAddWordProcedureSql(dbdMySQL, true), "DROP PROCEDURE IF EXISTS procFtiAddWord",
         ftiAddWord, "CREATE PROCEDURE procFtiAddWord(IN ADocID INTEGER, IN AFtiWord VARCHAR(30))",
         {"DECLARE LWordID INTEGER DEFAULT NULL;", "DECLARE LCountForDoc INTEGER DEFAULT 0;", findWord,
          "INSERT INTO ftiword (word) VALUES (AFtiWord);", testPair, writePair}},
        {"FtiAddWord Firebird", FtiAddWordProcedureSql(dbdFBSrv, true), nullptr, ftiAddWord,
         "CREATE OR ALTER PROCEDURE procFtiAddWord (ADocID INTEGER, AFtiWord VARCHAR(30))",
         {"DECLARE VARIABLE LWordID INTEGER;", "DECLARE VARIABLE LCountForDoc INTEGER;", findWord,
          "INSERT INTO ftiword (word, wordid) VALUES (:AFtiWord, :LWordID);", testPair, writePair}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // An ASSERT, since the statements are read by position below: two with a DROP in front,
        // otherwise one.
        ASSERT_EQ(c.statements.size(), c.drop ? 2 : 1);
        if (c.drop) {
            EXPECT_EQ(c.statements[0], QLatin1String(c.drop));
        }
        const QString& text = c.statements.last();
        // Equal counts mean that no line break stands without its carriage return. A single bare
        // one would make the left side larger.
        EXPECT_EQ(text.count(u'\n'), text.count(QStringLiteral("\r\n")));
        QStringList lines;
        for (const QString& line : text.split(QStringLiteral("\r\n")))
            lines << line.trimmed();
        // Guards the two fixed positions read next: the comment line first, the creation line
        // second.
        ASSERT_GE(lines.size(), 2);
        EXPECT_EQ(lines[0].toStdString(), c.comment);
        EXPECT_EQ(lines[1].toStdString(), c.creation);
        // Looks for whole lines anywhere in the text; their order is not checked.
        for (const char* line : c.lines)
            EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line;
    }
    // The handed-out id goes to the caller right after its comment.
    for (TDBDriver driver : {dbdMSSQL, dbdMySQL}) {
        const QStringList lines = GetNextIdentProcedureSql(driver).last().split(QStringLiteral("\r\n"));
        // Two lines may follow the comment, the SELECT and one closing line, so it stands third
        // from the end. Firebird is left out because it hands the id back through RETURNS.
        EXPECT_EQ(lines.at(lines.size() - 3).trimmed().toStdString(), handOver) << driver;
    }
    for (TDBDriver driver : {dbdSQLite, dbdAccess, dbdOther, dbdUnknown})
        EXPECT_TRUE(FtiAddWordProcedureSql(driver, false).isEmpty()) << driver;
}

}  // namespace
}  // namespace zv
