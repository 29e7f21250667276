// Unit: fulltext_retrieval (the full-text search: client word tables, SQLite MATCH, SQL Server text).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include "archive/archive_db.h"
#include "archive/fulltext_retrieval.h"
#include "archive/update_fti_thread.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/settings/configuration.h"
#include "tests/archive/archive_support.h"
#include "tests/support/install_point_guard.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

using test::ArchivePlace;
using test::Engine;

// The condition, or "error: " and the message of the refusal.
QString outcome(const std::function<QString()>& search)
{
    // Only EZeError becomes text here. Another exception type leaves the lambda and fails the
    // running test, so a failure of a different kind is not mistaken for a refusal.
    try {
        return search();
    } catch (const EZeError& e) {
        return QStringLiteral("error: ") + e.message();
    }
}

const QString kFirstWordNot =
    QStringLiteral("error: Ungültige Abfrage im Volltextindex.\nDas erste Wort darf kein NOT-Wort sein.");
const QString kNotWithOr =
    QStringLiteral("error: Ungültige Abfrage im Volltextindex.\nBei der OR-Verknüpfung sind keine NOT-Wörter erlaubt.");

// ---------------------------------------------------------------- client word tables

// The program's own word tables, filled by the full-text worker, searched on every engine.
class ClientSearch : public ::testing::TestWithParam<Engine> {
protected:
    // Both auto-increment switches are turned off before the database is created, so that its
    // creation and the worker run under the same setting. The engine is chosen after Open, on the
    // retrieval object that the archive owns.
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        place.config.FtiUseAutoInc = false;
        previousSQLiteAutoInc = SetFtiSQLiteAutoInc(false);
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        fti().SetFtiEngine(ftieClient);
    }
    void TearDown() override
    {
        // The archive goes first, so it lives entirely under the switch set by SetUp. The switch
        // is global, and a value left behind would reach the tests that follow.
        archive.reset();
        SetFtiSQLiteAutoInc(previousSQLiteAutoInc);
    }

    TFullTextRetrieval& fti() { return archive->FullTextRetrieval(); }

    // Indexes the text's words for the document through the worker.
    void index(int docID, const QString& text)
    {
        // The list separates its words by dots and starts with one. SkipEmptyParts drops the empty
        // piece before the first dot, so each remaining piece becomes one queued add item for the
        // document. Nothing is searchable until runWorker has emptied the queue.
        QString words = QStringLiteral(".");
        TFullTextRetrieval::GetKeyWordsFromString(text, words, kwuUpdate);
        for (const QString& word : words.split(u'.', Qt::SkipEmptyParts))
            fti().UpdateFtiList().Add(std::make_unique<TUpdateFtiItem>(docID, true, word, ufmAddWord));
    }
    void runWorker()
    {
        // Waits by pumping this thread's events in slices of at most 10 ms, because a blocking
        // wait would leave events posted to this thread undelivered. After 120,000 ms the loop
        // gives up, so a hanging worker fails the test instead of stopping the whole run.
        fti().ExecuteUpdateThread();
        QElapsedTimer timer;
        timer.start();
        while (fti().UpdateThreadRunning() && timer.elapsed() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // A fatal assertion in a helper leaves just the helper, not the test that called it. The
        // caller therefore checks the queue itself before it searches.
        ASSERT_FALSE(fti().UpdateThreadRunning()) << "the worker did not end";
    }

    // The order of these members matters: the archive is made from the place, so the place must be
    // built before it and destroyed after it.
    ArchivePlace place{GetParam()};
    std::unique_ptr<TArchiveDB> archive = place.archive();
    // SetUp can stop at its first assertion before the switch was read. TearDown still runs then
    // and writes this initial value back.
    bool previousSQLiteAutoInc = true;
};

