// Units: archive_db_mssql_fulltext (SQL Server full-text activation), server_statements.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "archive/archive_db.h"
#include "database/dataaccess/db_errors.h"
#include "database/dataaccess/fd_connection.h"
#include "database/query_document.h"
#include "foundation/res_text.h"
#include "foundation/settings/configuration.h"
#include "foundation/ze_error.h"
#include "tests/archive/archive_support.h"
#include "tests/archive/fake_server_statements.h"
#include "tests/support/install_point_guard.h"

namespace zv {
namespace {

using test::ArchivePlace;
using test::Engine;

// The same text is the key of the fake's scalar answer and part of the expected log, so it must
// match the statement sent character by character.
const QString kInstalledQuery = QStringLiteral("SELECT fulltextserviceproperty('IsFulltextInstalled')");
// No document is wanted here, just the column names: the fake logs this statement as a "columns:"
// request. It is sent once for the contenttext check and once more when the index of "document" is
// built.
const QString kDocumentColumns = QStringLiteral("SELECT * FROM document WHERE docid=0");
// The login case below types "chef1" and is accepted while "Chef2" is refused, so the password
// check ignores case.
const QString kAdminPassword = QStringLiteral("Chef1");
const QString kConfirmText =
    QStringLiteral("Möchten Sie die Volltextsuche des SQL-Servers aktivieren?\r\nDer Volltext-Katalog wird auf dem "
                   "SQL-Server eingerichtet. Alle Dokumententexte müssen erneut extrahiert und in der Datenbank "
                   "indexiert werden.");
const QString kExistsWarning = QStringLiteral("\"contenttext\" ist bereits vorhanden. Möchten Sie trotzdem fortfahren?");

// The message of the error `call` raises, of any kind; empty when it raises nothing.
QString failureOf(const std::function<void()>& call)
{
    // Whatever `call` returns is dropped. An exception of neither kind passes through and fails
    // the test in GoogleTest.
    try {
        call();
    } catch (const EZeError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    // An error raised with an empty text would look the same as no error, so comparing with an
    // empty string stands for "nothing raised" only as long as errors carry a message.
    return {};
}

// A new, open archive whose SQL Server statements go to a fake server with the full-text
// component; an administrator password is set and administrator mode is off.
class MsSqlFulltext : public ::testing::TestWithParam<Engine> {
protected:
    // The fake is a member and therefore already in place when this runs, so creating and opening
    // the archive sends its server statements there. A failed ASSERT here makes GoogleTest skip
    // the test body, but TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        place.config.SetAdminPass(kAdminPassword);
        // AdminActive is a global. With a password set and the mode off, a run in an existing
        // archive has to ask for the login, which is what makes an unexpected question show up.
        AdminActive = false;
        server.scalars[kInstalledQuery] = 1;
        // Stands for the lookup of the primary key's name: the first list holds the column names,
        // the second the values. For parTable "docarch" the row is Constraint_Name = "PK_docarch".
        server.firstRow = [](const QVariantMap& params) {
            return TServerRow{{QStringLiteral("Constraint_Name")},
                              {QStringLiteral("PK_") + params.value(QStringLiteral("parTable")).toString()}};
        };
        // The new archive's procedures went to the fake as well.
        server.log.clear();
        // The log records each request with its kind in front ("scalar:", "columns:", "row:",
        // "exec:"), while this list holds only executed statements. Both have to start empty
        // because the tests compare whole logs and counts.
        server.executed.clear();
    }

    void TearDown() override { AdminActive = m_adminActive; }

    int docFieldRows()
    {
        // This reads the archive's own database, not the fake, so it shows whether a run added a
        // field definition.
        return archive->Connection()
            .ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM docfld WHERE fieldname='contenttext'"))
            .toInt();
    }

    // The index statement of a table, from the statements sent.
    QString indexStatement(const QString& table)
    {
        // The space after the table name keeps "document" from matching a longer name that starts
        // the same way. The first match wins, so a test that runs the activation repeatedly must
        // clear the list in between.
        for (const QString& sql : server.executed) {
            if (sql.startsWith(QStringLiteral("CREATE FULLTEXT INDEX ON ") + table + u' '))
                return sql;
        }
        return {};
    }

    // The order of these members matters: the archive is made from the place, and the reference to
    // the server needs the installed fake. Destruction runs the other way, so the fake goes first
    // and the place last.
    ArchivePlace place{GetParam()};
    std::unique_ptr<TArchiveDB> archive = place.archive();
    test::FakeServerInstalled fake;
    test::FakeServer& server = *fake.server;

private:
    // Taken when the fixture is constructed, before SetUp switches the mode off, so TearDown can
    // put back the value the test found.
    bool m_adminActive = AdminActive;
};

using MsSqlFulltextOnSQLite = MsSqlFulltext;
using MsSqlFulltextOnServer = MsSqlFulltext;

// A new database asks nothing, even with an administrator password and an existing
// contenttext: the catalog, then per document table its columns, its key index (database and
// table as parameters) and the index.
TEST_P(MsSqlFulltextOnSQLite, NewDatabaseAsksNothingAndIndexesEachTable)
{
    // A user field of "document" alone is in no other table's index; a column name made outside
    // the program goes into the statement as a name.
    archive->Connection().ExecSQL(QStringLiteral("ALTER TABLE document ADD kunde VARCHAR(40)"));
    // The name holds a closing parenthesis and a comment mark, which would end the column list if
    // written bare. It is expected below as [x) ON y;--], while the plain name kunde stays without
    // brackets.
    archive->Connection().ExecSQL(QStringLiteral("ALTER TABLE document ADD \"x) ON y;--\" VARCHAR(40)"));
    // Counted before the run, because the column already exists here and the activation must not
    // define it a second time.
    const int definitions = docFieldRows();
    ASSERT_TRUE(archive->ActivateMsSqlFulltextIndex(false));
    EXPECT_TRUE(place.ui.dialogs().empty());
    EXPECT_EQ(docFieldRows(), definitions);

    // The placeholders stay in the text as they are; their values are recorded separately in
    // rowParams and checked further down.
    const QString keyQuery = QStringLiteral(
        "SELECT ccu.Constraint_Name FROM sys.indexes i "
        "INNER JOIN INFORMATION_SCHEMA.CONSTRAINT_COLUMN_USAGE ccu ON i.name = ccu.Constraint_Name "
        "WHERE i.is_primary_key = 1 AND ccu.Table_Catalog = :parDatabase AND ccu.Table_Name = :parTable "
        "AND ccu.Column_Name = 'docid'");
    // Three requests come first, then three for each of the three tables, 12 in total. Four of
    // them are executed statements: the catalog and one index per table.
    QStringList expected{QStringLiteral("scalar: ") + kInstalledQuery, QStringLiteral("columns: ") + kDocumentColumns,
                         QStringLiteral("exec: CREATE FULLTEXT CATALOG FtiDocument")};
    for (const char* table : {"document", "docarch", "doctrash"}) {
        const QString name = QLatin1String(table);
        // The index statement is taken from what the server received, so this line proves its
        // place in the order and not its text. If a table had none, the entry would be a bare
        // "exec: " and the comparison would fail.
        expected << QStringLiteral("columns: SELECT * FROM %1 WHERE docid=0").arg(name)
                 << QStringLiteral("row: ") + keyQuery << QStringLiteral("exec: ") + indexStatement(name);
    }
    EXPECT_EQ(server.log, expected);
    // The size is asserted, not just expected, because the next check reads the second entry. The
    // entries follow the table order, so that one belongs to docarch.
    ASSERT_EQ(server.rowParams.size(), 3u);
    EXPECT_EQ(server.rowParams[1], (QVariantMap{{QStringLiteral("parDatabase"), QStringLiteral("Archiv")},
                                                {QStringLiteral("parTable"), QStringLiteral("docarch")}}));

    const QString fullTextColumns =
        QStringLiteral("applname,docno,name,project,category,state,username,template,filename,accessrights,"
                       "ftiwords,blockchain,lastremark,notes");
    // The fixed columns come first, then contenttext, then the user fields in the order they were
    // added.
    EXPECT_EQ(indexStatement(QStringLiteral("document")),
              QStringLiteral("CREATE FULLTEXT INDEX ON document (") + fullTextColumns +
                  QStringLiteral(",contenttext,kunde,[x) ON y;--]) KEY INDEX PK_document ON FtiDocument WITH CHANGE_TRACKING AUTO"));
    // The list ends with contenttext here: kunde was added to "document" alone, and naming it for
    // doctrash would refer to a column that table lacks.
    EXPECT_EQ(indexStatement(QStringLiteral("doctrash")),
              QStringLiteral("CREATE FULLTEXT INDEX ON doctrash (") + fullTextColumns +
                  QStringLiteral(",contenttext) KEY INDEX PK_doctrash ON FtiDocument WITH CHANGE_TRACKING AUTO"));
}

// In an existing archive: the administrator login and password where one is required, the
// confirmation, and the question about the existing column. A declined question changes nothing.
TEST_P(MsSqlFulltextOnSQLite, QuestionsInAnExistingArchive)
{
    // The call returns false for declined and true for done; refused means that it raises and
    // returns nothing.
    enum Outcome { declined, done, refused };
    struct Case {
        const char* label;
        bool adminRequired;
        std::vector<int> answers;  // in the order of the dialogs
        const char* password;      // nullptr: no prompt
        Outcome outcome;
        // One request is the component check alone, two add the look for an existing contenttext,
        // and 12 is a complete run.
        int requests;  // to the server
    };
    // The rows also fix the order of the steps. A declined login has already cost one request, so
    // the component check precedes it; declining the confirmation costs no more, so the columns
    // are read only after a Yes.
    const Case cases[] = {
        {"administrator mode on", false, {mrYes, mrYes}, nullptr, done, 12},
        {"administrator logs in", true, {mrYes, mrYes, mrYes}, "chef1", done, 12},
        {"no administrator login", true, {mrNo}, nullptr, declined, 1},
        {"wrong password", true, {mrYes}, "Chef2", refused, 1},
        {"confirmation declined", false, {mrNo}, nullptr, declined, 1},
        {"existing column declined", false, {mrYes, mrNo}, nullptr, declined, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh script for each case, so the dialog and prompt counts below start at zero and no
        // answer is left over from the case before.
        test::ScriptedSeams ui;
        // Set anew each time, so that no case depends on the mode the previous one ended with.
        AdminActive = !c.adminRequired;
        server.log.clear();
        server.executed.clear();
        for (int answer : c.answers)
            ui.answer(answer);
        if (c.password)
            ui.answerPassword(QLatin1String(c.password));
        if (c.outcome == refused) {
            EXPECT_EQ(failureOf([&] { archive->ActivateMsSqlFulltextIndex(true); }),
                      QStringLiteral("Zugriff auf die Administrator-Ebene verweigert!"));
        } else {
            EXPECT_EQ(archive->ActivateMsSqlFulltextIndex(true), c.outcome == done);
        }
        // Equal sizes mean that each scripted answer was used and no further dialog appeared.
        EXPECT_EQ(ui.dialogs().size(), c.answers.size());
        EXPECT_EQ(ui.passwordPrompts().size(), c.password ? 1u : 0u);
        // A declined or refused run must not have executed a single statement, not even the one
        // for the catalog.
        EXPECT_EQ(server.executed.size(), c.outcome == done ? 4 : 0);
        EXPECT_EQ(server.log.size(), c.requests);
    }
}

// The confirmation under the German texts is a task dialog with help and web links; a link
// without an address is left out with its line. The column question is a warning.
TEST_P(MsSqlFulltextOnSQLite, GermanConfirmationAndExistingColumnQuestion)
{
    const QString help = QStringLiteral("Lokale Hilfe zur <a href=\"helpcontext:4506\">Einrichtung</a> und "
                                        "<a href=\"helpcontext:4507\">Suche</a>");
    const QString whitePaper =
        QStringLiteral("White Paper <a href=\"https://example.org/wp\">Manuelle Aktivierung</a>");
    const QString blog = QStringLiteral("Blog <a href=\"https://example.org/blog\">SQL-Volltext nutzen</a>");
    struct Case {
        const char* whitePaperUrl;
        const char* blogUrl;
        QString expanded;
    };
    // The lines are joined by "\r\n" only between those present, so a missing link leaves neither
    // an empty line nor a break at the end.
    const Case cases[] = {
        {"", "", help},
        {"https://example.org/wp", "https://example.org/blog", help + QStringLiteral("\r\n") + whitePaper +
                                                                     QStringLiteral("\r\n") + blog},
        {"", "https://example.org/blog", help + QStringLiteral("\r\n") + blog},
    };
    // With the mode already on there is no login question, so the confirmation is the first dialog
    // and the column question the second.
    AdminActive = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blogUrl);
        test::ScriptedSeams ui;
        place.config.MakerWhitePaperUrl = QLatin1String(c.whitePaperUrl);
        place.config.MakerBlogUrl = QLatin1String(c.blogUrl);
        // Yes is needed to reach the column question, and No there ends the run without a change,
        // so the next case can use the same archive.
        ui.answer(mrYes);
        ui.answer(mrNo);
        EXPECT_FALSE(archive->ActivateMsSqlFulltextIndex(true));
        ASSERT_EQ(ui.dialogs().size(), 2u);
        const TaskDialogRequest& confirm = ui.dialogs()[0];
        EXPECT_EQ(confirm.title, QStringLiteral("SQL Server Volltextindex"));
        EXPECT_EQ(confirm.text, kConfirmText);
        EXPECT_EQ(confirm.expandedText, c.expanded);
        EXPECT_EQ(confirm.expandButtonCaption, QStringLiteral("Online-Hilfe"));
        EXPECT_EQ(confirm.type, TMsgDlgType::mtConfirmation);
        EXPECT_EQ(confirm.buttons, (TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp}));
        // No is the default for both questions, so the activation needs a deliberate Yes.
        EXPECT_EQ(confirm.defaultButton, TMsgDlgBtn::mbNo);
        EXPECT_EQ(confirm.helpContext, 4506);
        const TaskDialogRequest& exists = ui.dialogs()[1];
        EXPECT_EQ(exists.text, kExistsWarning);
        EXPECT_EQ(exists.type, TMsgDlgType::mtWarning);
        EXPECT_EQ(exists.buttons, (TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp}));
        EXPECT_EQ(exists.defaultButton, TMsgDlgBtn::mbNo);
        EXPECT_EQ(exists.helpContext, 4506);
    }
}

