/*
 * Tests the path an SQL text takes from the editor window to the database: vetting by
 * CheckSqlStatement, reading and writing query files, running through TSqlQueryRunner, and the
 * TFormSqlQuery dialog around it. The vetting tests work on texts alone, while the later ones
 * share a fixture with a real SQLite archive of three documents and an application database.
 * Dialog answers are queued before the call that asks for them, and the requests are checked
 * afterwards. Administrator mode and the current configuration are process-wide, so a test that
 * changes them has to put them back before the next one runs.
 */
#include <optional>

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>

#include "admin/form_db_table_info.h"
#include "admin/form_sql_query.h"
#include "admin/sql_query.h"
#include "archive/archive_db.h"
#include "database/dmodul_services.h"
#include "foundation/exceptions.h"
#include "foundation/settings/configuration.h"
#include "foundation/ze_error.h"
#include "tests/admin/admin_support.h"
#include "tests/archive/archive_support.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

// Sets the administrator mode for a test and puts it back.
class AdminMode {
public:
    // The old value is taken in the initializer, before the body overwrites the global, so nested
    // or consecutive guards unwind to the state they found. Because the destructor restores it, a
    // test left early by a failed ASSERT does not pass its mode on to the next test.
    explicit AdminMode(bool on) : m_saved(AdminActive) { AdminActive = on; }
    ~AdminMode() { AdminActive = m_saved; }

private:
    bool m_saved;
};

// Expected when an administrator password is set and the mode is off. The same dialog also refuses
// REPLACE INTO and ALTER TABLE, which its text does not name.
const QString kDenied = QStringLiteral("Anweisungen UPDATE, DELETE und DROP dürfen nur vom Administrator ausgeführt werden!");

