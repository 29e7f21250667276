// Unit: document_search (from the search panel to the grid) and its wiring in the main window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>

#include "archive/fulltext_retrieval.h"
#include "forms/checked_date_edit.h"
#include "forms/layout_controls.h"
#include "forms/layout_panel.h"
#include "forms/ze_action.h"
#include "foundation/ze_error.h"
#include "mainwindow/grid/grid_table_view.h"
#include "mainwindow/grid/main_grid.h"
#include "mainwindow/search/document_search.h"
#include "tests/mainwindow/search_window_support.h"

namespace zv {
namespace {

using test::Engine;
using test::SearchFieldsSection;

// Both values carry a quote, a backslash before a second quote, a comment mark and a semicolon.
// Doubling quotes is not enough on an engine that reads a backslash as an escape, as MariaDB does
// by default, so the two engines need different care. HostileValuesStayValues expects document 4
// to be found by either value.
const QString kHostileName = QStringLiteral("O'Brien\\' -- ; x");
const QString kHostileUser = QStringLiteral("o'neil\\'; --");

// ---------------------------------------------------------------- small rules

TEST(DocumentSearchRules, RecentTextsAndCommandEnabling)
{
    // The newest text goes to the front and the last one drops out when the list is full: "d" into
    // a, b, c with a limit of 3 gives d, a, b. Matching ignores case and keeps the stored
    // spelling, so "C" moves the existing "c" forward. A blank text changes nothing, and a limit
    // of 0 still keeps the new text.
    const struct {
        QStringList list;
        const char* text;
        int count;
        QStringList expected;
    } texts[] = {
        {{"a", "b"}, "c", 3, {"c", "a", "b"}},
        {{"a", "b", "c"}, "d", 3, {"d", "a", "b"}},
        {{"a", "b", "c"}, "C", 3, {"c", "a", "b"}},
        {{"a", "b"}, "a", 3, {"a", "b"}},
        {{"a", "b"}, "  ", 3, {"a", "b"}},
        {{}, "a", 0, {"a"}},
    };
    for (const auto& c : texts) {
        // A copy is needed because RememberRecentText changes the list in place and the table is
        // const.
        QStringList list = c.list;
        RememberRecentText(list, QString::fromLatin1(c.text), c.count);
        EXPECT_EQ(list, c.expected) << c.text;
    }

    // The two flags are the expected results for the last argument of SearchCommandEnabled being
    // false and true. That argument restricts the command to documents and contacts, so to-dos are
    // the one source whose two results differ.
    const struct {
        TZeMainDatasource source;
        bool execute;      // archive, scheduler and contacts all connected
        bool docContact;
    } sources[] = {{zedsDoc, true, true},   {zedsArch, true, true},  {zedsTrash, true, true},
                   {zedsTodo, true, false}, {zedsCont, true, true},  {zedsNone, false, false}};
    for (const auto& c : sources) {
        // The three connection flags are passed either all true or all false here, so this table
        // does not show which source depends on which flag.
        EXPECT_EQ(SearchCommandEnabled(c.source, true, true, true, false), c.execute) << int(c.source);
        EXPECT_EQ(SearchCommandEnabled(c.source, true, true, true, true), c.docContact) << int(c.source);
        EXPECT_FALSE(SearchCommandEnabled(c.source, false, false, false, false)) << int(c.source);
    }
}

// ---------------------------------------------------------------- the command on a double

class RecordingSearchWindow : public IDocumentSearchWindow {
public:
    // The busy flag is really stored, not just recorded, because the steps under test read it back
    // to turn away a second press.
    bool ActSearchIsExecuting() const override { return busy; }
    void SetActSearchIsExecuting(bool executing) override { busy = executing; }
    TZeMainDatasource SearchDatasource() const override { return source; }
    bool SearchAddKeyHeld() const override { return shift; }
    void StopSearchTimer() override { calls << QStringLiteral("timer"); }
    void RememberFulltextSearchText() override { calls << QStringLiteral("fti"); }
    // Both builders return the same preset text; the source decides which search receives it,
    // which shows in the "doc" or "contact" entry of the log.
    QString BuildDocumentSearchWhere() override { return where; }
    QString BuildContactSearchWhere() override { return where; }
    void ExecuteDocumentSearch(const QString& sqlWhere, const QString& info, bool add, bool store,
                               const TStoredSearch* jump) override
    {
        // Flags are logged as 1 or 0, so "doc WHERE a=1|Suchergebnis|1|1|0" reads as added,
        // stored, no jump. The entry is written before the nested press below. That press must
        // return at once because busy is set; otherwise it would log a second "timer" and call
        // back into this method without end.
        calls << QStringLiteral("doc %1|%2|%3|%4|%5").arg(sqlWhere, info).arg(add).arg(store).arg(jump != nullptr);
        // A second press while the search runs.
        ActSearchExecuteSteps(*this, false);
        // Thrown after logging, so a failing case still shows how far the steps came, and the
        // caller can check that busy is cleared on the way out.
        if (fail)
            throw EZeError(QStringLiteral("kaputt"));
    }
    void ExecuteContactSearch(const QString& w, const QString& info, bool add) override
    {
        calls << QStringLiteral("contact %1|%2|%3").arg(w, info).arg(add);
    }
    void SearchScheduler() override { calls << QStringLiteral("scheduler"); }
    // Archive and grid are null unless a test sets them. The command test gets by without them
    // because ExecuteDocumentSearch is replaced here; OnlySearchesThatRanAreStored lends the real
    // ones to run the actual search steps.
    TArchiveDB* SearchArchive() override { return archive; }
    TMainGrid* SearchGrid() override { return grid; }
    void SetSearchInfoDoc(const QString&) override {}
    void GridTableViewSelectionChanged() override {}
    void NewGridRecordSelected() override {}
    // Reached through ExecuteDocumentSearchSteps; the presence of this entry is how a test tells
    // that a search was stored.
    void StoreSearch(const QString&) override { calls << QStringLiteral("store"); }
    void ClearPreviewCurrID() override {}