// Under another language the confirmation is the short question.
TEST_P(MsSqlFulltextOnSQLite, OtherLanguageAsksTheShortQuestion)
{
    // The guard must exist before SetLanguageTexts replaces the global texts; otherwise the tests
    // that follow would run under the other language.
    test::RestoreInstallPoints restore({"LanguageTexts"});
    // Only the language code is supplied. The question therefore still appears in its German
    // wording, and what changes is which of the two dialogs is chosen.
    SetLanguageTexts({{QStringLiteral("rsLanguageCode2"), QStringLiteral("EN")}});
    AdminActive = true;
    place.ui.answer(mrNo);
    EXPECT_FALSE(archive->ActivateMsSqlFulltextIndex(true));
    ASSERT_EQ(place.ui.dialogs().size(), 1u);
    const TaskDialogRequest& question = place.ui.dialogs()[0];
    EXPECT_EQ(question.text, QStringLiteral("SQL Server Volltextindex aktivieren?"));
    EXPECT_TRUE(question.title.isEmpty());
    EXPECT_TRUE(question.expandedText.isEmpty());
    EXPECT_EQ(question.type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(question.buttons, (TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp}));
    EXPECT_EQ(question.defaultButton, TMsgDlgBtn::mbNo);
    EXPECT_EQ(question.helpContext, 4506);
}