// The vetting on the document view "document" ("Dokumente") with scripted answers: the warning's
// answer, then the typed confirmation (nullopt: cancelled).
TEST(CheckSqlStatement, EdgeCases)
{
    // One vetting run with its inputs, scripted answers and expected end. There are three ways to
    // end: true, false after a dialog, or an EZeError whose text goes in error. A row that leaves
    // error null also demands that nothing is thrown.
    struct Case {
        const char* sql;
        bool passwordSet;
        bool admin;
        bool freeTables;
        std::optional<int> warningAnswer;       // unset: no warning expected
        // The two levels mean different things. An empty outer value says the input box must not
        // appear. An engaged outer value with an empty inner one, written
        // std::optional<QString>(), says it appears and is cancelled, which has to give false.
        std::optional<std::optional<QString>> typed;  // unset: no confirmation expected
        bool passes;
        const char* error;                      // a refusal raised by the table check
        bool deniedShown = false;
        TDatabaseCategory category = dbcatDocument;
    };
    const char* const kSecond = "Mehrere SQL-Anweisungen in einem Text sind nicht zulässig.";
    // The rows follow the guard's steps. A password without administrator mode denies outright.
    // Without a password the warning comes first and then the typed word, so mrYes with "JA"
    // passes while "ja " with its trailing blank does not. An administrator gets the warning
    // alone. Errors of the table check come before any dialog, as UPDATE docarch shows. A literal
    // that is exactly 'drop' sets off the warning, but 'drop it' does not, and REPLACE counts as a
    // statement but not as a function call.
    const Case cases[] = {
        {"DELETE FROM document WHERE docid = 1", true, false, false, {}, {}, false, nullptr, true},
        {"DELETE FROM document WHERE docid = 1", false, false, false, mrYes, std::optional<QString>(u"ja"_qs), true, nullptr},
        {"DELETE FROM document WHERE docid = 1", false, false, false, mrYes, std::optional<QString>(u"JA"_qs), true, nullptr},
        {"DELETE FROM document WHERE docid = 1", false, false, false, mrYes, std::optional<QString>(u"ja "_qs), false, nullptr},
        {"DELETE FROM document WHERE docid = 1", false, false, false, mrYes, std::optional<QString>(), false, nullptr},
        {"DELETE FROM document WHERE docid = 1", false, false, false, mrNo, {}, false, nullptr},
        {"UPDATE document SET state = 1", true, true, false, mrYes, {}, true, nullptr},
        {"UPDATE docarch SET state = 1", false, true, false, {}, {}, false, "UPDATE docarch ist nicht zulässig"},
        {"SELECT * FROM docarch", false, false, false, {}, {}, false,
         "Die Tabelle docarch darf in der Ansicht \"Dokumente\" nicht verwendet werden."},
        {"SELECT * FROM docarch", false, false, true, {}, {}, true, nullptr},
        {"SELECT * FROM document WHERE name = 'drop'", false, false, false, mrNo, {}, false, nullptr},
        {"SELECT * FROM document WHERE name = 'drop it'", false, false, false, {}, {}, true, nullptr},
        {"CREATE INDEX idx1 ON document (name)", false, false, false, {}, {}, true, nullptr},
        {"SELECT * FROM document", true, false, false, {}, {}, true, nullptr},
        // An index statement does not carry further statements, nor reaches the protected table.
        {"CREATE INDEX i ON document (name); DELETE FROM docarch", false, true, false, {}, {}, false, kSecond},
        {"CREATE INDEX i ON document (name); INSERT INTO docarch (docid) VALUES (1)", true, false, false, {}, {}, false,
         kSecond},
        {"CREATE INDEX i ON document (name); INSERT INTO docarch (docid) VALUES (1)", false, false, true, {}, {}, false,
         kSecond},
        {"CREATE INDEX i ON docarch (name)", false, true, false, {}, {}, false, "CREATE INDEX docarch ist nicht zulässig"},
        // Statements that replace or delete rows or change a table without the three words.
        {"REPLACE INTO document (docid, name) VALUES (1, 'ersetzt')", true, false, false, {}, {}, false, nullptr, true},
        {"INSERT OR REPLACE INTO document (docid, name) VALUES (1, 'ersetzt')", false, false, false, mrYes,
         std::optional<QString>(u"ja"_qs), true, nullptr},
        {"ALTER TABLE document RENAME TO weg", true, false, true, {}, {}, false, nullptr, true},
        {"ALTER TABLE document RENAME COLUMN name TO titel", false, false, true, mrNo, {}, false, nullptr},
        {"SELECT REPLACE(name, 'a', 'b') FROM document", true, false, false, {}, {}, true, nullptr},
        // The guard reads the text as every engine does: no engine's quoting or comment hides a word.
        {"SELECT * FROM contact WHERE name = 'a\\'' ; DELETE FROM contact; -- '", false, false, false, mrNo, {}, false,
         nullptr, false, dbcatContact},
        {"SELECT 1 /* x */; DROP TABLE contact", false, false, false, mrNo, {}, false, nullptr, false, dbcatContact},
        {"SELECT * FROM contact WHERE name = \"DROP\"", false, false, false, mrNo, {}, false, nullptr, false,
         dbcatContact},
        {"SELECT q'{x'}' FROM contact; DELETE FROM contact", false, false, false, mrNo, {}, false, nullptr, false,
         dbcatContact},
        {"TRUNCATE TABLE contact", false, false, false, mrNo, {}, false, nullptr, false, dbcatContact},
    };
    // Stands in for the main window during all rows; the document view the vetting refers to comes
    // from the installed window.
    test::RecordingAdminMainWindow window;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sql) + (c.passwordSet ? " (password)" : "") + (c.admin ? " (admin)" : ""));
        // Created anew for each row, so that the dialog and input counts below start at zero and
        // no unused answer reaches the next row.
        test::ScriptedSeams ui;
        TConfiguration config;
        if (c.passwordSet)
            config.SetAdminPass(QStringLiteral("Chef1"));
        // From here the global configuration is a local object of this loop turn. It has to be
        // replaced again before the turn ends, or the next reader would use a destroyed object.
        TConfiguration* previous = SetConfiguration(&config);
        AdminMode mode(c.admin);
        if (c.warningAnswer)
            ui.answer(*c.warningAnswer);
        if (c.typed)
            ui.answerInput(*c.typed);
        if (c.deniedShown)
            ui.answer(mrOk);
        // Stays false when the call throws, so rows that expect an error also list passes as
        // false.
        bool passed = false;
        QString error;
        try {
            passed = CheckSqlStatement(QString::fromUtf8(c.sql), c.category, c.freeTables);
        } catch (const EZeError& e) {
            error = e.message();
        }
        // Placed directly after the try block because the ASSERT checks below leave the function
        // on failure and would skip a later restore.
        SetConfiguration(previous);
        EXPECT_EQ(passed, c.passes);
        // Compared for every row: without an expected error the caught text must be empty, so an
        // unexpected EZeError fails here instead of passing as a plain refusal.
        EXPECT_EQ(error, c.error ? QString::fromUtf8(c.error) : QString());
        // No row expects both dialogs, so the sum is 0 or 1 and index 0 below is the denial or the
        // warning, whichever the row names. The size has to be asserted first, as the checks that
        // follow index into the list.
        const size_t expectedDialogs = (c.warningAnswer ? 1 : 0) + (c.deniedShown ? 1 : 0);
        ASSERT_EQ(ui.dialogs().size(), expectedDialogs);
        if (c.deniedShown) {
            EXPECT_EQ(ui.dialogs()[0].title, QStringLiteral("Verweigert"));
            EXPECT_EQ(ui.dialogs()[0].text, kDenied);
            EXPECT_EQ(ui.dialogs()[0].helpContext, 21);
        }
        if (c.warningAnswer) {
            EXPECT_TRUE(ui.dialogs()[0].text.endsWith(QStringLiteral("UPDATE ändert Daten ohne weitere Überprüfung. "
                                                                     "Möchten Sie trotzdem fortfahren?")));
        }
        ASSERT_EQ(ui.inputRequests().size(), c.typed ? 1u : 0u);
        if (c.typed) {
            EXPECT_EQ(ui.inputRequests()[0].caption, QStringLiteral("Bestätigen"));
            EXPECT_EQ(ui.inputRequests()[0].prompt, QStringLiteral("Bestätigen Sie bitte mit \"ja\""));
            // The input box opens with "nein", so confirming takes a deliberate change of the text
            // rather than a quick OK.
            EXPECT_EQ(ui.inputRequests()[0].text, QStringLiteral("nein"));
        }
    }
}