TEST_P(ClientSearch, OperatorsPrefixesAndRefusals)
{
    // The words overlap so that each operator gives a different result: Rechnung is in 1 and 2,
    // Mai in 1 and 3. Both together give 1, either gives 1, 2 and 3, and Rechnung without Mai
    // gives 2.
    index(1, QStringLiteral("Rechnung Mai"));
    index(2, QStringLiteral("Rechnung Juni Größe"));
    // Notfall stands beside Mai for the search "NOT Mai". A hit on 3 shows that NOT was looked up
    // as a word there; taken as an operator, it would be refused like "!Mai".
    index(3, QStringLiteral("Mahnung Mai Ford Notfall"));
    index(4, QStringLiteral("Finanzamt"));
    // A word that fills its column of 30 characters.
    index(5, QStringLiteral("Donaudampfschifffahrtsgesellschaftskapitaen"));
    runWorker();
    ASSERT_EQ(fti().QueuedItemCount(), 0);

    struct Case {
        const char* text;
        QString expected;
    };
    // The result has four shapes: no condition for a blank text, docid=N for one hit, an IN list
    // for several, and docid=0 for a search without hits. The last two differ from the first, so a
    // caller can tell "nothing asked" from "nothing found". In " OR Juni Mahnung" the blank before
    // OR makes it an operator; Juni is just in 2 and Mahnung just in 3, so the words after it are
    // alternatives.
    const Case cases[] = {
        {"   ", QString()},
        {"Rechnung Mai", QStringLiteral("docid=1")},
        {"rech* AND juni", QStringLiteral("docid=2")},
        {"Rechnung OR Mai", QStringLiteral("docid IN (1,2,3)")},
        {" OR Juni Mahnung", QStringLiteral("docid IN (2,3)")},
        {"Rechnung NOT Mai", QStringLiteral("docid=2")},
        {"Rechnung -Mai", QStringLiteral("docid=2")},
        {"Rechnung ! Mai", QStringLiteral("docid=2")},
        {"FORD", QStringLiteral("docid=3")},
        {"NOT Mai", QStringLiteral("docid=3")},  // no blank before NOT: the word "not" (Notfall)
        {"Größe", QStringLiteral("docid=2")},
        {"\xEF\xAC\x81nanz", QStringLiteral("docid=4")},  // typed with the ligature "fi"
        {"Rech?ung Ma?", QStringLiteral("docid=1")},
        {"Donaudampfschifffahrtsgesellschaftskapitaen", QStringLiteral("docid=5")},
        {"Rechnung \xE2\x80\x91Mai", QStringLiteral("docid=2")},  // non-breaking hyphen negates too
        {"Angebot", QStringLiteral("docid=0")},
        {"!Mai", kFirstWordNot},
        {"Rechnung OR NOT Mai", kNotWithOr},
        {"Rechnung OR -Mai", kNotWithOr},
    };
    for (const Case& c : cases) {
        // The table holds UTF-8 bytes, partly as escapes, so the text must be decoded before it is
        // searched.
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(outcome([&] { return fti().GetDocuments(text, nullptr); }), c.expected) << c.text;
    }

    // A refusal carries its help page.
    try {
        // The table above compares messages alone. The help page belongs to the derived exception
        // type, so the refusal is provoked once more and caught by that type.
        fti().GetDocuments(QStringLiteral("!Mai"), nullptr);
        ADD_FAILURE() << "no refusal";
    } catch (const EFtiSearchError& e) {
        EXPECT_EQ(e.HelpContext(), 4503);
    }

    // Ignored words are reported; the others still search.
    QStringList messages;
    // If "x" took part in the AND link, the missing word would bring the result down to docid=0.
    // The hit on 3 shows that it was left out before the search.
    EXPECT_EQ(fti().GetDocuments(QStringLiteral("x Mahnung"), &messages), QStringLiteral("docid=3"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("\"x\" wurde bei Volltextsuche ignoriert.")});

    // While the trash is shown there is no full-text condition.
    archive->SetDocTableSource(dtsDocTrash);
    // The same word has hits in documents 1 and 2 above, so the empty result comes from the table
    // source alone. This check stands last because the source stays switched.
    EXPECT_TRUE(fti().GetDocuments(QStringLiteral("Rechnung"), nullptr).isEmpty());
}

