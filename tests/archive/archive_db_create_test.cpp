// Units: archive_db_create (tables, steps, bad input).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "archive/archive_db.h"
#include "database/dataaccess/db_errors.h"
#include "database/dataaccess/fd_connection.h"
#include "database/record_routines.h"
#include "foundation/exceptions.h"
#include "foundation/settings/configuration.h"
#include "tests/archive/archive_support.h"
#include "tests/archive/fake_server_statements.h"
#include "tests/database/base_support.h"
#include "tests/support/install_point_guard.h"

namespace zv {
namespace {

using test::ArchivePlace;
using test::Engine;

// Takes a bare connection, which suits the server tests at the end. Inside ArchiveCreation tests
// the fixture's member of the same name hides it, so there the calls take an archive instead.
int count(TFDConnection& c, const char* sql)
{
    return c.ExecSQLScalar(QString::fromLatin1(sql)).toInt();
}

// QDir lists by name by default, so two snapshots of a folder compare equal whatever order the
// files were made in. Subfolders are not listed and would go unnoticed.
QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files);
}

// A SQLite file with the given statements run on it.
void prepareFile(const QString& fileName, const QStringList& statements)
{
    // The connection is a local object and is gone when the function returns, before the test
    // makes its archive on the same file.
    TFDConnection c;
    c.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
    c.Params().SetValue(QStringLiteral("Database"), fileName);
    // Create mode lets this run ahead of CreateNewDatabase, so that the archive then meets a table
    // it did not make itself.
    c.Params().SetValue(QStringLiteral("OpenMode"), QStringLiteral("Create"));
    c.Open();
    for (const QString& sql : statements)
        c.ExecSQL(sql);
}

// GoogleTest builds a new fixture for each test, so no test sees the files or dialogs of another.
// The archives are locals of the test bodies and therefore go before the place they live in.
class ArchiveCreation : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so the bodies may rely on a place
    // that is ready.
    void SetUp() override { ASSERT_TRUE(place.ready()); }

    int count(TArchiveDB& archive, const QString& sql)
    {
        return archive.Connection().ExecSQLScalar(sql).toInt();
    }

    ArchivePlace place{Engine::SQLite};
};

// Three refusals in a row: no file name gives false, while a template that is the target itself
// and a file type that cannot be made here both raise. The folder listing taken first is compared
// at the end, so a file left behind by one of them fails the test.
TEST_F(ArchiveCreation, BadInputCreatesNothing)
{
    const QStringList before = entries(place.dir.path());
    TArchiveDB unnamed;
    EXPECT_FALSE(unnamed.CreateNewDatabase(nullptr));

    // The template names the same file, written differently.
    auto archive = place.archive();
    // "./Unter/../Archiv.zesl" comes down to "Archiv.zesl" once "Unter/.." cancels out. Comparing
    // the two names as plain text would miss that they mean one file.
    auto sameFile = place.sqliteArchive(QStringLiteral("./Unter/../Archiv.zesl"));
    try {
        archive->CreateNewDatabase(sameFile.get());
        ADD_FAILURE() << "an archive overwrote itself";
    } catch (const EZeError& e) {
        // The message carries the target's name as the place spells it, not the roundabout
        // spelling of the template.
        EXPECT_EQ(e.message(), QStringLiteral("Datenbank %1 versucht sich selbst zu überschreiben.").arg(place.fileName));
    }
    EXPECT_FALSE(archive->GetConnected());

    // Nothing but the name ending in .rir differs from an ordinary archive here, so the file name
    // alone leads to the refusal.
    auto access = place.sqliteArchive(QStringLiteral("Alt.rir"));
    try {
        access->CreateNewDatabase(nullptr);
        ADD_FAILURE() << "made an MS Access archive";
    } catch (const EZeError& e) {
        EXPECT_TRUE(e.message().startsWith(u"MS-Access-Datenbanken können auf diesem System nicht erstellt werden."))
            << e.message().toStdString();
    }
    EXPECT_EQ(entries(place.dir.path()), before);
}