// The contact database has no table check: only the keyword guard applies.
TEST(CheckSqlStatement, ContactsAndTheApplicationDatabaseHaveOnlyTheKeywordGuard)
{
    test::RecordingAdminMainWindow window;
    test::ScriptedSeams ui;
    TConfiguration config;
    TConfiguration* previous = SetConfiguration(&config);
    // The same text raises an error for dbcatDocument without free tables. Here it passes without
    // a dialog, since it holds none of the guarded words.
    EXPECT_TRUE(CheckSqlStatement(QStringLiteral("SELECT * FROM docarch"), dbcatContact, false));
    ui.answer(mrNo);
    // The guarded word still brings the warning in this category. Answering No ends the vetting
    // with false and no input box, so one queued answer is enough.
    EXPECT_FALSE(CheckSqlStatement(QStringLiteral("DROP TABLE appl"), dbcatAppl, false));
    SetConfiguration(previous);
}

// The start text is one line for the SELECT and a second one for the condition. An empty condition
// adds no blank line. The document category takes its table from the argument, while the contact
// category uses "contact" even though the argument is empty.
TEST(SqlQueryStartLines, PerCategory)
{
    EXPECT_EQ(SqlQueryStartLines(dbcatDocument, QStringLiteral("docarch"), QString()),
              QStringList{QStringLiteral("SELECT * FROM docarch")});
    EXPECT_EQ(SqlQueryStartLines(dbcatContact, QString(), QStringLiteral("WHERE name = 'A'")),
              (QStringList{QStringLiteral("SELECT * FROM contact"), QStringLiteral("WHERE name = 'A'")}));
    // There is no start text for this category. ADD_FAILURE catches a call that returns normally,
    // and the message is compared because the exception type alone would not tell this error from
    // others.
    try {
        SqlQueryStartLines(dbcatAppl, QString(), QString());
        ADD_FAILURE() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("TFormSqlQuery.ShowForm: invalid DatabaseCategory"));
    }
}

// ---------------------------------------------------------------- files