// Failures raise their texts; what was done before stays. A key-index name that is no plain
// name is bracketed.
TEST_P(MsSqlFulltextOnSQLite, FailuresRaiseTheirTexts)
{
    // The message quotes just the beginning of the key lookup, followed by the name of the missing
    // column.
    const QString notFound = QStringLiteral("SELECT ccu.Constraint_Name ...\r\nDas Datenbankfeld \"Constraint_Name\" "
                                            "wurde nicht gefunden.");
    const QString empty = QStringLiteral("\"Constraint_Name\" ist leer");
    struct Case {
        const char* label;
        QVariant installed;
        std::optional<TServerRow> keyRow;  // none: the fixture's
        const char* failingPrefix;
        QString error;
        // Only accepted statements count. With docarch's index refused the catalog and the index
        // of "document" remain, which makes 2; with the catalog refused nothing does.
        int executed;
    };
    // "CONSTRAINT_NAME" in the empty-name case leads to "ist leer" and not to "nicht gefunden", so
    // the column is found regardless of case. A result without values is reported like an empty
    // name. Both arise after the catalog was created, hence 1.
    const Case cases[] = {
        {"component missing", 0, {}, "", QStringLiteral("SQL Server Fulltext Component ist nicht installiert."), 0},
        {"component unknown", QVariant(), {}, "", QStringLiteral("SQL Server Fulltext Component ist nicht installiert."),
         0},
        {"no name column", 1, TServerRow{{QStringLiteral("name")}, {QStringLiteral("PK_x")}}, "", notFound, 1},
        {"empty name", 1, TServerRow{{QStringLiteral("CONSTRAINT_NAME")}, {QString()}}, "", empty, 1},
        {"no row", 1, TServerRow{{QStringLiteral("Constraint_Name")}, {}}, "", empty, 1},
        {"catalog refused", 1, {}, "CREATE FULLTEXT CATALOG", QStringLiteral("Server: refused"), 0},
        {"index refused", 1, {}, "CREATE FULLTEXT INDEX ON docarch", QStringLiteral("Server: refused"), 2},
        {"odd index name", 1, TServerRow{{QStringLiteral("Constraint_Name")}, {QStringLiteral("PK doc]x")}}, "", {}, 4},
    };
    AdminActive = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        server.log.clear();
        server.executed.clear();
        server.scalars[kInstalledQuery] = c.installed;
        server.failingPrefix = QLatin1String(c.failingPrefix);
        // Kept so that a case with its own key row does not pass it on to the next; it is put back
        // at the end of the loop body.
        auto keyRow = server.firstRow;
        if (c.keyRow)
            server.firstRow = [row = *c.keyRow](const QVariantMap&) { return row; };
        // Asked in an existing archive with an administrator password, the component is checked
        // before any question.
        const bool inExistingArchive = c.installed.toInt() != 1;
        EXPECT_EQ(failureOf([&] { archive->ActivateMsSqlFulltextIndex(inExistingArchive); }), c.error);
        EXPECT_EQ(server.executed.size(), c.executed);
        server.firstRow = keyRow;
    }
    // This relies on the odd name being the last case, since the list still holds its statements.
    // "PK doc]x" becomes [PK doc]]x]: the closing bracket inside the name is doubled so that it
    // does not end the name.
    EXPECT_TRUE(indexStatement(QStringLiteral("document")).contains(QStringLiteral(" KEY INDEX [PK doc]]x] ON FtiDocument ")));

    // The database name is taken before the server is asked anything.
    server.log.clear();
    // This leaves the connection without a database name, so it has to be the last step of the
    // test.
    archive->Connection().Params().SetValue(QStringLiteral("Database"), QString());
    EXPECT_EQ(failureOf([&] { archive->ActivateMsSqlFulltextIndex(true); }),
              QStringLiteral("Datenbank konnte nicht ermittelt werden."));
    // Not even the component check was sent, although this run is in an existing archive where a
    // login would be due.
    EXPECT_TRUE(server.log.isEmpty());
    EXPECT_TRUE(place.ui.dialogs().empty());
}