// A failing step names its table and the engine's text; what came before stays, the connection
// stays open, and the object that opens the archive afterwards gets the multi-user settings.
TEST_F(ArchiveCreation, FailingStepIsNamedAndEarlierTablesStay)
{
    // The forced multi-user setting is in place before the archive object exists; its effect is
    // read only at the end of the test, from the locking mode after reconnecting.
    TDBConnectSettings settings;
    settings.MultiUserForced = true;
    test::DBSettingsScope multiUser(settings);
    // A docvers table with one unrelated column makes the creation fail midway, with some tables
    // already made and others still to come.
    prepareFile(place.fileName, {QStringLiteral("CREATE TABLE docvers (x INTEGER)")});
    auto archive = place.archive();
    try {
        archive->CreateNewDatabase(nullptr);
        ADD_FAILURE() << "created over an existing docvers";
    } catch (const EDatabaseError& e) {
        // The same statement once more gives the engine's own error to compare with.
        try {
            // This runs on the very connection whose creation step failed, so it also depends on
            // that connection still being open.
            archive->Connection().ExecSQL(QStringLiteral("CREATE TABLE docvers (y INTEGER)"));
            ADD_FAILURE() << "docvers made twice";
        } catch (const EDatabaseError& engine) {
            // Without this check two empty engine texts would count as equal, and the comparison
            // of the message's ending would prove nothing.
            ASSERT_FALSE(engine.EngineMessage().isEmpty());
            EXPECT_EQ(e.EngineMessage(), engine.EngineMessage());
            EXPECT_EQ(e.kind(), engine.kind());
            EXPECT_EQ(e.nativeError(), engine.nativeError());
            const QString head = QStringLiteral("Fehler beim Erstellen der Tabelle \"docvers\".:\n");
            EXPECT_TRUE(e.message().startsWith(head)) << e.message().toStdString();
            // After the step's line the old message, which ends in the engine's text.
            EXPECT_TRUE(e.message().mid(head.size()).endsWith(QStringLiteral(": ") + engine.EngineMessage()))
                << e.message().toStdString() << " / " << engine.EngineMessage().toStdString();
        }
    }
    ASSERT_TRUE(archive->GetConnected());
    const QStringList tables = archive->GetTableNames();
    // These tables are made before docvers, so the failure must not roll them back. The three in
    // the next loop come after it and must be absent; moving a creation step across docvers means
    // moving its name between the lists.
    for (const char* made : {"document", "fldtempl", "docarch", "doctrash", "docfld", "ftiword", "ftiwid", "tmpsystask",
                             "layout", "itemlists", "itemrecognition", "identno", "doccombin"})
        EXPECT_TRUE(tables.contains(QLatin1String(made))) << made;
    for (const char* notMade : {"docaudit", "history", "dboption"})
        EXPECT_FALSE(tables.contains(QLatin1String(notMade))) << notMade;

    archive->Disconnect();
    archive->Connect(true);
    // In SQLite's normal locking mode a connection gives up its file locks after each transaction,
    // which is what lets several users work on one file; exclusive mode would keep them.
    EXPECT_EQ(archive->Connection().Params().Value(QStringLiteral("LockingMode")), QStringLiteral("Normal"));
}

// An existing counter table keeps its counters and costs one error-log line.
TEST_F(ArchiveCreation, ExistingIdentTableKeepsItsCounters)
{
    // The single row, docid at 57, is the mark to look for later: a table made anew would have
    // lost it, and a counter started over would no longer read 57.
    prepareFile(place.fileName, {QStringLiteral("CREATE TABLE identno (idname TEXT(50) NOT NULL,nextid INTEGER NOT "
                                                "NULL,PRIMARY KEY (idname))"),
                                 QStringLiteral("INSERT INTO identno VALUES ('docid',57)")});
    auto archive = place.archive();
    // The creation still reports success. An existing identno is only logged, whereas the existing
    // docvers in the test above ends the creation with an exception.
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    EXPECT_EQ(place.ui.errorLogLines(), QStringList{QStringLiteral("Fehler beim Erstellen der Tabelle \"identno\".")});
    archive->Connect(true);
    EXPECT_EQ(count(*archive, QStringLiteral("SELECT COUNT(*) FROM identno")), 1);
    EXPECT_EQ(count(*archive, QStringLiteral("SELECT nextid FROM identno")), 57);
}

// Made once more on an archive that has its document table: nothing is created, the rest follows.
TEST_F(ArchiveCreation, ExistingDocumentTableCreatesNothing)
{
    auto archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    // The answer is queued only after the first creation, which shows no dialog; the one dialog
    // counted below therefore belongs to the second call.
    place.ui.answer(mrOk);
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_EQ(place.ui.dialogs().at(0).text,
              QStringLiteral("Das neue Archiv beinhaltet bereits die Dokumenttabelle, es werden keine Tabellen erzeugt."));
    archive->Connect(true);
    // Both counts are taken after the two calls, so they cover what the second call adds or leaves
    // alone although it creates no tables.
    EXPECT_EQ(count(*archive, QStringLiteral("SELECT COUNT(*) FROM history")), 2);
    EXPECT_EQ(count(*archive, QStringLiteral("SELECT COUNT(*) FROM docfld")), 29);
}