TEST(SqlQueryFiles, ReadByByteOrderMarkAndWrittenBackInTheirEncoding)
{
    // Each row is a round trip: bytes are read to text, a changed text is written over the same
    // file with the encoding the read reported, and the resulting bytes are compared.
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
        QString rewritten;     // the text saved over the file
        QByteArray written;
    };
    const QString umlaut = QStringLiteral("SELECT * FROM document WHERE name = 'Müller'");
    // The byte 0xFC cannot occur in UTF-8, so the first row is read as Windows-1252 and "ä" goes
    // back as the single byte 0xE4. In the last row "€" would fit Windows-1252 but "Ω" does not,
    // so the whole file turns into UTF-8 and gets the mark EF BB BF. That row also shows that
    // plain ASCII counts as Windows-1252: read as unmarked UTF-8, it would have been written
    // without a mark.
    const Case cases[] = {
        {"ansi", QByteArray("SELECT 'M\xfcller'"), QStringLiteral("SELECT 'Müller'"), QStringLiteral("SELECT 'Bär'"),
         QByteArray("SELECT 'B\xe4r'")},
        // Without a mark, bytes that are valid UTF-8 are UTF-8 and stay unmarked.
        {"utf8 without mark", QByteArray("SELECT '\xc3\xa4'"), QStringLiteral("SELECT 'ä'"), QStringLiteral("SELECT 'ö'"),
         QByteArray("SELECT '\xc3\xb6'")},
        {"utf8", QByteArray("\xef\xbb\xbfSELECT '\xc3\xa4'"), QStringLiteral("SELECT 'ä'"), QStringLiteral("SELECT 'ö'"),
         QByteArray("\xef\xbb\xbfSELECT '\xc3\xb6'")},
        // A character Windows-1252 lacks: the file becomes UTF-8 rather than losing it.
        {"ansi that no longer fits", QByteArray("x"), QStringLiteral("x"), QStringLiteral("€ und Ω"),
         QByteArray("\xef\xbb\xbf\xe2\x82\xac und \xce\xa9")},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString fileName = dir.filePath(QStringLiteral("abfrage.sql"));
        QFile file(fileName);
        // All rows reuse one file name, so the previous row's content has to be cut off first.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        // Closing flushes the buffered bytes to disk; the reader opens the file by name and could
        // otherwise see it empty.
        file.close();
        const TSqlQueryFile read = ReadSqlQueryFile(fileName);
        EXPECT_EQ(read.text, c.text);
        WriteSqlQueryFile(fileName, c.rewritten, read.encoding);
        EXPECT_EQ(test::bytesOf(fileName), c.written);
    }
    // A missing file is an error and not an empty query.
    EXPECT_THROW(ReadSqlQueryFile(dir.filePath(QStringLiteral("fehlt.sql"))), EZeError);
}

TEST(SqlQueryFiles, TheFoldersSqlFolderIsFoundWithoutCase)
{
    QTemporaryDir dir;
    const QString common = dir.path() + u'/';
    // With no SQL folder inside, the given folder itself is the answer. The second call below
    // passes the path without its trailing slash and still gets a result that ends in one.
    EXPECT_EQ(SqlQueryFolder(common), common);
    ASSERT_TRUE(QDir(common).mkdir(QStringLiteral("SQL")));
    EXPECT_EQ(SqlQueryFolder(dir.path()), common + QStringLiteral("SQL/"));
}

// ---------------------------------------------------------------- running on an archive

class SqlQueryRun : public ::testing::Test {
protected:
    // The order matters: the archive's tables have to exist before it is opened and filled, and
    // the first search needs the rows. Tests start with documents 1, 2 and 3 and a search that
    // holds all of them, so a count of 1 later on proves that a new search ran.
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        place.keepProgramFoldersInside();
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        for (const int docID : {1, 2, 3})
            archive->Connection().ExecSQL(QStringLiteral("INSERT INTO document (docid, applname, doctype, name) "
                                                         "VALUES (:parID, 'Datei', 'D', 'Beleg')"),
                                          {docID});
        archive->ExecuteQueryDoc(QStringLiteral("SELECT * FROM document"), semOpen);
        place.openApplDB();
        // Plain pointers to objects the fixture keeps. They stay valid for the whole test, since
        // both are members that outlive the test body.
        databases.archive = archive.get();
        databases.applDB = &place.applDB;
    }

    // Counts in the table itself and not in the current search, so it shows whether a statement
    // deleted or added rows whatever the open result holds.
    int documentCount()
    {
        return archive->Connection().ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM document")).toInt();
    }

    // Has to be declared before the archive, which is created from it. Members are destroyed in
    // reverse order, so the archive goes before the place it lives in.
    test::ArchivePlace place{test::Engine::SQLite};
    std::unique_ptr<TArchiveDB> archive = place.archive();
    TSqlQueryDatabases databases;
    test::RecordingAdminMainWindow window;
};