// Both suite names are aliases of one fixture class. The separate names let each group of tests
// run on its own engines.
INSTANTIATE_TEST_SUITE_P(SQLite, MsSqlFulltextOnSQLite, ::testing::Values(Engine::SQLite),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// An archive without contenttext gets it in every document-shaped table with its field
// definition, and the document query knows it; the database name comes without folder and
// extension.
TEST_P(MsSqlFulltextOnServer, AddsContentTextBeforeTheIndexes)
{
    AdminActive = true;
    // One answer is enough: without an existing contenttext the column question does not come up.
    place.ui.answer(mrYes);
    ASSERT_TRUE(archive->ActivateMsSqlFulltextIndex(true));
    EXPECT_EQ(place.ui.dialogs().size(), 1u);
    TFDConnection& c = archive->Connection();
    // fldtempl gets the column too, although no full-text index is built for it. The names are
    // compared without case because Firebird reports unquoted names in capitals.
    for (const char* table : {"document", "fldtempl", "docarch", "doctrash"})
        EXPECT_TRUE(c.GetFieldNames(QLatin1String(table)).contains(QStringLiteral("contenttext"), Qt::CaseInsensitive))
            << table;
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT secvisible FROM docfld WHERE fieldname='contenttext'")).toString(),
              QStringLiteral("(Nobody)"));
    // The caption is stored as a reference to a text resource, not as the finished wording.
    EXPECT_EQ(c.ExecSQLScalar(QStringLiteral("SELECT caption FROM docfld WHERE fieldname='contenttext'")).toString(),
              QStringLiteral("{resstr:rsdfcContentText}"));
    // The archive was opened before the column existed, so the activation itself must have brought
    // the document query up to date.
    EXPECT_TRUE(archive->QueryDoc().ContentTextExists());
    EXPECT_TRUE(archive->QueryDoc().AllFieldNames().toLower().endsWith(QStringLiteral(",contenttext")));
    EXPECT_TRUE(indexStatement(QStringLiteral("docarch")).contains(QStringLiteral(",contenttext) KEY INDEX"),
                                                                   Qt::CaseInsensitive));
    ASSERT_FALSE(server.rowParams.empty());
    // MariaDB names the database; Firebird gives its file.
    const QString database = c.Params().Value(QStringLiteral("Database"));
    const QString passed = server.rowParams[0].value(QStringLiteral("parDatabase")).toString();
    // Needed for MariaDB in particular, where two empty names would compare as equal in the next
    // check.
    EXPECT_FALSE(passed.isEmpty());
    // For Firebird, a file ending in "/x1.fdb" must have been passed as "x1": a folder or an
    // extension left in the name would break the match.
    EXPECT_TRUE(GetParam() == Engine::MariaDB ? database == passed
                                              : database.endsWith(u'/' + passed + QStringLiteral(".fdb")))
        << database.toStdString() << " / " << passed.toStdString();
}