// Each statement is shown while its table does not exist yet, so the developer sees it before
// it runs.
TEST_F(ArchiveCreation, DeveloperModeShowsTheStatementsFirst)
{
    // DevActive is a global; if it stayed on, later tests would show dialogs they have no answers
    // for.
    test::RestoreInstallPoints restore({"DevActive"});
    DevActive = true;
    place.ui.allowUnscripted();
    auto archive = place.archive();
    QStringList shownTables;
    QStringList existedWhenShown;
    // Installing a handler returns the one before it. An empty handler goes in for a moment
    // because the lambda below captures the old one and needs it to be initialised first.
    const TaskDialogHandler scripted = InstallTaskDialogHandler({});
    InstallTaskDialogHandler([&](const TaskDialogRequest& request) {
        // "CREATE TABLE <name> (" or "CREATE VIRTUAL TABLE <name> USING"
        const QStringList words = request.text.split(u' ');
        // "CREATE TABLE document (docid" has TABLE as word 1, so the name is word 2. "CREATE
        // VIRTUAL TABLE documentfts USING" has VIRTUAL there, which moves the name to word 3. A
        // shorter text yields an empty name instead of an index error.
        const QString table = words.value(words.value(1) == u"VIRTUAL" ? 3 : 2);
        shownTables << table;
        if (archive->TableExists(table))
            existedWhenShown << table;
        // Passing the request on keeps the usual handler recording it; the list of dialogs read
        // below depends on that.
        return scripted(request);
    });
    // The result is asserted only after the old handler is back. A failing ASSERT_TRUE leaves the
    // test at once, and the lambda would stay installed with references to locals that no longer
    // exist.
    const bool created = archive->CreateNewDatabase(nullptr);
    InstallTaskDialogHandler(scripted);
    ASSERT_TRUE(created);

    QStringList shown;
    for (const TaskDialogRequest& dialog : place.ui.dialogs())
        shown << dialog.text.section(u' ', 0, 3);
    // The first four words of each statement, in order. Only these six are shown; other tables,
    // such as docvers and identno, are made without a dialog.
    EXPECT_EQ(shown.join(u'|'), QStringLiteral("CREATE TABLE document (docid|CREATE VIRTUAL TABLE documentfts|"
                                               "CREATE TABLE fldtempl (templatename|CREATE TABLE docarch (docid|"
                                               "CREATE VIRTUAL TABLE docarchfts|CREATE TABLE doctrash (docid"));
    EXPECT_TRUE(existedWhenShown.isEmpty()) << existedWhenShown.join(u',').toStdString();
    archive->Connect(true);
    // Showing a statement must not replace running it, so each table seen in a dialog has to exist
    // in the end.
    for (const QString& table : shownTables)
        EXPECT_TRUE(archive->TableExists(table)) << table.toStdString();
}

TEST_F(ArchiveCreation, MisuseRaises)
{
    auto archive = place.archive();
    try {
        archive->CreateOrAlterStoredProcedures(false);
        ADD_FAILURE() << "wrote procedures without a connection";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("CreateOrAlterStoredProcedures: Archive not connected"));
    }
    // CreateNewDatabase is bypassed here, so the connect itself must be allowed to make the file.
    // That gives an open archive without tables, in which the refused table name must leave no
    // trace.
    archive->AllowFileCreationOnNextConnect();
    archive->Connect(false);
    EXPECT_THROW(archive->CreateDocumentTable(nullptr, QStringLiteral("document; DROP TABLE x")), EDeveloperError);
    EXPECT_TRUE(archive->GetTableNames().isEmpty());
}

// A failing statement leaves the option unwritten, so that the next Open tries again.
TEST_F(ArchiveCreation, FailingProcedureStepWritesNoOption)
{
    auto archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Connect(true);
    // Creation has already written the option. It is deleted first, so that an empty value
    // afterwards shows that the failing call did not write it.
    archive->Connection().ExecSQL(QStringLiteral("DELETE FROM dboption WHERE optname='StoredProzedureVersion'"));
    // CreateOrAlterStoredProcedures reads ftiword, as the server log in the SQL Server test shows,
    // so dropping the table makes it fail even on SQLite, where no procedure is installed.
    archive->Connection().ExecSQL(QStringLiteral("DROP TABLE ftiword"));
    EXPECT_THROW(archive->CreateOrAlterStoredProcedures(false), EDatabaseError);
    EXPECT_TRUE(archive->ReadOption(QStringLiteral("StoredProzedureVersion")).isEmpty());
}