// Three runs in a row that build on each other: a search that works, a refused statement and a
// search the database rejects. The result with document 2 from the first run has to survive the
// other two.
TEST_F(SqlQueryRun, ExecuteSQLSearchesAndNamesTheQueryFileInTheGridInfo)
{
    TSqlQueryRunner runner(databases);
    runner.FFileName = QStringLiteral("offen.sql");
    // The blank lines in front must not stop the text from being accepted as a search.
    EXPECT_TRUE(runner.ExecuteSQL(QStringLiteral("\n  \nSELECT * FROM document WHERE docid = 2")));
    EXPECT_EQ(archive->QueryDoc().RecordCount(), 1);
    // The order is part of the check: the window is repainted before the search, then told the
    // caption with the name of the query file, and the grid information is refreshed last.
    EXPECT_EQ(window.calls, (QStringList{QStringLiteral("Repaint"),
                                         QStringLiteral("SearchInfoDoc:Ergebnis der SQL-Abfrage \"offen.sql\""),
                                         QStringLiteral("UpdateMainGridInfo")}));
    // A refused statement runs nothing.
    window.calls.clear();
    // The refusal arrives as an exception, and the empty call list proves that vetting comes
    // before the repaint, the first thing a run does.
    EXPECT_THROW(runner.ExecuteSQL(QStringLiteral("SELECT * FROM docarch")), EZeError);
    EXPECT_TRUE(window.calls.isEmpty());
    EXPECT_EQ(archive->QueryDoc().RecordCount(), 1);
    // A search that fails is shown, the last one comes back, and it does not count as run.
    place.ui.answer(mrOk);
    // The statement passes the vetting and fails in the database because the column does not
    // exist. Only the repaint is recorded, as the caption belongs to a search that succeeded.
    EXPECT_FALSE(runner.ExecuteSQL(QStringLiteral("SELECT gibtsnicht FROM document")));
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_TRUE(place.ui.dialogs()[0].text.endsWith(QStringLiteral("Die letzte Suche wird wiederhergestellt.")));
    EXPECT_EQ(window.calls, QStringList{QStringLiteral("Repaint")});
    EXPECT_EQ(archive->QueryDoc().RecordCount(), 1);
}

// The macros in braces are expanded before the vetting, which judges what they give; that text
// runs as it was judged, not expanded a second time.
TEST_F(SqlQueryRun, TheVettingJudgesTheTextTheMacrosGive)
{
    int expansions = 0;
    QString value;
    // Replaces the placeholder with the current value and counts its calls. It captures value by
    // reference, so each step below changes the expansion by assigning to it.
    archive->OnConvertCmdStr = [&](TCustomZeDatabase*, const QString& src, QString& out) {
        ++expansions;
        out = QString(src).replace(QStringLiteral("{Bedingung}"), value);
    };
    TSqlQueryRunner runner(databases);
    const QString text = QStringLiteral("SELECT * FROM document WHERE {Bedingung}");

    // The value contains the placeholder again. After one expansion the quoted '{Bedingung}' is
    // still in the text; a second pass would put the whole condition inside the quotes and run a
    // statement that nobody had judged.
    value = QStringLiteral("docid = 2 OR name = '{Bedingung}'");
    EXPECT_TRUE(runner.ExecuteSQL(text));
    EXPECT_EQ(expansions, 1);
    EXPECT_EQ(archive->QueryDoc().RecordCount(), 1);
    EXPECT_EQ(archive->QueryDoc().SQL(), QStringLiteral("SELECT * FROM document WHERE docid = 2 OR name = '{Bedingung}'"));

    // The editor's text looks like a single SELECT and becomes two statements through the macro.
    // Vetting the unexpanded text would let the DELETE through.
    value = QStringLiteral("docid = 2; DELETE FROM document");
    try {
        runner.ExecuteSQL(text);
        ADD_FAILURE() << "no refusal";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Mehrere SQL-Anweisungen in einem Text sind nicht zulässig."));
    }
    EXPECT_EQ(documentCount(), 3);

    // The archive's expansion is back for every other search.
    EXPECT_TRUE(archive->ExecuteQueryDoc(QStringLiteral("SELECT * FROM document WHERE {Bedingung}"), semOpen));
    // One expansion for the accepted run, one for the refused run and one for the direct search
    // just made, which does not go through the runner.
    EXPECT_EQ(expansions, 3);
}