// Firebird takes at most 1,480 ids in the list; the others have no limit.
TEST_P(ClientSearch, FirebirdCutsALongIdListWithALine)
{
    // The rows are written straight into the word tables, without the worker. The word is stored
    // as "haeufig" and searched as "häufig", so the search must fold the umlaut in the same way as
    // the stored form.
    TFDConnection& c = archive->Connection();
    c.ExecSQL(QStringLiteral("INSERT INTO ftiword (wordid, word) VALUES (1, 'haeufig')"));
    // One transaction turns the 1,481 inserts into a single commit. The count is one above the
    // Firebird limit, the smallest number that must be cut.
    c.StartTransaction();
    for (int docID = 1; docID <= 1481; ++docID)
        c.ExecSQL(QStringLiteral("INSERT INTO ftiwid (wordid, docid) VALUES (1, :d)"), {docID});
    c.Commit();

    QStringList messages;
    const QString where = fti().GetDocuments(QStringLiteral("häufig"), &messages);
    const bool firebird = GetParam() == Engine::Firebird;
    // A list of n ids has n - 1 commas, so 1,480 ids show 1,479 of them.
    EXPECT_EQ(where.count(u',') + 1, firebird ? 1480 : 1481);
    // The ids come in text order, not in number order: 10, 100 and 1000 stand before 2.
    EXPECT_TRUE(where.startsWith(QStringLiteral("docid IN (1,10,100,1000,1001,")));
    EXPECT_EQ(messages, firebird ? QStringList{QStringLiteral("Zu viele Wort-Vokommen, Suchergebnis ist unvollständig")}
                                 : QStringList{});
}

// The lambda supplies the engine's name as the suffix of each test name. GoogleTest requires these
// suffixes to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Engines, ClientSearch, ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// ---------------------------------------------------------------- SQLite full-text tables

class SqliteSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        // No worker is needed for this engine. Plain inserts are enough, because the triggers of
        // the two tables feed the full-text companions.
        fti().SetFtiEngine(ftieSQLite);
        addRow("document", 1, "Rechnung Meier", "Finanzamt Zahlung");
        addRow("document", 2, "Angebot Meier", "");
        addRow("document", 3, "\xEF\xAC\x81nanzplan", "");  // a field typed with the ligature
        // Rechnung and Zahlung are in document 1 and here as well. The ids 11 and 1 to 3 do not
        // overlap, so a result shows which table was searched.
        addRow("docarch", 11, "Rechnung Schulze", "alte Zahlung");
    }

    TFullTextRetrieval& fti() { return archive->FullTextRetrieval(); }
    void addRow(const char* table, int docID, const char* name, const char* content)
    {
        // A table name cannot be a bound parameter, so it is put into the text; the row's values
        // are bound.
        archive->Connection().ExecSQL(
            QStringLiteral("INSERT INTO %1 (docid, applname, name, contenttext) VALUES (:d, 'PDF', :n, :c)")
                .arg(QLatin1String(table)),
            {docID, QString::fromUtf8(name), QString::fromUtf8(content)});
    }

    ArchivePlace place{Engine::SQLite};
    std::unique_ptr<TArchiveDB> archive = place.archive();
};