// These engines keep the real tables, while the SQL Server statements still go to the fake.
INSTANTIATE_TEST_SUITE_P(Servers, MsSqlFulltextOnServer, ::testing::Values(Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// On the engines at hand the function refuses before any question.
class MsSqlFulltextRefused : public ::testing::TestWithParam<Engine> {};

// No fake server is installed here, so the archive is seen as what it really is and the engine
// check applies.
TEST_P(MsSqlFulltextRefused, BeforeAnyQuestion)
{
    ArchivePlace place{GetParam()};
    ASSERT_TRUE(place.ready());
    auto archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Open();
    place.config.SetAdminPass(kAdminPassword);
    const QStringList columns = archive->Connection().GetFieldNames(QStringLiteral("document"));
    const bool adminActive = AdminActive;
    // Restored by hand below, as this fixture has no TearDown. Only EXPECT checks stand in
    // between, so a failing one does not skip the restoring.
    AdminActive = false;
    for (bool inExistingArchive : {true, false})
        EXPECT_EQ(failureOf([&] { archive->ActivateMsSqlFulltextIndex(inExistingArchive); }),
                  QStringLiteral("Diese Funktion erfordert Microsoft SQL Server"));
    AdminActive = adminActive;
    EXPECT_TRUE(place.ui.dialogs().empty());
    // The refusal must come before contenttext is added, so the columns are the same as before
    // both calls.
    EXPECT_EQ(archive->Connection().GetFieldNames(QStringLiteral("document")), columns);
}

INSTANTIATE_TEST_SUITE_P(Engines, MsSqlFulltextRefused, ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

}  // namespace
}  // namespace zv