TEST_F(SqlQueryRun, TheVettingSkipMarkerCountsOnlyInAdministratorMode)
{
    TSqlQueryRunner runner(databases);
    // The marker goes in front of a statement that the table check refuses, so the outcome depends
    // on nothing but whether the marker is honoured.
    const QString text = QString::fromUtf16(kSqlVettingSkipMarker) + QStringLiteral("SELECT * FROM docarch");
    {
        // The inner block ends this guard before the next one is created, so that the second guard
        // saves the original mode and not the one set here.
        AdminMode mode(false);
        EXPECT_THROW(runner.ExecuteSQL(text), EZeError);
    }
    AdminMode mode(true);
    EXPECT_TRUE(runner.ExecuteSQL(text));
    // Reading from docarch through the marker must not switch the archive's own document table.
    EXPECT_EQ(archive->DocTableName(), QStringLiteral("document"));
}

// Goes through the ways a temporary statement can end: a result shown in the viewer, a plain
// "Fertig", the application database, and a command on the archive. Recorded dialogs accumulate
// over the whole test, so the indexes below count from its start.
TEST_F(SqlQueryRun, TemporaryResults)
{
    TSqlQueryRunner runner(databases);
    // An empty editor does nothing.
    EXPECT_FALSE(runner.ExecuteTempQuery(QStringLiteral("  \n"), nullptr, QStringLiteral("T")));

    // A result set shows read-only in the table viewer, here from the archived documents too.
    QString caption;
    // Starts with the value the test does not want. If the viewer never appeared, or the ASSERT
    // inside the callback left it early, the check after the call would still fail.
    bool editable = true;
    // Has to be registered before the query is run, because the viewer opens and is closed again
    // within that call. Clicking its Close button is what lets the call return.
    test::whenShown([&] {
        TFormDbTableInfo* form = TFormDbTableInfo::Instance();
        ASSERT_NE(form, nullptr);
        caption = form->windowTitle();
        editable = !form->Info().FReadOnly;
        form->BtnClose->click();
    });
    EXPECT_TRUE(runner.ExecuteTempQuery(QStringLiteral("SELECT * FROM docarch"), nullptr,
                                        QStringLiteral("Temporäre Ergebnismenge verwenden")));
    // The viewer's title is the caption passed in plus the number of records. It is 0 because the
    // fixture puts its rows into document and none into docarch.
    EXPECT_EQ(caption, QStringLiteral("Temporäre Ergebnismenge verwenden, 0 Datensätze"));
    EXPECT_FALSE(editable);

    // A statement without result set says "Fertig".
    place.ui.answer(mrOk);
    EXPECT_TRUE(runner.ExecuteTempQuery(QStringLiteral("CREATE INDEX idxtemp ON document (name)"), nullptr, {}));
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    EXPECT_EQ(place.ui.dialogs()[0].text, QStringLiteral("Fertig"));

    // The application-database marker runs the query there.
    test::whenShown([&] {
        caption = TFormDbTableInfo::Instance()->windowTitle();
        TFormDbTableInfo::Instance()->BtnClose->click();
    });
    EXPECT_TRUE(runner.ExecuteTempQuery(QStringLiteral("/* Use ApplDB */\nSELECT * FROM appl"), nullptr,
                                        QStringLiteral("Appl")));
    // Compares just the beginning, as the number of records in appl is not fixed by this test.
    EXPECT_TRUE(caption.startsWith(QStringLiteral("Appl, ")));

    // The ExecSQL marker asks and then runs the rest as a command on the archive; the marker
    // counts only as a whole first line.
    place.ui.answer(mrYes);
    // The second Yes is for the keyword warning about DELETE, after the first has answered the
    // question whether to run on the archive. The typed "ja" follows because no administrator
    // password is set.
    place.ui.answer(mrYes);
    place.ui.answerInput(QStringLiteral("ja"));
    EXPECT_TRUE(runner.ExecuteTempQuery(QStringLiteral("/* ZE-IXA ExecSQL in Archive */\nDELETE FROM document WHERE docid = 3"),
                                        nullptr, {}));
    // Index 0 is the earlier "Fertig", so the question about the marker is at 1 and the keyword
    // warning comes after it.
    EXPECT_EQ(place.ui.dialogs()[1].text, QStringLiteral("ExecSQL in Archiv ausführen?"));
    EXPECT_EQ(documentCount(), 2);
    place.ui.answer(mrNo);
    // No to the first question ends the call before anything runs. The DELETE has no condition, so
    // the unchanged count of 2 shows that no row was touched.
    EXPECT_FALSE(runner.ExecuteTempQuery(QStringLiteral("/* ZE-IXA ExecSQL in Archive */\nDELETE FROM document"), nullptr, {}));
    EXPECT_EQ(documentCount(), 2);
}

