/*
 * Converts old application databases on real engines and checks the schema, the data and the state
 * left after a failure. Each engine test builds an old layout on the fixture's connection, then
 * calls RunApplUpgradeSteps with the version it starts from. Steps that the runner hands to the
 * fixture's hook are recorded, and table creation is replaced there by a one-column table, so
 * these tests cover the order and the handling of steps but not the real layouts of new tables.
 * The backup test works without the fixture, on a plain SQLite file.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "database/appl_upgrade.h"
#include "database/dataaccess/fd_connection.h"
#include "dataaccess_support.h"
#include "foundation/ze_error.h"

namespace zv {
namespace {

using test::Engine;

// Both SQLite engines share one driver, so the encrypted one would follow the same expectations.
// The return after the switch is reached only by a value that is none of the listed engines.
TDBDriver driverOf(Engine engine)
{
    switch (engine) {
    case Engine::SQLite:
    case Engine::SQLiteEncrypted:
        return dbdSQLite;
    case Engine::MariaDB:
        return dbdMySQL;
    case Engine::Firebird:
        return dbdFBSrv;
    }
    return dbdUnknown;
}

// An application database in the layout of version 6: the four document-type tables with the
// columns the conversion adds, drops and fills.
void createVersion6(TFDConnection& c)
{
    c.ExecSQL(QStringLiteral("CREATE TABLE appl (applname VARCHAR(60), usera VARCHAR(10), "
                             "docpreviewexe VARCHAR(100), docpreview VARCHAR(1))"));
    c.ExecSQL(QStringLiteral("CREATE TABLE applcmd (applname VARCHAR(60), cmdname VARCHAR(30), "
                             "defaultcmd VARCHAR(1), execmacro VARCHAR(1), usera1 VARCHAR(10))"));
    c.ExecSQL(QStringLiteral("CREATE TABLE fileext (applname VARCHAR(60), fileext VARCHAR(10))"));
    c.ExecSQL(QStringLiteral("CREATE TABLE template (applname VARCHAR(60), templatename VARCHAR(60))"));
    // The preview value 'A' is there to be converted: after a full run the test expects 'K'.
    c.ExecSQL(QStringLiteral("INSERT INTO appl (applname, docpreview) VALUES ('Word', 'A')"));
    // Each row is name, defaultcmd, execmacro, one for each outcome of the conversion: open has
    // T/F and becomes type D, print has F/F and becomes C, macro has F/T and becomes M.
    const char* commands[][3] = {{"open", "T", "F"}, {"print", "F", "F"}, {"macro", "F", "T"}};
    for (const auto& cmd : commands)
        c.ExecSQL(QStringLiteral("INSERT INTO applcmd (applname, cmdname, defaultcmd, execmacro) "
                                 "VALUES ('Word', :parName, :parDef, :parMacro)"),
                  {QString::fromLatin1(cmd[0]), QString::fromLatin1(cmd[1]), QString::fromLatin1(cmd[2])});
}

// Version 9 lacks only the three tables of databases, resources and to-dos.
void createVersion9(TFDConnection& c)
{
    c.ExecSQL(QStringLiteral("CREATE TABLE appl (applname VARCHAR(60), docpreview VARCHAR(1))"));
}

// Holds one fresh database per test together with the hooks. The hooks capture this object, so
// they are valid only as long as the fixture lives, which covers the whole test.
class ApplUpgradeRun : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(test::setUpConnection(GetParam(), dir, connection));
        connection.Open();
        // Only CreateTable steps do something here. Others that arrive, such as
        // UpgradeOptionTable, are just noted, which is why the old layouts need no options table.
        hooks.runStep = [this](const TApplUpgradeStep& step) {
            // Noted before the step can throw, so a failing step is in the list as well.
            special << step.Describe();
            if (step.action == TApplUpgradeAction::CreateTable) {
                // An empty failAt matches no table name, so nothing fails unless a test sets it
                // before the run.
                if (step.table == failAt)
                    throw EZeError(QStringLiteral("Tabelle kann nicht angelegt werden"));
                connection.ExecSQL(QStringLiteral("CREATE TABLE %1 (id INTEGER)").arg(step.table));
            }
        };
        hooks.progressStep = [this] { ++progress; };
    }

    void TearDown() override { test::cleanUp(GetParam(), connection); }

    bool isSqlite() const { return driverOf(GetParam()) == dbdSQLite; }

    QStringList columns(const QString& table)
    {
        QStringList names;
        // Firebird reports unquoted names in capitals; lower case lets the tests use one spelling
        // for all engines.
        for (const QString& name : connection.GetFieldNames(table))
            names << name.toLower();
        return names;
    }

    QStringList tables()
    {
        QStringList names;
        for (const QString& name : connection.GetTableNames())
            names << name.toLower();
        return names;
    }

    QTemporaryDir dir;
    TFDConnection connection;
    TApplUpgradeHooks hooks;
    QStringList special;
    QString failAt;
    int progress = 0;
};

TEST_P(ApplUpgradeRun, Version6ConvertsAndSqliteRefusesItUnchanged)
{
    createVersion6(connection);
    const QString file = connection.Params().Database();
    if (isSqlite()) {
        // The connection is closed before each reading of the file, so the bytes compared are what
        // is on disk and no open connection still holds changes back.
        connection.Close();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        connection.Open();
        try {
            RunApplUpgradeSteps(connection, dbdSQLite, 6, file, hooks);
            ADD_FAILURE() << "SQLite dropped a column";
        } catch (const EZeError& e) {
            // The message has to name the statement that was refused, so a failure for some other
            // reason does not pass.
            EXPECT_TRUE(e.message().contains(QStringLiteral("DROP COLUMN"))) << e.message().toStdString();
        }
        // The conversion adds webhandling on the servers. Its absence here shows that an added
        // column does not survive the refused drop.
        EXPECT_FALSE(columns(QStringLiteral("appl")).contains(QStringLiteral("webhandling")));
        connection.Close();
        // Opening the same QFile again starts at its beginning, so this reads the full file for a
        // byte-by-byte comparison.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
        return;
    }

    RunApplUpgradeSteps(connection, driverOf(GetParam()), 6, file, hooks);
    const QStringList appl = columns(QStringLiteral("appl"));
    for (const char* added : {"webhandling", "nextvers", "notes"})
        EXPECT_TRUE(appl.contains(QLatin1String(added))) << added;
    for (const char* dropped : {"usera", "docpreviewexe"})
        EXPECT_FALSE(appl.contains(QLatin1String(dropped))) << dropped;
    const QStringList applcmd = columns(QStringLiteral("applcmd"));
    for (const char* dropped : {"defaultcmd", "execmacro", "usera1"})
        EXPECT_FALSE(applcmd.contains(QLatin1String(dropped))) << dropped;
    EXPECT_TRUE(columns(QStringLiteral("template")).contains(QStringLiteral("nextvers")));

    // A column name cannot be bound as a parameter and is put into the text; the command name is
    // bound. Trimming keeps padding blanks out of the comparison.
    auto cmd = [this](const char* column, const char* name) {
        return connection
            .ExecSQLScalar(QStringLiteral("SELECT %1 FROM applcmd WHERE cmdname=:parName").arg(QLatin1String(column)),
                           {QString::fromLatin1(name)})
            .toString()
            .trimmed();
    };
    EXPECT_EQ(cmd("cmdtype", "open"), QStringLiteral("D"));
    EXPECT_EQ(cmd("cmdtype", "print"), QStringLiteral("C"));
    EXPECT_EQ(cmd("cmdtype", "macro"), QStringLiteral("M"));
    // Only the macro row is checked for a language; it is the one with execmacro T.
    EXPECT_EQ(cmd("macrolang", "macro"), QStringLiteral("ZeAPI"));
    EXPECT_EQ(connection.ExecSQLScalar(QStringLiteral("SELECT docpreview FROM appl")).toString(), QStringLiteral("K"));
    EXPECT_TRUE(tables().contains(QStringLiteral("scheduler")));
    // The options table has to come first and the info rows last among the steps given to the
    // hook, with the table creations between them.
    EXPECT_EQ(special.first(), QStringLiteral("UpgradeOptionTable"));
    EXPECT_EQ(special.last(), QStringLiteral("WriteDBInfoOptions"));
}

TEST_P(ApplUpgradeRun, Version9ConvertsOnEveryEngine)
{
    createVersion9(connection);
    RunApplUpgradeSteps(connection, driverOf(GetParam()), 9, connection.Params().Database(), hooks);
    const QStringList names = tables();
    for (const char* table : {"dblist", "resource", "scheduler"})
        EXPECT_TRUE(names.contains(QLatin1String(table))) << table;
    // The count is exact and the same for all engines. A change to the steps from version 9 on may
    // need a new number here.
    EXPECT_EQ(progress, 5);
    EXPECT_FALSE(connection.InTransaction());
}

// A step failing halfway: SQLite takes back what was done and raises the step's own error; a
// server may keep the schema steps before it, and says so.
TEST_P(ApplUpgradeRun, FailedStepRollsBackOrNamesThePartlyConvertedStep)
{
    createVersion9(connection);
    // Creating "resource" now throws inside the hook, in the middle of the run, so the runner has
    // to deal with work already done.
    failAt = QStringLiteral("resource");
    const QString file = connection.Params().Database();
    try {
        RunApplUpgradeSteps(connection, driverOf(GetParam()), 9, file, hooks);
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        if (isSqlite()) {
            // SQLite passes the step's message through unchanged, because nothing of the
            // conversion remains.
            EXPECT_EQ(e.message(), QStringLiteral("Tabelle kann nicht angelegt werden"));
        } else {
            // On a server the error is wrapped: it warns of a partial conversion, quotes the step
            // as "CREATE resource", names the database and ends with the step's own message.
            EXPECT_TRUE(e.message().contains(QStringLiteral("möglicherweise teilweise konvertiert")));
            EXPECT_TRUE(e.message().contains(QStringLiteral("\"CREATE resource\"")));
            EXPECT_TRUE(e.message().contains(file));
            EXPECT_TRUE(e.message().endsWith(QStringLiteral("Tabelle kann nicht angelegt werden")));
        }
    }
    EXPECT_FALSE(connection.InTransaction());
    // Nothing is checked for the servers here, since MariaDB, for one, commits implicitly at each
    // CREATE TABLE and a rollback cannot take that back.
    if (isSqlite()) {
        EXPECT_FALSE(tables().contains(QStringLiteral("dblist")));
    }
}

// The encrypted SQLite engine is not among the values. The last argument turns the engine's name
// into the suffix of the test name.
INSTANTIATE_TEST_SUITE_P(Engines, ApplUpgradeRun,
                         ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

TEST(ApplUpgradeBackup, SqliteFileIsCopiedBesideItBeforeConversion)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("Anwendungen.aplsl"));
    {
        // The block ends the connection's life before the backup, so the file is closed and
        // complete when it is copied.
        TFDConnection c;
        c.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        c.Params().SetValue(QStringLiteral("Database"), file);
        c.Open();
        c.ExecSQL(QStringLiteral("CREATE TABLE appl (applname VARCHAR(60))"));
        c.ExecSQL(QStringLiteral("INSERT INTO appl VALUES ('Word')"));
    }
    // A tilde goes before the extension and the folder stays: Anwendungen.aplsl becomes
    // Anwendungen.~aplsl.
    EXPECT_EQ(ApplUpgradeBackupName(file), dir.filePath(QStringLiteral("Anwendungen.~aplsl")));
    const QString copy = BackupApplFileBeforeUpgrade(file, {});
    // The copy is opened as a database and read, which proves more than its existence: the row
    // written before must be in it.
    TFDConnection c;
    c.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
    c.Params().SetValue(QStringLiteral("Database"), copy);
    c.Open();
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT applname FROM appl")).toString(), QStringLiteral("Word"));
}

}  // namespace
}  // namespace zv
