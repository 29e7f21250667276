// Units: appl_upgrade (steps on every engine, backup, old to-dos).
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "database/application/appl_upgrade.h"
#include "database/dataaccess/fd_connection.h"
#include "applx_support.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "dataaccess_support.h"
#include "foundation/common_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

using test::Engine;

// Maps a test engine to the driver whose SQL dialect the conversion uses; plain and encrypted
// SQLite share one.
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
    c.ExecSQL(QStringLiteral("INSERT INTO appl (applname, docpreview) VALUES ('Word', 'A')"));
    // Each entry is name, defaultcmd, execmacro, one for each resulting type: open (T, F) becomes
    // D, print (F, F) becomes C and macro (F, T) becomes M.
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

// Runs the upgrade steps on an open connection, with hooks that stand in for the application. The
// steps that add, drop and fill columns are executed by RunApplUpgradeSteps itself; the special
// ones arrive in runStep, which records them and makes the table asked for. Setting failAt to a
// table name turns the creation of that table into an error.
class ApplUpgradeRun : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(test::setUpConnection(GetParam(), dir, connection));
        connection.Open();
        hooks.runStep = [this](const TApplUpgradeStep& step) {
            // The description is recorded before the failure check, so special also holds the step
            // that failed.
            special << step.Describe();
            if (step.action == TApplUpgradeAction::CreateTable) {
                if (step.table == failAt)
                    throw EZeError(QStringLiteral("Tabelle kann nicht angelegt werden"));
                // One column is enough, since the tests look only at whether the table exists.
                connection.ExecSQL(QStringLiteral("CREATE TABLE %1 (id INTEGER)").arg(step.table));
            }
        };
        hooks.progressStep = [this] { ++progress; };
    }

    void TearDown() override { test::cleanUp(GetParam(), connection); }

    bool isSqlite() const { return driverOf(GetParam()) == dbdSQLite; }

    QStringList columns(const QString& table)
    {
        // Lower case makes the names comparable across engines, because Firebird reports unquoted
        // names in capitals; tables() does the same.
        QStringList names;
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
        // The file is read while the connection is closed, so that the bytes on disk are complete
        // and no lock or pending write is in play. The same is done before the second reading.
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
            EXPECT_TRUE(e.message().contains(QStringLiteral("DROP COLUMN"))) << e.message().toStdString();
        }
        // ADD appl.webhandling is the first step of version 6, and SQLite could execute it. Its
        // absence shows that a DROP further down the list stopped the run before that step took
        // lasting effect.
        EXPECT_FALSE(columns(QStringLiteral("appl")).contains(QStringLiteral("webhandling")));
        connection.Close();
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

    // Reads one column of one command. The column name goes into the text because an identifier
    // cannot be bound as a parameter, while the command name is bound. trimmed() removes the
    // blanks with which a fixed-width column may be padded.
    auto cmd = [this](const char* column, const char* name) {
        return connection
            .ExecSQLScalar(QStringLiteral("SELECT %1 FROM applcmd WHERE cmdname=:parName").arg(QLatin1String(column)),
                           {QString::fromLatin1(name)})
            .toString()
            .trimmed();
    };
    // cmdtype is derived from the old defaultcmd and execmacro flags, which are gone by now, so
    // these values also prove that the update ran before the columns were dropped.
    EXPECT_EQ(cmd("cmdtype", "open"), QStringLiteral("D"));
    EXPECT_EQ(cmd("cmdtype", "print"), QStringLiteral("C"));
    EXPECT_EQ(cmd("cmdtype", "macro"), QStringLiteral("M"));
    EXPECT_EQ(cmd("macrolang", "macro"), QStringLiteral("ZeAPI"));
    EXPECT_EQ(connection.ExecSQLScalar(QStringLiteral("SELECT docpreview FROM appl")).toString(), QStringLiteral("K"));
    EXPECT_TRUE(tables().contains(QStringLiteral("scheduler")));
    // The step list begins with ADD appl.webhandling, yet special begins with UpgradeOptionTable:
    // steps that are plain SQL do not pass through runStep.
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
    // Version 9 has five steps: dblist, resource, users.itm, scheduler and WriteDBInfoOptions. The
    // window's maximum of 7 counts two more, one before and one after the steps, which the run
    // does not report here.
    EXPECT_EQ(progress, 5);
    EXPECT_FALSE(connection.InTransaction());
}