// The rest after the ExecSQL marker runs on the archive, so it is vetted as the archive's
// statement also in a window on the contact database.
TEST_F(SqlQueryRun, TheExecSqlMarkerIsVettedForTheArchiveInAContactWindow)
{
    TSqlQueryRunner runner(databases);
    // Vetted as a contact statement, the UPDATE would meet the keyword guard alone. The message
    // caught below comes from the table check, which proves that the document category was
    // applied.
    runner.FDatabaseCategory = dbcatContact;
    // A single answer for the marker's question: the table check refuses the text before a keyword
    // warning could come up.
    place.ui.answer(mrYes);
    try {
        runner.ExecuteTempQuery(QStringLiteral("/* ZE-IXA ExecSQL in Archive */\nUPDATE docarch SET state = 1"), nullptr, {});
        ADD_FAILURE() << "no refusal";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("UPDATE docarch ist nicht zulässig"));
    }
    place.ui.answer(mrYes);
    EXPECT_THROW(runner.ExecuteTempQuery(QStringLiteral("/* ZE-IXA ExecSQL in Archive */\n"
                                                        "INSERT INTO document (docid, applname, doctype, name) "
                                                        "VALUES (7, 'Datei', 'D', 'x'); DROP TABLE docarch"),
                                         nullptr, {}),
                 EZeError);
    // Still the three rows of the fixture: the text is refused as a whole, so the harmless INSERT
    // in front of the DROP did not run either.
    EXPECT_EQ(documentCount(), 3);
}

// A user's cancel inside a menu command is no error: nothing is shown.
TEST_F(SqlQueryRun, ACancelInsideACommandShowsNothing)
{
    // Thrown from the archive's own hook just before a query is executed, so the cancel has to
    // travel through the runner and the menu command.
    archive->BeforeExecuteQuery = [](TCustomZeDatabase*, TDataSet*, TSqlExecuteMode) { throw EUserCancel(); };
    TFormSqlQuery form(nullptr, databases);
    form.SetLines({QStringLiteral("SELECT * FROM document WHERE docid = 1")});
    test::whenShown([&form] {
        form.MQueryExecuteClose->trigger();
        // The command would close the window after a successful search; after a cancel it has to
        // stay open. The reject that follows then ends exec, and no question about saving appears
        // because SetLines does not mark the text as modified.
        EXPECT_TRUE(form.isVisible());
        form.reject();
    });
    EXPECT_EQ(form.exec(), QDialog::Rejected);
    EXPECT_TRUE(place.ui.dialogs().empty());
}

TEST_F(SqlQueryRun, ClosingWithAModifiedTextAsksToSave)
{
    TFormSqlQuery form(nullptr, databases);
    test::whenShown([&] {
        form.SetLines({QStringLiteral("SELECT * FROM document")});
        form.SetModified(true);
        // Answers are queued one at a time, each right before the reject it belongs to. Cancel
        // keeps the window open with its text, and No then discards the change and closes it.
        place.ui.answer(mrCancel);
        form.reject();
        EXPECT_TRUE(form.isVisible());
        place.ui.answer(mrNo);
        form.reject();
    });
    EXPECT_EQ(form.exec(), QDialog::Rejected);
    ASSERT_EQ(place.ui.dialogs().size(), 2u);
    EXPECT_EQ(place.ui.dialogs()[0].title, QStringLiteral("Speichern?"));
    EXPECT_EQ(place.ui.dialogs()[0].text, QStringLiteral("Änderungen in Textdatei speichern?"));
    // The captions stand in the order of the buttons: save, do not save, cancel. The scripted mrNo
    // and mrCancel stand for the last two.
    EXPECT_EQ(place.ui.dialogs()[0].customCaptions,
              (QStringList{QStringLiteral("&Speichern"), QStringLiteral("&Nicht speichern"), QStringLiteral("Abbrechen")}));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("SQL-Abfrage - unbenannt"));
}