// Without procedures on the engine the option is written all the same, and the user reads why.
TEST_F(ArchiveCreation, NoProceduresOnSQLiteButTheOption)
{
    auto archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Connect(true);
    // Set back to "0", so that the "1" read below can only come from the call under test.
    archive->WriteOption(QStringLiteral("StoredProzedureVersion"), QStringLiteral("0"));
    place.ui.answer(mrOk);
    archive->CreateOrAlterStoredProcedures(true);
    EXPECT_EQ(archive->ReadOption(QStringLiteral("StoredProzedureVersion")), QStringLiteral("1"));
    EXPECT_TRUE(archive->GetStoredProcedureNames().isEmpty());
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_EQ(place.ui.dialogs()[0].text, QStringLiteral("In SQLite werden keine gespeicherten Prozeduren installiert."));
    EXPECT_EQ(place.ui.dialogs()[0].type, TMsgDlgType::mtInformation);
}

// On SQL Server OBJECT_ID decides for each procedure between CREATE and ALTER; every text goes
// to the server whole, and the option follows the procedures.
TEST_F(ArchiveCreation, SqlServerCreatesOrAltersEachProcedure)
{
    // The archive itself is a real SQLite file, finished before the fake server is installed.
    // Reading and writing the option keeps using that file, which is why no option statement
    // appears in the expected log.
    auto archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Connect(true);
    test::FakeServerInstalled fake;
    test::FakeServer& server = *fake.server;
    const QString askGetNextIdent = QStringLiteral("SELECT OBJECT_ID('dbo.procGetNextIdent', 'p')");
    const QString askFtiAddWord = QStringLiteral("SELECT OBJECT_ID('dbo.procFtiAddWord', 'p')");
    struct Case {
        const char* label;
        bool getNextIdentExists;
        bool ftiAddWordExists;
        const char* getNextIdentVerb;
        const char* ftiAddWordVerb;
    };
    const Case cases[] = {
        {"first call", false, false, "CREATE", "CREATE"},
        {"second call", true, true, "ALTER", "ALTER"},
        {"one dropped by hand", true, false, "ALTER", "CREATE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from an empty server. A procedure without an entry in scalars counts as
        // not there and is expected to lead to CREATE.
        server.log.clear();
        server.executed.clear();
        server.scalars.clear();
        // Only the presence of an object id matters; no expectation below uses the number.
        if (c.getNextIdentExists)
            server.scalars[askGetNextIdent] = 581577110;
        if (c.ftiAddWordExists)
            server.scalars[askFtiAddWord] = 613577224;
        archive->WriteOption(QStringLiteral("StoredProzedureVersion"), QStringLiteral("0"));
        // The dialogs of all cases pile up in one list, so the count before the call tells whether
        // this case added exactly one.
        const size_t shown = place.ui.dialogs().size();
        place.ui.answer(mrOk);
        archive->CreateOrAlterStoredProcedures(true);

        // The statement's second line: the first is the procedure's comment.
        QStringList requests;
        for (const QString& entry : server.log)
            requests << (entry.startsWith(u"exec: ") ? entry.section(QStringLiteral("\r\n"), 1, 1) : entry);
        // The order is part of the check: ftiword is looked at first, then each procedure is asked
        // for directly before its own statement, so the answer for one never decides the verb of
        // the other.
        EXPECT_EQ(requests,
                  (QStringList{QStringLiteral("columns: SELECT * FROM ftiword WHERE wordid=0"),
                               QStringLiteral("scalar: ") + askGetNextIdent,
                               QLatin1String(c.getNextIdentVerb) +
                                   QStringLiteral(" PROCEDURE dbo.procGetNextIdent @IDName VARCHAR(50)"),
                               QStringLiteral("scalar: ") + askFtiAddWord,
                               QLatin1String(c.ftiAddWordVerb) +
                                   QStringLiteral(" PROCEDURE dbo.procFtiAddWord @docid INTEGER, @ftiword VARCHAR(30)")}));
        ASSERT_EQ(server.executed.size(), 2);
        // The statement must equal the generator's first text in full. Were the generator to
        // return nothing, value(0) would be empty and the comparison would fail rather than crash.
        EXPECT_EQ(server.executed[0], GetNextIdentProcedureSql(dbdMSSQL, c.getNextIdentExists).value(0));
        EXPECT_EQ(server.executed[1], FtiAddWordProcedureSql(dbdMSSQL, false, c.ftiAddWordExists).value(0));
        EXPECT_EQ(archive->ReadOption(QStringLiteral("StoredProzedureVersion")), QStringLiteral("1"));
        ASSERT_EQ(place.ui.dialogs().size(), shown + 1);
        EXPECT_EQ(place.ui.dialogs().back().text, QStringLiteral("Stored procedure(s) \"Microsoft SQL Server\" erstellt."));
    }

    // A procedure the server refuses leaves the option for the next opening to try again.
    server.failingPrefix = QStringLiteral("/* FtiAddWord");
    // The scalars of the last case still hold, so procGetNextIdent is altered without trouble and
    // only the second procedure is refused. The option must stay "0" even though half the work
    // succeeded.
    archive->WriteOption(QStringLiteral("StoredProzedureVersion"), QStringLiteral("0"));
    EXPECT_THROW(archive->CreateOrAlterStoredProcedures(true), EDatabaseError);
    EXPECT_EQ(archive->ReadOption(QStringLiteral("StoredProzedureVersion")), QStringLiteral("0"));
}

class ProceduresOnServer : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override { ASSERT_TRUE(place.ready()); }

    ArchivePlace place{GetParam()};
};