// A step failing halfway: SQLite takes back what was done and raises the step's own error; a
// server may keep the schema steps before it, and says so.
TEST_P(ApplUpgradeRun, FailedStepRollsBackOrNamesThePartlyConvertedStep)
{
    createVersion9(connection);
    // resource is the second step of version 9, so dblist has been created when the error comes
    // and there is something to take back.
    failAt = QStringLiteral("resource");
    const QString file = connection.Params().Database();
    try {
        RunApplUpgradeSteps(connection, driverOf(GetParam()), 9, file, hooks);
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        if (isSqlite()) {
            EXPECT_EQ(e.message(), QStringLiteral("Tabelle kann nicht angelegt werden"));
        } else {
            // The server message holds a warning, the quoted description of the failed step, the
            // file and, at the very end, the original error text.
            EXPECT_TRUE(e.message().contains(QStringLiteral("möglicherweise teilweise konvertiert")));
            EXPECT_TRUE(e.message().contains(QStringLiteral("\"CREATE resource\"")));
            EXPECT_TRUE(e.message().contains(file));
            EXPECT_TRUE(e.message().endsWith(QStringLiteral("Tabelle kann nicht angelegt werden")));
        }
    }
    EXPECT_FALSE(connection.InTransaction());
    if (isSqlite()) {
        // Creating a table is transactional in SQLite, so the rollback removes dblist. Servers are
        // not asked: MariaDB commits implicitly with a schema statement, and the table may stay.
        EXPECT_FALSE(tables().contains(QStringLiteral("dblist")));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ApplUpgradeRun,
                         ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

TEST(ApplUpgradeBackup, SqliteFileIsCopiedBesideItBeforeConversion)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("Anwendungen.aplsl"));
    {
        // The inner block ends the connection, and with it the access to the file, before the copy
        // is made.
        TFDConnection c;
        test::openSqliteFile(c, file);
        c.ExecSQL(QStringLiteral("CREATE TABLE appl (applname VARCHAR(60))"));
        c.ExecSQL(QStringLiteral("INSERT INTO appl VALUES ('Word')"));
    }
    // A tilde goes in front of the extension and the folder stays the same: Anwendungen.aplsl
    // becomes Anwendungen.~aplsl.
    EXPECT_EQ(ApplUpgradeBackupName(file), dir.filePath(QStringLiteral("Anwendungen.~aplsl")));
    const QString copy = BackupApplFileBeforeUpgrade(file, {});
    TFDConnection c;
    test::openSqliteFile(c, copy);
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT applname FROM appl")).toString(), QStringLiteral("Word"));
}

class ApplOldTodos : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        test::openSqliteFile(connection, dir.filePath(QStringLiteral("alt.aplsl")));
    }

    int copy(const std::function<void(const TTodoArgs&)>& add)
    {
        return CopyOldTodos(connection, sender, dbcatDocument, now, add);
    }

    QTemporaryDir dir;
    TFDConnection connection;
    const QUuid sender = QUuid::createUuid();
    const QDateTime now{QDate(2026, 1, 5), QTime(8, 0)};
    const QDateTime start{QDate(2026, 3, 2), QTime(10, 0)};
};

// The to-do table of version 10: only rows of state 1 are copied, with every column mapped.
TEST_F(ApplOldTodos, RowsOfState1WithTheirColumns)
{
    connection.ExecSQL(QStringLiteral(
        "CREATE TABLE todo (state INTEGER, dbguid VARCHAR(38), fkguid VARCHAR(38), rowguid VARCHAR(38), "
        "dbcategory INTEGER, duration INTEGER, todotype VARCHAR(30), priority VARCHAR(30), todoname VARCHAR(80), "
        "notes VARCHAR(250), username VARCHAR(60), tododate TIMESTAMP, hintdate TIMESTAMP, createdate TIMESTAMP, "
        "hintpopup VARCHAR(1))"));
    const QUuid db = QUuid::createUuid();
    const QUuid fk = QUuid::createUuid();
    const QUuid row = QUuid::createUuid();
    const QString insert = QStringLiteral(
        "INSERT INTO todo VALUES (:parState, :parDB, :parFK, :parRow, 3, 45, :parType, :parPrio, :parName, "
        "'Notiz', 'meier', :parStart, :parHint, :parCreate, :parPopup)");
    // The reminder lies 900 seconds before the start, at 9:45 for a start at 10:00, and the
    // creation date three days before now. The fixed 3 and 45 in the statement are category and
    // duration.
    auto add = [&](int state, const char* type, const char* priority, const char* name, const char* popup) {
        connection.ExecSQL(insert, {state, GuidToText(db), GuidToText(fk), GuidToText(row), QString::fromUtf8(type),
                                    QString::fromUtf8(priority), QString::fromUtf8(name), start,
                                    start.addSecs(-900), now.addDays(-3), QString::fromLatin1(popup)});
    };
    // Of the states 0, 1, 2 and 1 the second and fourth rows are copied. The lower-case t still
    // switches the reminder on, and Brief has no colour as a type, so the priority Hoch decides.
    add(0, "Anruf", "", "offen", "T");
    add(1, "Anruf", "", "Rückruf", "t");
    add(2, "Anruf", "", "erledigt", "T");
    add(1, "Brief", "Hoch", "Brief", "F");

    std::vector<TTodoArgs> copied;
    EXPECT_EQ(copy([&](const TTodoArgs& a) { copied.push_back(a); }), 2);
    ASSERT_EQ(copied.size(), 2u);
    const TTodoArgs& a = copied.at(0);
    EXPECT_EQ(a.caption, QStringLiteral("Rückruf"));
    EXPECT_EQ(a.dbGuid, db);
    EXPECT_EQ(a.fkGuid, fk);
    EXPECT_EQ(a.rowGuid, row);
    EXPECT_EQ(a.category, dbcatContact);
    EXPECT_EQ(a.duration, 45);
    EXPECT_EQ(a.labelColor, kTodoColorCall);
    EXPECT_EQ(a.message, QStringLiteral("Notiz"));
    EXPECT_EQ(a.userName, QStringLiteral("meier"));
    EXPECT_EQ(a.start, start);
    EXPECT_EQ(a.reminderDate, start.addSecs(-900));
    EXPECT_EQ(a.createDate, now.addDays(-3));
    EXPECT_TRUE(a.reminder);
    EXPECT_EQ(copied.at(1).labelColor, kTodoColorHigh);
    EXPECT_FALSE(copied.at(1).reminder);
    EXPECT_TRUE(connection.GetTableNames().contains(QStringLiteral("todo")));
}