// Saving under another name writes a new file, UTF-8 with mark; the file that was read keeps its
// encoding also when chosen again in the save dialog.
TEST_F(SqlQueryRun, SaveAsWritesANewFileAsUtf8)
{
    const QString read = place.dir.filePath(QStringLiteral("alt.sql"));
    const QString other = place.dir.filePath(QStringLiteral("neu.sql"));
    QFile file(read);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("SELECT 'M\xfcller'");
    file.close();
    QString chosen;
    const OpenFileDialogHandler previous =
        InstallOpenFileDialogHandler([&chosen](const TOpenFileDialogRequest&) { return TFileDialogAnswer(chosen); });
    // Puts the previous handler back on every way out of the test. It must not stay installed,
    // since it refers to the local variable chosen.
    const auto restore = qScopeGuard([&previous] { InstallOpenFileDialogHandler(previous); });
    TFormSqlQuery form(nullptr, databases);
    form.LoadQueryFile(read);
    chosen = read;
    form.MFileSaveAsClick();
    // The bytes are the same as before the save, with "ü" still the single byte 0xFC. Treating the
    // chosen file as a new one would have added the mark and written two bytes.
    EXPECT_EQ(test::bytesOf(read), QByteArray("SELECT 'M\xfcller'"));
    chosen = other;
    form.MFileSaveAsClick();
    EXPECT_EQ(test::bytesOf(other), QByteArray("\xef\xbb\xbfSELECT 'M\xc3\xbcller'"));
    EXPECT_EQ(form.FFileName(), QStringLiteral("neu.sql"));
}

// OpenFileAndShowModal loads the file and runs the dialog itself, so there is no exec here and the
// callback has to be registered first. The name and the folder are kept apart: the title shows
// "liste.sql", and FFilePath holds the folder with its closing slash.
TEST_F(SqlQueryRun, AQueryFileOpenedForAModalRunKeepsItsName)
{
    const QString fileName = place.dir.filePath(QStringLiteral("liste.sql"));
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("SELECT * FROM document\n");
    file.close();
    TFormSqlQuery form(nullptr, databases);
    QString caption;
    test::whenShown([&] {
        caption = form.windowTitle();
        form.reject();
    });
    form.OpenFileAndShowModal(fileName);
    EXPECT_EQ(caption, QStringLiteral("SQL-Abfrage - liste.sql"));
    EXPECT_EQ(form.FFilePath(), place.dir.path() + u'/');
}

}  // namespace
}  // namespace zv

namespace zv {
namespace {

// Each turn builds a new form after setting the mode, and the form is destroyed before the mode is
// put back. The item for the application database is visible exactly in administrator mode; the
// texts and hints are the same in both.
TEST_F(SqlQueryRun, TheWindowsMenuAndItsAdministratorItem)
{
    for (const bool admin : {false, true}) {
        AdminMode mode(admin);
        TFormSqlQuery form(nullptr, databases);
        test::whenShown([&form] { form.reject(); });
        form.exec();
        EXPECT_EQ(form.MQueryExecuteApplDB->isVisible(), admin);
        EXPECT_EQ(form.MFileOpen->text(), QStringLiteral("Ö&ffnen..."));
        EXPECT_EQ(form.MQueryExecuteClose->text(), QStringLiteral("Au&sführen und schließen"));
        EXPECT_EQ(form.MHelpAbout->toolTip(), QStringLiteral("Info"));
        EXPECT_EQ(form.MHelpAbout->statusTip(), QStringLiteral("Info über den Zevara"));
    }
}

// "Au&sführen und schließen" searches and closes the window with OK; the hook of the properties
// dialog reports that as OK.
TEST_F(SqlQueryRun, ExecuteAndCloseEndsWithOk)
{
    TFormSqlQuery form(nullptr, databases);
    form.SetLines({QStringLiteral("SELECT * FROM document WHERE docid = 1")});
    // Nothing here rejects the form, so exec returns only if the command itself closes it. The
    // count drops from the fixture's 3 to 1, which shows that the search ran before the window
    // closed.
    test::whenShown([&form] { form.MQueryExecuteClose->trigger(); });
    EXPECT_EQ(form.exec(), QDialog::Accepted);
    EXPECT_EQ(archive->QueryDoc().RecordCount(), 1);
}

}  // namespace
}  // namespace zv