// A second call replaces both procedures (one of them dropped meanwhile) and both still work.
TEST_P(ProceduresOnServer, SecondCallReplacesBothAndTheyStillWork)
{
    auto archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Connect(true);
    TFDConnection& c = archive->Connection();
    // The drop works only because CreateNewDatabase has already installed the procedures on a
    // server. The next call thus meets one that is missing and one to replace.
    c.ExecSQL(QStringLiteral("DROP PROCEDURE procFtiAddWord"));
    place.ui.answer(mrOk);
    archive->CreateOrAlterStoredProcedures(true);
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_EQ(place.ui.dialogs()[0].text, QStringLiteral("Stored procedure(s) \"%1\" erstellt.")
                                              .arg(GetParam() == Engine::MariaDB ? QStringLiteral("MySQL")
                                                                                 : QStringLiteral("Firebird Server")));
    const QStringList names = archive->GetStoredProcedureNames();
    // Firebird stores unquoted names in upper case, so the comparison ignores case.
    for (const char* name : {"procGetNextIdent", "procFtiAddWord"})
        EXPECT_TRUE(names.contains(QLatin1String(name), Qt::CaseInsensitive)) << name;

    // A name not used before starts its counter at 1, and the second call must move it on to 2.
    EXPECT_EQ(GetNextIdentValue(QStringLiteral("Rechnung"), place.driver(), c), 1);
    EXPECT_EQ(GetNextIdentValue(QStringLiteral("Rechnung"), place.driver(), c), 2);
    const QString addWord = GetParam() == Engine::MariaDB
                                ? QStringLiteral("CALL procFtiAddWord(:parDocID, :parFtiWord)")
                                : QStringLiteral("EXECUTE PROCEDURE procFtiAddWord(:parDocID, :parFtiWord)");
    // Document 7 gets the word twice and document 8 once. That must give one row in ftiword and
    // two in ftiwid, one per document, so the repeated call for 7 adds nothing.
    for (int i = 0; i < 2; ++i)
        c.ExecSQL(addWord, {7, QStringLiteral("angebot")});
    c.ExecSQL(addWord, {8, QStringLiteral("angebot")});
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM ftiword WHERE word='angebot'"), 1);
    // Both servers make the word id an auto-increment column; MariaDB lets the table draw it,
    // Firebird always takes it from the counter.
    EXPECT_TRUE(archive->FtiWordIdIsAutoInc());
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM identno WHERE idname='ftiwordid'"), GetParam() == Engine::MariaDB ? 0 : 1);
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM ftiwid w JOIN ftiword f ON f.wordid=w.wordid WHERE f.word='angebot'"), 2);
    EXPECT_EQ(count(c, "SELECT COUNT(*) FROM ftiwid w JOIN ftiword f ON f.wordid=w.wordid "
                       "WHERE f.word='angebot' AND w.docid=7"),
              1);
}

// SQLite is left out because it has no stored procedures; its behaviour is covered by the fixture
// above.
INSTANTIATE_TEST_SUITE_P(Servers, ProceduresOnServer, ::testing::Values(Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

}  // namespace
}  // namespace zv