    TZeMainDatasource source = zedsDoc;
    bool shift = false;
    bool fail = false;
    bool busy = false;
    QString where;
    QStringList calls;
    // Borrowed pointers: the double never deletes them, so their owner must outlive it.
    TArchiveDB* archive = nullptr;
    TMainGrid* grid = nullptr;
};

TEST(SearchCommandSteps, PerSourceShiftBusyAndFailure)
{
    // The expected calls show the rules. An empty condition is titled "Suche alle", any other
    // "Suchergebnis". Shift adds to the shown result, but not when the call comes from the reset.
    // The full-text entry is remembered for document sources alone, and the timer is stopped even
    // when there is no source to search.
    const struct {
        const char* name;
        TZeMainDatasource source;
        const char* where;
        bool shift;
        bool fromReset;
        bool fail;
        const char* calls;
    } cases[] = {
        {"empty panel", zedsDoc, "", false, false, false, "timer,fti,doc |Suche alle|0|1|0"},
        {"Shift adds", zedsArch, "WHERE a=1", true, false, false, "timer,fti,doc WHERE a=1|Suchergebnis|1|1|0"},
        {"not from the reset", zedsTrash, "WHERE a=1", true, true, false,
         "timer,fti,doc WHERE a=1|Suchergebnis|0|1|0"},
        {"to-dos", zedsTodo, "", true, false, false, "timer,scheduler"},
        {"contacts", zedsCont, "WHERE b=2", true, false, false, "timer,contact WHERE b=2|Suchergebnis|1"},
        {"no source", zedsNone, "", false, false, false, "timer"},
        {"failing search", zedsDoc, "", false, false, true, "timer,fti,doc |Suche alle|0|1|0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is global, so it is put back by a scope guard, which also runs when an ASSERT
        // below leaves the test early.
        const QStringList startLog = StartLogList;
        const auto restore = qScopeGuard([&] { StartLogList = startLog; });
        StartLogList.clear();
        // Set again for each case, since the first run clears it and the timing lines are written
        // while it is set.
        FirstActSearchExecute = true;
        RecordingSearchWindow window;
        window.source = c.source;
        window.where = QString::fromLatin1(c.where);
        window.shift = c.shift;
        window.fail = c.fail;
        if (c.fail)
            EXPECT_THROW(ActSearchExecuteSteps(window, c.fromReset), EZeError);
        else
            ActSearchExecuteSteps(window, c.fromReset);
        EXPECT_EQ(window.calls.join(u','), QString::fromUtf8(c.calls));
        // Must hold after the failing case too: a flag left set would make every later press
        // return without searching.
        EXPECT_FALSE(window.busy);
        EXPECT_FALSE(FirstActSearchExecute);
        // A failing search leaves just the opening line, because the exception skips the closing
        // one. This is an ASSERT because the checks below index into the list.
        ASSERT_EQ(StartLogList.size(), c.fail ? 1 : 2);
        EXPECT_TRUE(StartLogList.at(0).endsWith(QStringLiteral(" TFormZeMain.ActSearchExecuteExecute...")));
        if (!c.fail) {
            EXPECT_TRUE(StartLogList.at(1).endsWith(QStringLiteral(" ...TFormZeMain.ActSearchExecuteExecute")));
            // Later searches write no timing lines.
            ActSearchExecuteSteps(window, c.fromReset);
            EXPECT_EQ(StartLogList.size(), 2);
        }
    }
}

// ---------------------------------------------------------------- the panel's condition

const QList<std::pair<const char*, const char*>> kSearchLines = {
    {"1_1", "TLabel,1,8,8,80,17,,Doc,name"},
    {"10_1", "TEdit,10,96,8,150,21,,Doc,name"},
    {"90_1", "TDateTimePicker,90,96,32,100,21,,Doc,receiptdate"},
    {"90_2", "TDateTimePicker,90,200,32,100,21,,Doc,receiptdate"},
    {"70_1", "TCheckBox,70,96,56,150,21,,Doc,username"},
    {"70_2", "TCheckBox,70,96,80,150,21,,Doc,favorite"},
    {"10_2", "TEdit,10,96,104,150,21,,Doc,favorite"},
    {"10_3", "TEdit,10,96,128,150,21,,Doc,contenttext"},
    {"10_4", "TEdit,10,96,152,150,21,,Doc,filepagecount"},
    {"70_3", "TCheckBox,70,96,176,150,21,,Doc,contenttext"},
    {"90_3", "TDateTimePicker,90,96,200,100,21,,Doc,contenttext"},
};

// Shows a window whose search panel is built from kSearchLines. There the key's first number
// repeats the control kind, and the last two entries name the table and field. Several controls
// share a field on purpose: 90_1 and 90_2 form a date range, and 70_2 and 10_2 put a check box and
// a text on the same yes/no field.
class SearchWhereWindow : public test::SearchWindowTest {
protected:
    explicit SearchWhereWindow(Engine engine) : SearchWindowTest(engine) {}
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
        // window without checking it.
        ASSERT_TRUE(setUpWindow());
        window->LoadLayout(writeLayout({SearchFieldsSection(kSearchLines)}));
        sources.archive = archive.get();
        sources.fullTextEdit = window->EditFTI;
        sources.userName = QStringLiteral("maria");
        // Capturing this is sound because sources is a member of the same fixture and ends with
        // it. Messages are collected here so that a case can compare them with its expected text.
        sources.showMessages = [this](QWidget* edit, const QString& text) {
            EXPECT_EQ(edit, window->EditFTI);
            shownMessages << text;
        };
    }
public:
    // Every control empty, unticked and unchecked.
    void clearPanel()
    {
        window->LayoutPanelSearchFields->ClearEdits(false);
        window->EditFTI->clear();
    }
    // The cast gives null for a control of another class, and callers use the result unchecked, so
    // pass a "90_" suffix here and a "70_" suffix to box().
    TDateTimePicker* picker(const char* suffix) { return qobject_cast<TDateTimePicker*>(control(suffix)); }
    QCheckBox* box(const char* suffix) { return qobject_cast<QCheckBox*>(control(suffix)); }
    // The rows the condition finds.
    QList<int> found(const QString& where)
    {
        // The fixed order makes the row lists comparable. An empty condition leaves just the ORDER
        // BY and finds all rows. The search replaces what the grid shows, so each call also sets
        // the starting rows of the next one.
        archive->SearchDocuments(where + (where.isEmpty() ? QString() : QStringLiteral(" ")) + "ORDER BY docid");
        return shownDocIDs();
    }

    TSearchWhereSources sources;
    QStringList shownMessages;
};

class SearchWhereSQLite : public SearchWhereWindow {
protected:
    SearchWhereSQLite() : SearchWhereWindow(Engine::SQLite) {}
};

class SearchWhereEngines : public SearchWhereWindow, public ::testing::WithParamInterface<Engine> {
protected:
    // GoogleTest sets the parameter before it constructs the fixture, so GetParam() may be used
    // this early.
    SearchWhereEngines() : SearchWhereWindow(GetParam()) {}
};

TEST_F(SearchWhereSQLite, ConditionsOfThePanel)
{    // The program's own word index: "koffer" is in document 2.
    // With this engine the word tables filled below answer the search, so the full-text cases can
    // expect a plain "docid=2" condition.
    archive->FullTextRetrieval().SetFtiEngine(ftieClient);
    archive->Connection().ExecSQL(QStringLiteral("INSERT INTO ftiword (wordid, word) VALUES (1, 'koffer')"));
    // The word is tied to the document through wordid 1, which must match the row inserted above.
    archive->Connection().ExecSQL(QStringLiteral("INSERT INTO ftiwid (wordid, docid) VALUES (1, 2)"));
    window->EditFTI->setVisible(true);

    const struct {
        const char* name;
        // The lambdas reach the fixture through a base class reference. C++ does not allow
        // protected access that way from a derived test class, which is why the helpers they call
        // are public.
        std::function<void(SearchWhereWindow&)> fill;
        const char* where;
        QList<int> rows;
        const char* message;  // shown below the full-text field
        // Defaults to false, so just the case that expects an error dialog has to name it.
        bool error = false;   // an error message shown
    } cases[] = {
        {"nothing filled", [](SearchWhereWindow&) {}, "", {1, 2, 3, 4}, ""},
        {"date range, both days included",
         [](SearchWhereWindow& t) {
             // The upper bound is the day after the second date, exclusive: 31 March becomes "<
             // 2023-04-01". A document received during 31 March is therefore still found, which
             // "<= 2023-03-31" would miss if the field holds a time of day.
             t.picker("90_1")->SetDate(QDate(2023, 3, 1));
             t.picker("90_1")->SetChecked(true);
             t.picker("90_2")->SetDate(QDate(2023, 3, 31));
             t.picker("90_2")->SetChecked(true);
         },
         "WHERE receiptdate >= {d 2023-03-01} AND receiptdate < {d 2023-04-01}", {1, 2}, ""},
        {"second date unchecked",
         [](SearchWhereWindow& t) {
             t.picker("90_1")->SetDate(QDate(2023, 3, 1));
             t.picker("90_1")->SetChecked(true);
             // The date is set but the picker stays unchecked, so it must add no upper bound;
             // document 3 then joins the result.
             t.picker("90_2")->SetDate(QDate(2023, 3, 31));
         },
         "WHERE receiptdate >= {d 2023-03-01}", {1, 2, 3}, ""},
        {"username ticked", [](SearchWhereWindow& t) { t.box("70_1")->setChecked(true); },
         "WHERE username = 'maria'", {1, 3}, ""},
        {"flag ticked", [](SearchWhereWindow& t) { t.box("70_2")->setChecked(true); }, "WHERE favorite = 'T'", {1},
         ""},
        {"\"F\" on a yes/no field", [](SearchWhereWindow& t) { SetControlText(t.control("10_2"), "F"); }, "",
         {1, 2, 3, 4}, ""},
        {"a field the query lacks",
         [](SearchWhereWindow& t) {
             // The document query has no contenttext, so the text, the check box and the date are
             // all dropped silently: no condition, no message and no error dialog.
             SetControlText(t.control("10_3"), "Brief");
             t.box("70_3")->setChecked(true);
             t.picker("90_3")->SetDate(QDate(2023, 3, 1));
             t.picker("90_3")->SetChecked(true);
         },
         "", {1, 2, 3, 4}, ""},
        {"a number field with no number",
         [](SearchWhereWindow& t) { SetControlText(t.control("10_4"), "viele"); }, "", {1, 2, 3, 4}, "", true},
        {"full text typed with a ligature", [](SearchWhereWindow& t) { t.window->EditFTI->setText("ko\uFB00er"); },
         "WHERE docid=2", {2}, ""},
        {"full-text words all ignored", [](SearchWhereWindow& t) { t.window->EditFTI->setText("x"); }, "",
         {1, 2, 3, 4}, "\"x\" wurde bei Volltextsuche ignoriert."},
        {"full text and a text",
         [](SearchWhereWindow& t) {
             // Conditions are joined with AND, the full-text part first; the text itself matches
             // as a prefix, "Brief" becoming LIKE 'Brief%'.
             t.window->EditFTI->setText("koffer");
             SetControlText(t.control("10_1"), "Brief");
         },
         "WHERE docid=2 AND name LIKE 'Brief%'", {2}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one window, so leftovers of the previous case would otherwise end up in
        // this condition.
        clearPanel();
        shownMessages.clear();
        // The dialog list keeps growing over the test, so the checks compare against its size
        // before the case.
        const size_t dialogs = archivePlace.ui.dialogs().size();
        c.fill(*this);
        const QString where = BuildSearchWhere(*window->LayoutPanelSearchFields, sources);
        // Checked before found() runs, so a dialog counted here comes from building the condition
        // and not from searching with it.
        EXPECT_EQ(archivePlace.ui.dialogs().size(), dialogs + (c.error ? 1 : 0));
        EXPECT_EQ(where, QString::fromUtf8(c.where)) << where.toStdString();
        // Running the condition proves more than comparing its text: the archive must accept it
        // and return the expected rows.
        EXPECT_EQ(found(where), c.rows);
        EXPECT_EQ(shownMessages.join(u'|'), QString::fromUtf8(c.message));
    }
}

// Values that could end their literal early find exactly their document, on every engine.
TEST_P(SearchWhereEngines, HostileValuesStayValues)
{
    // Each search starts from other rows and raises no error: a broken literal would show the
    // error and bring the earlier rows back.
    const auto findsOnlyTheHostileRow = [this](const char* what) {
        SCOPED_TRACE(what);
        // Starting from document 1 keeps a leftover document 4 from passing as a hit. An ASSERT in
        // a lambda leaves the lambda alone, so the second value is still tried if the first fails
        // here.
        ASSERT_EQ(found(QStringLiteral("WHERE docid=1")), QList<int>{1});
        const size_t dialogs = archivePlace.ui.dialogs().size();
        EXPECT_EQ(found(BuildSearchWhere(*window->LayoutPanelSearchFields, sources)), QList<int>{4});
        // A failed search could be reported in a dialog instead of an exception, so the rows alone
        // would not tell the whole result.
        EXPECT_EQ(archivePlace.ui.dialogs().size(), dialogs);
    };
    clearPanel();
    SetControlText(control("10_1"), kHostileName);
    findsOnlyTheHostileRow("name");

    clearPanel();
    box("70_1")->setChecked(true);
    // The ticked box compares the field with the user name from sources, not with anything typed,
    // so this covers a value that reaches the SQL by a second path.
    sources.userName = kHostileUser;
    findsOnlyTheHostileRow("user name");
}

// The last argument names each instance after its engine. GoogleTest requires these names to be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Engines, SearchWhereEngines, ::testing::Values(Engine::SQLite, Engine::MariaDB),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// ---------------------------------------------------------------- the document search

class DocumentSearchWindow : public test::SearchWindowTest {
protected:
    DocumentSearchWindow() : SearchWindowTest(Engine::SQLite) {}
    void SetUp() override { ASSERT_TRUE(setUpWindow()); }
    int focusedDocID()
    {
        // The grid has to note the focused row first, or the ID read next would be that of an
        // earlier selection. Calling this helper therefore overwrites the remembered ID.
        window->MainGrid().RememberSelectedDocID();
        return window->MainGrid().LastSelectedDocID();
    }
};

TEST_F(DocumentSearchWindow, ShiftAddsAndTheFocusedDocumentStays)
{
    // The steps of this test build on each other: an added search extends whatever condition the
    // previous call left, so their order matters.
    window->ExecuteDocumentSearch(QStringLiteral("WHERE docid = 1"), QStringLiteral("Suchergebnis"), false, true,
                                  nullptr);
    EXPECT_EQ(shownDocIDs(), QList<int>{1});
    EXPECT_EQ(window->SearchInfoDoc(), QStringLiteral("Suchergebnis"));

    // Added: the new condition ORed to the shown one.
    window->ExecuteDocumentSearch(QStringLiteral("WHERE docid = 3"), QStringLiteral("Suchergebnis"), true, true,
                                  nullptr);
    EXPECT_EQ(shownDocIDs(), (QList<int>{1, 3}));

    // Nothing added (a panel left empty) widens the search to every row.
    const size_t dialogs = archivePlace.ui.dialogs().size();
    // An empty condition means every row, so adding it must drop the restriction rather than leave
    // a dangling OR, which would raise an error dialog.
    window->ExecuteDocumentSearch(QString(), QStringLiteral("Suche alle"), true, true, nullptr);
    EXPECT_EQ(shownDocIDs(), (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(archivePlace.ui.dialogs().size(), dialogs);

    // The focused document stays under the cursor; one not found leaves the first row focused.
    window->SelectDocumentByID(3);
    ASSERT_EQ(focusedDocID(), 3);
    // Document 3 is the second row of this result, so falling back to the first row would focus 2
    // and fail the check.
    window->ExecuteDocumentSearch(QStringLiteral("WHERE docid IN (2, 3)"), QStringLiteral("Suchergebnis"), false,
                                  true, nullptr);
    EXPECT_EQ(focusedDocID(), 3);
    window->ExecuteDocumentSearch(QStringLiteral("WHERE docid IN (1, 4)"), QStringLiteral("Suchergebnis"), false,
                                  true, nullptr);
    EXPECT_EQ(focusedDocID(), 1);

    // On all rows an added condition changes nothing.
    window->SearchAllDocuments();
    EXPECT_EQ(window->SearchInfoDoc(), QStringLiteral("Suche alle"));
    EXPECT_EQ(shownDocIDs().size(), 4);
    // With no condition shown, all four rows already match. Using the new condition on its own
    // would wrongly narrow the grid to document 2.
    window->ExecuteDocumentSearch(QStringLiteral("WHERE docid = 2"), QStringLiteral("Suchergebnis"), true, true,
                                  nullptr);
    EXPECT_EQ(shownDocIDs().size(), 4);
}

// A failing search reaches the caller with the grid's signals back and the command free again.
TEST_F(DocumentSearchWindow, FailingSearchRestoresTheGrid)
{
    window->LoadLayout(writeLayout({SearchFieldsSection({{"10_1", "TEdit,10,96,8,150,21,,Doc,name"}})}));
    SetControlText(control("10_1"), QStringLiteral("Brief"));
    // Renaming the table makes the query fail while the connection itself stays usable, so the
    // same window can search again once the name is back.
    archive->Connection().ExecSQL(QStringLiteral("ALTER TABLE document RENAME TO document_weg"));
    EXPECT_ANY_THROW(window->ActSearchExecuteExecute(nullptr));
    // Both states are set for the duration of the search and must be undone when it throws: a busy
    // command would ignore the next press, and blocked signals would leave the view silent.
    EXPECT_FALSE(window->ActSearchIsExecuting());
    EXPECT_FALSE(window->MainGrid().tvDocument().signalsBlocked());

    archive->Connection().ExecSQL(QStringLiteral("ALTER TABLE document_weg RENAME TO document"));
    // The failed search left the document query closed; the panel's text still searches.
    window->ActSearchExecuteExecute(nullptr);
    EXPECT_EQ(shownDocIDs(), QList<int>{2});
    EXPECT_EQ(window->SearchInfoDoc(), QStringLiteral("Suchergebnis"));
}

// Only a search that ran is stored; a refused one leaves the grid free for updates, whether the
// last search came back or the error reaches the caller.
TEST_F(DocumentSearchWindow, OnlySearchesThatRanAreStored)
{
    // The order of the cases matters: the refused second search is expected to bring back document
    // 2, which the first one showed. In the third the table is gone, so repeating the last search
    // fails as well and the error reaches the caller.
    const struct {
        const char* name;
        const char* where;
        bool tableGone;
        bool throws;
        QList<int> rows;  // shown afterwards, when it does not throw
        bool stored;
    } cases[] = {
        {"found", "WHERE docid = 2", false, false, {2}, true},
        {"refused, the last search back", "WHERE nofield = 1", false, false, {2}, false},
        {"refused with no way back", "WHERE docid = 1", true, true, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The double lends its log while the real archive and grid do the work, so one run shows
        // both the resulting rows and whether the store step was reached.
        RecordingSearchWindow steps;
        steps.archive = archive.get();
        steps.grid = &window->MainGrid();
        if (c.tableGone)
            archive->Connection().ExecSQL(QStringLiteral("ALTER TABLE document RENAME TO document_weg"));
        const auto search = [&] {
            // Storing is requested in every case, so a missing "store" entry comes from the
            // failure and not from the flag.
            ExecuteDocumentSearchSteps(steps, QString::fromLatin1(c.where), QStringLiteral("Suchergebnis"), false,
                                       true, nullptr);
        };
        if (c.throws) {
            EXPECT_ANY_THROW(search());
        } else {
            search();
            EXPECT_EQ(shownDocIDs(), c.rows);
        }
        EXPECT_EQ(steps.calls.contains(QStringLiteral("store")), c.stored);
        // Checked after both outcomes, since a lock kept after an exception would stop the grid
        // from showing later results.
        EXPECT_FALSE(window->MainGrid().tvDocument().UpdateLocked());
        if (c.tableGone)
            archive->Connection().ExecSQL(QStringLiteral("ALTER TABLE document_weg RENAME TO document"));
    }
}

// The search commands follow the shown source once the window updates its actions.
TEST_F(DocumentSearchWindow, SearchCommandsFollowTheShownSource)
{
    window->show();
    TZeAction* execute = window->ZeAction(QStringLiteral("ActSearchExecute"));
    TZeAction* lastAdded = window->ZeAction(QStringLiteral("ActSearchLastAdded"));
    // Both actions are used through their pointers below, so the test has to stop here if either
    // name is not found.
    ASSERT_TRUE(execute && lastAdded);
    // The list command runs nothing yet; a handler lets its enabling show.
    lastAdded->SetHandler([] {});
    // Enabled and disabled sources alternate, so each step must change the state and a missed
    // update cannot pass. Contacts are expected disabled in this window, although the rule table
    // above enables them when all three connections are there.
    const struct {
        TZeMainDatasource source;
        bool enabled;
    } cases[] = {{zedsDoc, true}, {zedsNone, false}, {zedsArch, true}, {zedsCont, false}, {zedsTrash, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.source));
        window->StoreMainDatasource(c.source);
        // Storing the source is followed by an explicit update of each action, and the enabled
        // state is read after that.
        execute->Update();
        lastAdded->Update();
        EXPECT_EQ(execute->isEnabled(), c.enabled);
        EXPECT_EQ(lastAdded->isEnabled(), c.enabled);
    }
}

}  // namespace
}  // namespace zv