// An older to-do table names the document by its id and the length as a text; a row that
// cannot be added is reported and the copy goes on.
TEST_F(ApplOldTodos, OlderColumnsAndFailingRows)
{
    connection.ExecSQL(QStringLiteral(
        "CREATE TABLE todo (state INTEGER, docid INTEGER, period VARCHAR(30), todotype VARCHAR(30), "
        "priority VARCHAR(30), todoname VARCHAR(80), notes VARCHAR(250), username VARCHAR(60), "
        "tododate TIMESTAMP, hintdate TIMESTAMP, hintpopup VARCHAR(1))"));
    // parStart occurs twice but is bound once, so each insert passes four values; the reminder
    // date therefore equals the start.
    const QString insert = QStringLiteral(
        "INSERT INTO todo VALUES (1, :parDoc, :parPeriod, 'Besprechung', '', :parName, '', 'x', :parStart, "
        ":parStart, 'F')");
    connection.ExecSQL(insert, {17, QStringLiteral("2 Stunden"), QStringLiteral("Termin"), start});
    // The length text does not stop this row: it reaches the callback, where its caption makes it
    // fail. The null length of the next row does no harm either.
    connection.ExecSQL(insert, {18, QStringLiteral("bald"), QStringLiteral("Kaputt"), start});
    connection.ExecSQL(insert, {19, QString(), QStringLiteral("Ohne Dauer"), start});

    test::ScriptedSeams ui;
    ui.answer(mrOk);
    std::vector<TTodoArgs> copied;
    const int count = copy([&](const TTodoArgs& a) {
        // Thrown before push_back, so the row is missing from copied; the returned count leaves it
        // out as well, and three rows give 2.
        if (a.caption == QLatin1String("Kaputt"))
            throw EZeError(QStringLiteral("Schreibfehler"));
        copied.push_back(a);
    });
    EXPECT_EQ(count, 2);
    ASSERT_EQ(copied.size(), 2u);
    // The table has no guid columns: the database falls back to sender, and document id 17 becomes
    // a guid through DocIDToGuid.
    EXPECT_EQ(copied.at(0).dbGuid, sender);
    EXPECT_EQ(copied.at(0).fkGuid, DocIDToGuid(17));
    EXPECT_EQ(copied.at(0).category, dbcatDocument);
    // The text "2 Stunden" is read as 120 minutes.
    EXPECT_EQ(copied.at(0).duration, 120);
    EXPECT_EQ(copied.at(0).labelColor, kTodoColorMeeting);
    EXPECT_EQ(copied.at(0).createDate, now);
    // Without a rowguid column each row gets a new guid of its own, not a null or shared one.
    EXPECT_FALSE(copied.at(0).rowGuid.isNull());
    EXPECT_NE(copied.at(0).rowGuid, copied.at(1).rowGuid);
    EXPECT_EQ(copied.at(1).fkGuid, DocIDToGuid(19));
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs().at(0).text,
              QStringLiteral("Aufgabe \"Kaputt\" konnte nicht gespeichert werden.\nSchreibfehler"));
}

}  // namespace
}  // namespace zv