TEST_F(SqliteSearch, MatchOverTheShownTable)
{
    struct Case {
        const char* text;
        QString expected;
    };
    // With the document table shown, a word that is just in docarch gives docid=0. For the
    // ligature both spellings are searched: with the star the normalised one finds 1 and the typed
    // one finds 3, and the two conditions are joined in parentheses. For the full word the typed
    // form has no hit, and its half is left out instead of appearing as docid=0.
    const Case cases[] = {
        {"meier", QStringLiteral("docid IN (1,2)")},
        {"rechnung meier", QStringLiteral("docid=1")},
        {"\"rechnung meier\"", QStringLiteral("docid=1")},
        {"\"rechnung meier", QStringLiteral("docid=1")},  // the odd quote is dropped
        {"zahlung OR angebot", QStringLiteral("docid IN (1,2)")},
        {"rech*", QStringLiteral("docid=1")},
        {"schulze", QStringLiteral("docid=0")},
        // The ligature typed: the normalised text finds the indexed word, the typed one the field
        // stored as typed.
        {"\xEF\xAC\x81nanzamt", QStringLiteral("docid=1")},
        {"\xEF\xAC\x81nanz*", QStringLiteral("(docid=1 OR docid=3)")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(outcome([&] { return fti().GetDocuments(QString::fromUtf8(c.text), nullptr); }), c.expected)
            << c.text;

    // A syntax error of the full-text module reaches the caller.
    EXPECT_THROW(fti().GetDocuments(QStringLiteral("meier OR"), nullptr), std::exception);
}

// On SQL Server a text that normalising changes is searched in both forms; a developer is
// offered the joined condition once.
TEST_F(SqliteSearch, SqlServerSearchesBothFormsAndAsksTheDeveloperOnce)
{
    // The database stays SQLite. For this engine the call returns a condition text, which the test
    // compares without running it.
    fti().SetFtiEngine(ftieSqlEngine);
    const QString ligature = QString::fromUtf8("\xEF\xAC\x81nanz");
    const QString joined = fti().GetDocuments(ligature, nullptr);
    EXPECT_EQ(joined, QStringLiteral("((%1) OR (%2))")
                          .arg(TFullTextRetrieval::ConvertToSqlServerFullText(QStringLiteral("finanz")),
                               TFullTextRetrieval::ConvertToSqlServerFullText(ligature)));

    // The guard must exist before DevActive changes, since it puts back the value it found when
    // the test ends.
    test::RestoreInstallPoints restore({"DevActive"});
    DevActive = true;
    // An empty answer stands for a cancelled edit, so the condition must come back unchanged.
    place.ui.answerInput(std::nullopt);
    EXPECT_EQ(fti().GetDocuments(ligature, nullptr), joined);
    EXPECT_TRUE(place.ui.dialogs().empty()) << "no token lists for the two quiet builds";
    // Two conditions are built, one for each spelling, yet the input box comes once and holds the
    // joined text. Asking within each build would give two requests with half a condition each.
    ASSERT_EQ(place.ui.inputRequests().size(), 1u);
    EXPECT_EQ(place.ui.inputRequests().front().text, joined);
}

TEST_F(SqliteSearch, TheArchiveViewAddsTheDocumentsWithBothCountOptions)
{
    archive->SetDocTableSource(dtsDocArchive);
    struct Case {
        bool showDocCount;
        bool showDocCountAll;
        QString expected;
    };
    // The word is in document 1 and in document 11. The archive view finds 11 by itself; 1 joins
    // just when both options are on, and then in the same sorted list.
    const Case cases[] = {
        {true, true, QStringLiteral("docid IN (1,11)")},
        {true, false, QStringLiteral("docid=11")},
        {false, true, QStringLiteral("docid=11")},
    };
    for (const Case& c : cases) {
        // The options are changed between searches without reopening the archive, so a search must
        // read them at the time of the call.
        place.config.ShowDocCount = c.showDocCount;
        place.config.ShowDocCountAll = c.showDocCountAll;
        EXPECT_EQ(fti().GetDocuments(QStringLiteral("zahlung"), nullptr), c.expected)
            << c.showDocCount << c.showDocCountAll;
    }
}

// ---------------------------------------------------------------- SQL Server

// The run's configuration for the text translation, restored afterwards.
class SqlServerText : public ::testing::Test {
protected:
    // The translation is a static function and takes its settings from the global configuration.
    // That pointer now refers to a member of this fixture, so TearDown must put the previous one
    // back before the fixture is destroyed.
    void SetUp() override { previous = SetConfiguration(&config); }
    void TearDown() override { SetConfiguration(previous); }
    static QString convert(const char* text)
    {
        return outcome([&] { return TFullTextRetrieval::ConvertToSqlServerFullText(QString::fromUtf8(text)); });
    }

    TConfiguration config;
    TConfiguration* previous = nullptr;
};

TEST_F(SqlServerText, TermsBecomePredicatesWithQuotedLiterals)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // Plain words give one FREETEXT each. An operator, a star or a quoted phrase anywhere moves
    // the whole text to CONTAINS, so in "rech* mai" the plain word changes too. Two layers of
    // quoting apply: a double quote within a term is doubled for the search syntax, an apostrophe
    // for the SQL literal. A column name goes into brackets with its closing bracket doubled.
    const Case cases[] = {
        {"rechnung mai", "FREETEXT(*, 'rechnung') AND FREETEXT(*, 'mai')"},
        {"rechnung & mai", "CONTAINS(*, '\"rechnung\"') AND CONTAINS(*, '\"mai\"')"},
        {"rechnung AND mai", "CONTAINS(*, '\"rechnung\"') AND CONTAINS(*, '\"mai\"')"},
        {"rechnung | mai", "CONTAINS(*, '\"rechnung\" OR \"mai\"')"},
        {"rech* mai", "CONTAINS(*, '\"rech*\"') AND CONTAINS(*, '\"mai\"')"},
        {"\"rechnung meier\" mai", "CONTAINS(*, '\"rechnung meier\"') AND CONTAINS(*, '\"mai\"')"},
        {"rechnung & !mai", "CONTAINS(*, '\"rechnung\" AND NOT \"mai\"')"},
        {"rechnung NEAR mai", "CONTAINS(*, '\"rechnung\" NEAR \"mai\"')"},
        {"DOCUMENT rechnung", "CONTAINS([contenttext], '\"rechnung\"')"},
        {"DOCUMENT rechnung mai", "CONTAINS([contenttext], '\"rechnung\" AND \"mai\"')"},
        {"AND rechnung |", "CONTAINS(*, '\"rechnung\"')"},  // a leading link and a trailing operator dropped
        {"~rechnung", "CONTAINS(*, 'FORMSOF(INFLECTIONAL, rechnung)')"},
        {"~~auto", "CONTAINS(*, 'FORMSOF(THESAURUS, auto)')"},
        {"rechnung ~ ~", "error: Fehlerhafte Eingabe, \"INFL Wort\" erwartet."},
        {"rechnung SYN SYN", "error: Fehlerhafte Eingabe, \"SYN Wort\" erwartet."},
        // Hostile texts stay inside their literals and bracketed names.
        {"rechnung' OR 1=1 --", "CONTAINS(*, '\"rechnung''\" OR \"1=1\"') AND CONTAINS(*, '\"--\"')"},
        {"x'); DROP TABLE document; --", "FREETEXT(*, 'x'');') AND FREETEXT(*, 'DROP') AND FREETEXT(*, 'TABLE') "
                                         "AND FREETEXT(*, 'document;') AND FREETEXT(*, '--')"},
        {"a\"b c", "CONTAINS(*, '\"a\"\"b\"') AND CONTAINS(*, '\"c\"')"},
        {"rechnung COL x];DROP mai",
         "CONTAINS(*, '\"rechnung\"') AND CONTAINS([x]];DROP], '\"mai\"')"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convert(c.text), QString::fromUtf8(c.expected)) << c.text;

    // The same text gave two FREETEXT predicates in the table. With FREETEXT switched off, its
    // words become CONTAINS predicates joined by AND.
    config.FtiSqlAllowFreetext = false;
    EXPECT_EQ(convert("rechnung mai"), QStringLiteral("CONTAINS(*, '\"rechnung\"') AND CONTAINS(*, '\"mai\"')"));
    // The predicate's pattern is a setting: %0:s takes the column and %1:s the finished literal
    // with its apostrophes. The rest of the pattern is carried over as it stands.
    config.FtiSqlEngineContains = QStringLiteral("CONTAINS(%0:s, %1:s, LANGUAGE 1031)");
    EXPECT_EQ(convert("rech*"), QStringLiteral("CONTAINS(*, '\"rech*\"', LANGUAGE 1031)"));
}

// In developer mode the token lists before and after their normalising are shown, and the
// finished condition is offered for editing; a cancelled edit keeps it.
TEST_F(SqlServerText, DeveloperModeShowsTheTokensAndOffersTheCondition)
{
    test::RestoreInstallPoints restore({"DevActive"});
    test::ScriptedSeams ui;
    DevActive = true;
    // The leading OR is dropped, the two words linked by OR share one literal, and the missing
    // link before "x" becomes an AND between two predicates.
    const QString condition = QStringLiteral("CONTAINS(*, '\"rechnung\" OR \"mai\"') AND CONTAINS(*, '\"x\"')");

    // The answers must be queued before the call, which asks for them while it runs: first the OK
    // for the token list, then the text for the input box.
    ui.answer(mrOk);
    ui.answerInput(QStringLiteral("CONTAINS(*, '\"angebot\"')"));
    EXPECT_EQ(convert("OR rechnung | mai x"), QStringLiteral("CONTAINS(*, '\"angebot\"')"));
    ASSERT_EQ(ui.dialogs().size(), 1u);
    // The sign | already reads OR in the upper list, so signs are translated when the text is
    // split. Normalising then removes the leading OR and adds the AND, as the lower list shows.
    EXPECT_EQ(ui.dialogs().front().text, QStringLiteral("OR\nrechnung\nOR\nmai\nx\n-----\nrechnung\nOR\nmai\nAND\nx"));
    ASSERT_EQ(ui.inputRequests().size(), 1u);
    EXPECT_EQ(ui.inputRequests().front().caption, QStringLiteral("Entwickler"));
    EXPECT_EQ(ui.inputRequests().front().prompt, QStringLiteral("WHERE"));
    EXPECT_EQ(ui.inputRequests().front().text, condition);

    // The first run used up both answers, so the second needs its own pair.
    ui.answer(mrOk);
    ui.answerInput(std::nullopt);
    EXPECT_EQ(convert("OR rechnung | mai x"), condition);
}

// A text that begins with a predicate is accepted only as CONTAINS/FREETEXT predicates over
// columns with one literal each, joined by AND, OR or AND NOT, and is written anew.
TEST_F(SqlServerText, OwnPredicatesAreRebuiltOrRefused)
{
    const QString refused = QStringLiteral("error: Fehlerhafte Eingabe, \"CONTAINS(Spalte, 'Text')\" erwartet.");
    struct Case {
        const char* text;
        QString expected;
    };
    // Accepted texts are written in one form: plain column names get brackets, links become upper
    // case, and several predicates are enclosed in parentheses. Without these, an AND added by the
    // caller would bind to the last predicate alone, as AND binds tighter than OR. CONTAINSTABLE
    // shows that a text merely starting with the predicate's name is refused too, not split into
    // search words.
    const Case cases[] = {
        {"CONTAINS(*, '\"rechnung\"')", QStringLiteral("CONTAINS(*, '\"rechnung\"')")},
        {"CONTAINS(name,'a''b')", QStringLiteral("CONTAINS([name], 'a''b')")},
        {"CONTAINS([a]]b], 'x')", QStringLiteral("CONTAINS([a]]b], 'x')")},
        {"FREETEXT((name, notes), 'angebot') or contains(*, 'x') AND NOT CONTAINS(*, 'y')",
         QStringLiteral("(FREETEXT(([name], [notes]), 'angebot') OR CONTAINS(*, 'x') AND NOT CONTAINS(*, 'y'))")},
        {"CONTAINS(*, 'a') OR 1=1", refused},
        {"CONTAINS(*, 'a'); DROP TABLE document", refused},
        {"CONTAINS(*, 'a') --", refused},
        {"CONTAINS(*, 'a' + 'b')", refused},
        {"CONTAINS(*, 'a') AND docid=1", refused},
        {"CONTAINS(*, 'a')) OR (1=1", refused},
        {"CONTAINS(name notes, 'a')", refused},
        {"CONTAINS(*, 'a", refused},
        {"CONTAINS([a, 'x')", refused},
        {"CONTAINS(*, a)", refused},
        {"CONTAINSTABLE(document, *, 'a')", refused},
        {"FREETEXTTABLE(document, *, 'a')", refused},
    };
    for (const Case& c : cases)
        EXPECT_EQ(convert(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace zv
