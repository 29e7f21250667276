// Units: main_datasource (the switch between the main window's data sources, its table of
// settings, the info-line links) and its wiring in the main window.
#include <gtest/gtest.h>

#include <optional>

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>

#include "archive/archive_db.h"
#include "archive/contact_db.h"
#include "capture/import/importer.h"
#include "capture/install_points.h"
#include "database/dataaccess/dataset.h"
#include "database/main_window_ops.h"
#include "foundation/addresses.h"
#include "forms/layout_panel.h"
#include "foundation/ui/bar_manager.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/ribbon.h"
#include "mainwindow/databases/grid_columns.h"
#include "mainwindow/grid/grid_table_view.h"
#include "mainwindow/grid/main_grid.h"
#include "mainwindow/search/grid_tab_bar.h"
#include "mainwindow/search/main_datasource.h"
#include "mainwindow/shell/form_ze_main.h"
#include "mainwindow/shell/main_actions.h"
#include "tests/archive/contact_support.h"
#include "tests/mainwindow/mainwindow_support.h"

namespace zv {
namespace {

using test::Engine;

// Tests the switch between the main window's data sources at three levels: the order of steps on a
// recording double, the plain lookups, and the real window over an archive and a contact database.
// The window tests run once for each engine and share a fixture whose document ids tell which
// table a row came from. Several of them replace the document query's BeforeOpen to look into a
// reload or to make it fail, and put the old handler back before their locals go out of scope.
// This constant registers the capture install points during static initialization, before a test
// starts, and SetUp checks it.
const bool kCaptureRegistered = (RegisterCaptureInstallPoints(), true);

// ---------------------------------------------------------------- the steps on a double

// Records the steps of a switch; its targets are empty, so applying the settings reaches only
// the window's own entries.
class RecordingWindow : public IMainDatasourceWindow {
public:
    TZeMainDatasource StoredMainDatasource() const override { return stored; }
    void StoreMainDatasource(TZeMainDatasource source) override
    {
        stored = source;
        calls << QStringLiteral("store %1").arg(int(source));
    }
    bool ContactDBConnected() const override { return contactConnected; }
    // Returns the state before the call, not the new one. The switch hands that value back when it
    // ends, which is how a switch nested in another leaves the handler detached for the outer one.
    bool DetachTabChange(bool detach) override
    {
        calls << (detach ? QStringLiteral("detach") : QStringLiteral("attach"));
        const bool was = detached;
        detached = detach;
        return was;
    }
    TMainDatasourceTargets DatasourceTargets() override
    {
        calls << QStringLiteral("apply");
        // Throws after "apply" has been recorded and the new source stored, so a failing switch
        // breaks off in the middle of its steps and not before them.
        if (failApply)
            throw EZeError(QStringLiteral("kaputt"));
        return {};
    }
    // The empty overrides from here on record nothing. The call lists are compared as whole
    // strings, so an entry added here would have to appear in the expected lists too.
    void SetTrashPopup(bool) override {}
    void SetRecoverButton(TRecoverButton) override {}
    void SetDocOpenLast(TDocOpenLast) override {}
    void SetScanProfileSubEnabled(bool) override {}
    void EnableDocTypeCommands() override {}
    void LeaveGridEditing() override {}
    void FitSearchPanelToScheduler() override {}
    void SelectFocusedIfNone() override { calls << QStringLiteral("select"); }
    void NewGridRecordSelected() override { calls << QStringLiteral("record"); }
    bool WindowVisible() const override { return visible; }
    void SetMainFormCaption() override { calls << QStringLiteral("caption"); }
    void UpdateMainGridInfo(bool recount) override { calls << QStringLiteral("info %1").arg(int(recount)); }

    // The defaults describe a visible window on the active documents with contacts open and the
    // tab handler attached; a test sets just what it varies.
    TZeMainDatasource stored = zedsDoc;
    bool contactConnected = true;
    bool visible = true;
    bool failApply = false;
    bool detached = false;
    QStringList calls;
};

TEST(MainDatasourceSteps, StepsByCase)
{
    // The number after "store" is the enum value of the target, such as 2 for zedsArch. The
    // refused row has no "store" at all: the contact check comes before anything is changed, and
    // the handler is attached again all the same.
    const struct {
        const char* name;
        TZeMainDatasource from;
        TZeMainDatasource to;
        bool contactConnected;
        bool visible;
        bool result;
        const char* calls;
    } cases[] = {
        {"switch", zedsDoc, zedsArch, true, true, true,
         "detach,store 2,apply,attach,select,record,caption,info 0"},
        {"same source: caption and info line only", zedsArch, zedsArch, true, true, true,
         "detach,attach,caption,info 0"},
        {"invisible window: no caption", zedsDoc, zedsTrash, true, false, true,
         "detach,store 5,apply,attach,select,record,info 0"},
        {"contacts without contact database", zedsDoc, zedsCont, false, true, false, "detach,attach"},
        {"contacts", zedsTodo, zedsCont, true, true, true,
         "detach,store 4,apply,attach,select,record,caption,info 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedSeams ui;
        // Of these rows only the refused one opens a dialog, so only it gets an answer, and the
        // answer has to be queued before the switch runs.
        if (!c.result)
            ui.answer(mrOk);
        RecordingWindow window;
        window.stored = c.from;
        window.contactConnected = c.contactConnected;
        window.visible = c.visible;
        EXPECT_EQ(SetMainDatasourceSteps(window, c.to), c.result);
        // Comparing the joined list checks order, missing steps and surplus steps at once. For an
        // unchanged source it proves that settings are not applied and no record step runs.
        EXPECT_EQ(window.calls.join(u','), QString::fromLatin1(c.calls));
        EXPECT_FALSE(window.detached);
        // A refused switch must leave the old source stored, since later steps and later switches
        // start from it.
        EXPECT_EQ(window.stored, c.result ? c.to : c.from);
        // The accepted rows end here; what follows examines the warning of the refused one.
        if (c.result) {
            EXPECT_TRUE(ui.dialogs().empty());
            continue;
        }
        ASSERT_EQ(ui.dialogs().size(), 1u);
        const TaskDialogRequest& warning = ui.dialogs().at(0);
        EXPECT_EQ(warning.title, QStringLiteral("Kontakt-Verwaltung"));
        EXPECT_EQ(warning.text, QStringLiteral("Es ist keine Kontakt-Datenbank geöffnet."));
        EXPECT_EQ(warning.type, TMsgDlgType::mtWarning);
        EXPECT_EQ(warning.buttons, (TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}));
        EXPECT_EQ(warning.defaultButton, TMsgDlgBtn::mbOK);
        EXPECT_EQ(warning.helpContext, 27000);
    }
}

// A switch that fails while applying its settings passes the error on and still puts the tab
// row's handler back, also when it was detached by an outer switch.
TEST(MainDatasourceSteps, FailureRestoresTheTabHandler)
{
    for (const bool outerDetached : {false, true}) {
        RecordingWindow window;
        window.detached = outerDetached;
        window.failApply = true;
        // The double starts on zedsDoc, so zedsArch is a real change and reaches the failing step.
        // Switching to the same source would skip "apply" and throw nothing.
        EXPECT_THROW(SetMainDatasourceSteps(window, zedsArch), EZeError);
        EXPECT_EQ(window.detached, outerDetached);
        // The last call puts the handler back as it was.
        EXPECT_EQ(window.calls.constLast(), outerDetached ? QStringLiteral("detach") : QStringLiteral("attach"));
    }
}

TEST(MainDatasourceLookups, TabsViewCommandsTablesAndLinks)
{
    // Array position is tab index. Index 5 lies behind the last source tab, and -1 is what a tab
    // bar reports when it has no current tab; both give zedsNone.
    const TZeMainDatasource tabs[] = {zedsDoc, zedsArch, zedsCont, zedsTodo, zedsTrash, zedsNone};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(TabIndexDatasource(i), tabs[i]) << i;
    EXPECT_EQ(TabIndexDatasource(-1), zedsNone);

    // ActViewGridEditing is a view command by name but belongs to no source, so it must give
    // zedsNone and not some default source.
    const struct {
        const char* action;
        TZeMainDatasource source;
    } actions[] = {{"ActViewDtsDocument", zedsDoc}, {"ActViewDtsDocArchive", zedsArch},
                   {"ActViewShowTrash", zedsTrash}, {"ActViewToDo", zedsTodo},
                   {"ActViewContact", zedsCont},    {"ActViewGridEditing", zedsNone}};
    for (const auto& a : actions)
        EXPECT_EQ(ViewActionDatasource(QString::fromLatin1(a.action)), a.source) << a.action;

    EXPECT_EQ(DocTableDatasource(dtsDocument), zedsDoc);
    EXPECT_EQ(DocTableDatasource(dtsDocArchive), zedsArch);
    EXPECT_EQ(DocTableDatasource(dtsDocTrash), zedsTrash);

    // Links match as a whole and, for the source and record-limit links, without regard to case.
    // Nothing is trimmed: one trailing blank turns "IgnoreMaxRecords " into an unknown link, as
    // does an empty text.
    const struct {
        const char* link;
        TInfoLineLink kind;
    } links[] = {{"zedsArch", TInfoLineLink::ShowArchived},
                 {"ZEDSARCH", TInfoLineLink::ShowArchived},
                 {"zedsdoc", TInfoLineLink::ShowDocuments},
                 {"HelpContext:1927", TInfoLineLink::Help},
                 {"IgnoreMaxRecords", TInfoLineLink::IgnoreMaxRecords},
                 {"ignoremaxrecords", TInfoLineLink::IgnoreMaxRecords},
                 {"IgnoreMaxRecords ", TInfoLineLink::Unknown},
                 {"helpcontext:1928", TInfoLineLink::Unknown},
                 {"", TInfoLineLink::Unknown}};
    for (const auto& l : links)
        EXPECT_EQ(InfoLineLinkKind(QString::fromLatin1(l.link)), l.kind) << l.link;
}

// ---------------------------------------------------------------- the window

// The main window over an archive of the engine with two documents of project "Alpha" and one of
// "Beta" in each of the three tables, its columns built, and an open contact database (on SQLite,
// as a server place holds one database); the archive's table-source event goes to the window as
// the data module forwards it.
class DatasourceWindow : public test::MainWindowTest, public ::testing::WithParamInterface<Engine> {
public:
    void SetUp() override
    {
        ASSERT_TRUE(kCaptureRegistered);
        ASSERT_TRUE(archivePlace.ready());
        ASSERT_TRUE(contactPlace.ready());
        ui().allowUnscripted();
        // The switch passes its MainFormReady state to the installed importer, and the settings
        // test reads it back there. TearDown removes this importer again so that it does not reach
        // the next test.
        SetImporter(std::make_unique<TImporter>());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
        const char* tables[] = {"document", "docarch", "doctrash"};
        for (int t = 0; t < 3; ++t) {
            // Gives each table its own range of ids: 11 to 13 in document, 21 to 23 in docarch and
            // 31 to 33 in doctrash. A list of ids thus shows which table the query read.
            const int base = 10 * (t + 1);
            for (const auto& [id, project] : {std::pair{1, "Alpha"}, {2, "Beta"}, {3, "Alpha"}})
                archive->Connection().ExecSQL(
                    QStringLiteral("INSERT INTO %1 (docid, applname, project, name) VALUES (%2, 'Brief', '%3', 'd%2')")
                        .arg(QString::fromLatin1(tables[t]))
                        .arg(base + id)
                        .arg(QString::fromLatin1(project)));
        }
        archive->Close();
        archive->Open();
        // Leaves an open query sorted by docid. Switching tables carries this search over, which
        // is why the tests can expect ids in ascending order after a switch.
        archive->SearchDocuments(QStringLiteral("ORDER BY docid"));
        contactPlace.createTables();
        contactPlace.open(*contacts);
        contacts->SearchContacts(QString());

        window = createWindow();
        // Both databases are handed over before the columns are created, because the two calls
        // below build the columns for them.
        window->GridColumns().Archive = archive.get();
        window->GridColumns().ContactDB = contacts.get();
        window->GridColumns().CreateDocGridColumns();
        window->GridColumns().CreateContactGridColumns();
        // Forwards the archive's own table changes to the window. The lambda reads the window
        // member at call time, so it must be taken off before the window is destroyed.
        archive->OnChangeDocTableSource = [this](TArchiveDB* sender, TDocTableSource table) {
            window->DocArchiveChangeDocTableSource(sender, table);
        };
    }
    void TearDown() override
    {
        // Taken off first: closing the archive or destroying the window must not lead to a call
        // through a window pointer that is already empty. The window then goes before the
        // databases whose data it shows.
        archive->OnChangeDocTableSource = nullptr;
        window.reset();
        contacts->Close();
        archive->Close();
        SetImporter(nullptr);
    }
    // The seams of the place made last, which are the installed ones.
    test::ScriptedSeams& ui() { return contactPlace.place.ui; }
    // Walks the archive's query itself, not the grid, and returns the ids in query order. It moves
    // the record and leaves the dataset at its end, so a test that depends on the current record
    // must set it again afterwards.
    QList<int> shownDocIDs()
    {
        QList<int> ids;
        TDataSet& query = archive->QueryDoc();
        for (query.First(); !query.Eof(); query.Next())
            ids << query.FieldByName(QStringLiteral("docid")).AsInteger();
        return ids;
    }
    // Passes on what the list finds, which is null for an unknown name. The callers use the result
    // unchecked, so a misspelled name ends in a crash and not in a failed expectation.
    QAction* action(const char* name) { return window->MainActionList->Find(QString::fromLatin1(name)); }

    // The order of these members matters. The places are made first because the databases come
    // from them, and destruction runs the other way: window, databases, places.
    test::ArchivePlace archivePlace{GetParam()};
    test::ContactPlace contactPlace{Engine::SQLite};
    std::unique_ptr<TArchiveDB> archive = archivePlace.archive();
    std::unique_ptr<TContactDB> contacts = contactPlace.contactDB();
    std::unique_ptr<TFormZeMain> window;
};

// Each source's settings as the window shows them.
TEST_P(DatasourceWindow, SettingsPerSource)
{
    // The rows run in this order on one window and build on each other. Contacts and tasks expect
    // dtsDocArchive because they leave the archive's table alone and the first row has set it. The
    // active documents come last, so that going to them is a real switch as well.
    const struct {
        TZeMainDatasource source;
        const char* view;  // the view shown; empty: the scheduler
        int tab;
        TDocTableSource table;
        bool importerReady;
        const char* panel;
        int searchHelp;
        const char* searchHint;
        int clearHelp;
        const char* checked;
        bool contactContext;
        bool todoContext;
        const char* newAction;
        const char* editAction;
        const char* deleteAction;
        const char* openCaption;  // empty: disabled
        const char* openHint;
        bool navigator;
        bool docFieldsList;
        bool contactFieldsList;
    } cases[] = {
        {zedsArch, "tvDocument", 1, dtsDocArchive, false, "LayoutPanelSearchFields", 1550,
         "Dokumente suchen|Filtert die Dokumente anhand der eingegebenen Suchkriterien", 526, "ActViewDtsDocArchive",
         false, false, "ActDocNewDefault", "ActDocEditDB", "ActDocDelete", "&Öffnen", "Dokumente öffnen|Die markierten Dokumente öffnen", true, true, false},
        {zedsCont, "tvContact", 2, dtsDocArchive, false, "LayoutPanelSearchContact", 1550,
         "Kontakte suchen|Filtert die Kontakte anhand der eingegebenen Suchkriterien", 526, "ActViewContact", true,
         false, "ActDocNewToDo", "ActContactEditDB", "ActContactDelete", "", "", false, false, true},
        {zedsTodo, "", 3, dtsDocArchive, false, "PanelSearchScheduler", 7003,
         "Aufgabenliste aktuaisieren|Fragt die Aufgaben neu aus der Datenbank ab", 7004, "ActViewToDo", false, true,
         "ActDocNewToDo", "ActTodoEditDB", "ActTodoDelete", "Dokument öffnen", "Verknüpftes Dokument öffnen|Öffnet das mit der markierten Aufgabe verknüpfte Dokument", false, false,
         false},
        {zedsTrash, "tvDocument", 4, dtsDocTrash, false, "LayoutPanelSearchFields", 1550,
         "Dokumente suchen|Filtert die Dokumente anhand der eingegebenen Suchkriterien", 526, "ActViewShowTrash",
         false, false, "ActDocNewDefault", "ActDocEditDB", "ActDocDelete", "&Öffnen", "Dokumente öffnen|Die markierten Dokumente öffnen", true, true,
         false},
        {zedsDoc, "tvDocument", 0, dtsDocument, true, "LayoutPanelSearchFields", 1550,
         "Dokumente suchen|Filtert die Dokumente anhand der eingegebenen Suchkriterien", 526, "ActViewDtsDocument",
         false, false, "ActDocNewDefault", "ActDocEditDB", "ActDocDelete", "&Öffnen", "Dokumente öffnen|Die markierten Dokumente öffnen", true, true,
         false},
    };
    const char* viewCommands[] = {"ActViewDtsDocument", "ActViewDtsDocArchive", "ActViewToDo", "ActViewContact",
                                  "ActViewShowTrash"};
    const char* panels[] = {"LayoutPanelSearchFields", "LayoutPanelSearchContact", "PanelSearchScheduler"};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.source));
        ASSERT_TRUE(window->SetMainDatasource(c.source));
        EXPECT_EQ(window->CurrentMainDataSource(), c.source);
        const bool scheduler = QByteArray(c.view).isEmpty();
        // isHidden() asks for the widget's own setting. isVisible() would also be false whenever a
        // parent is not on the screen, and would then say nothing about the switch.
        EXPECT_EQ(window->Scheduler->isHidden(), !scheduler);
        EXPECT_EQ(window->cxDBGridDoc->isHidden(), scheduler);
        if (!scheduler) {
            EXPECT_EQ(window->MainGrid().ActiveView()->objectName(), QString::fromLatin1(c.view));
        }
        // The tab has to follow a switch made from code, not just one that began in the tab row.
        EXPECT_EQ(window->TabControlGrid->currentIndex(), c.tab);
        EXPECT_EQ(archive->DocTableSource(), c.table);
        EXPECT_EQ(ExistingImporter()->MainFormReady(), c.importerReady);
        // Exactly one of the three search panels may be shown. Wrapping one side in QByteArray
        // makes the comparison go by text; two plain char pointers would be compared by address.
        for (const char* panel : panels)
            EXPECT_EQ(window->findChild<QWidget*>(QString::fromLatin1(panel))->isHidden(), QByteArray(panel) != c.panel)
                << panel;
        EXPECT_EQ(HelpContextOf(action("ActSearchExecute")), c.searchHelp);
        EXPECT_EQ(TBarManager::ItemHint(action("ActSearchExecute")), QString::fromUtf8(c.searchHint));
        EXPECT_EQ(HelpContextOf(action("ActSearchClearEdits")), c.clearHelp);
        // Checks all five commands for every source, so that a mark left over from the row before
        // is found too.
        for (const char* command : viewCommands)
            EXPECT_EQ(action(command)->isChecked(), QByteArray(command) == c.checked) << command;
        EXPECT_EQ(window->Ribbon->IsTabShown(window->Ribbon->Tab(QStringLiteral("RibbonTabContact"))), c.contactContext);
        EXPECT_EQ(window->Ribbon->IsTabShown(window->Ribbon->Tab(QStringLiteral("RibbonTabTodo"))), c.todoContext);
        // A context tab must be brought to the front and not merely shown. The two flags are not
        // both set in any row, so one choice between the names is enough.
        if (c.contactContext || c.todoContext) {
            EXPECT_EQ(window->Ribbon->ActiveTab()->objectName(),
                      QString::fromLatin1(c.contactContext ? "RibbonTabContact" : "RibbonTabTodo"));
        }
        EXPECT_EQ(window->MDefaultNew->defaultAction(), action(c.newAction));
        EXPECT_EQ(window->MDefaultEditDB->defaultAction(), action(c.editAction));
        EXPECT_EQ(window->MDatasetDelete->defaultAction(), action(c.deleteAction));
        // Compares two truth values: the button has its drop-down part exactly when its default is
        // ActDocNewDefault. With ActDocNewToDo, for contacts and tasks, it must have lost it
        // again.
        EXPECT_EQ(window->MDefaultNew->popupMode() == QToolButton::MenuButtonPopup,
                  QByteArray(c.newAction) == "ActDocNewDefault");
        // An empty caption stands for a disabled command, whose text and hint are then left
        // unchecked. In the table this is the contacts row.
        if (QByteArray(c.openCaption).isEmpty()) {
            EXPECT_FALSE(action("ActDocOpen")->isEnabled());
        } else {
            EXPECT_EQ(action("ActDocOpen")->text(), QString::fromUtf8(c.openCaption));
            EXPECT_EQ(TBarManager::ItemHint(action("ActDocOpen")), QString::fromUtf8(c.openHint));
        }
        EXPECT_EQ(window->ProjectNavigator->isEnabled(), c.navigator);
        EXPECT_EQ(window->MSearchOtherDocFields->menuAction()->isVisible(), c.docFieldsList);
        EXPECT_EQ(window->MSearchOtherContactFields->menuAction()->isVisible(), c.contactFieldsList);
    }
}

// The tab row and the view commands switch; contacts without a contact database are refused
// with the warning, and tab, grid and checked view command stay on the source shown.
TEST_P(DatasourceWindow, TabRowViewCommandsAndRefusal)
{
    // Stays empty if the query is not opened at all, so a switch without a reload cannot pass for
    // one that had the tab row disabled.
    std::optional<bool> enabledDuringSwitch;
    const TDataSet::TNotifyEvent archiveBeforeOpen = archive->QueryDoc().BeforeOpen;
    archive->QueryDoc().BeforeOpen = [&](TDataSet& dataSet) {
        enabledDuringSwitch = window->TabControlGrid->isEnabled();
        // The archive has a handler of its own here, and the test calls it after looking at the
        // tab row, so the query opens as it does in normal use.
        archiveBeforeOpen(dataSet);
    };
    // Setting the index makes the tab bar emit its change signal, so this goes the way a click on
    // the tab goes.
    window->TabControlGrid->setCurrentIndex(1);
    archive->QueryDoc().BeforeOpen = archiveBeforeOpen;
    EXPECT_EQ(window->CurrentMainDataSource(), zedsArch);
    EXPECT_EQ(enabledDuringSwitch, std::optional<bool>(false));
    EXPECT_TRUE(window->TabControlGrid->isEnabled());
    action("ActViewShowTrash")->trigger();
    EXPECT_EQ(window->CurrentMainDataSource(), zedsTrash);
    EXPECT_EQ(window->TabControlGrid->currentIndex(), 4);
    // The sender is a tool button and not one of the view commands. It stands for no source, so
    // the trash must stay.
    window->ActExecute_SetMainDatasource(window->MDefaultNew);
    EXPECT_EQ(window->CurrentMainDataSource(), zedsTrash);

    contacts->Close();
    // The window may have shown dialogs before, so the test counts from here instead of expecting
    // a fixed total.
    const size_t dialogsBefore = ui().dialogs().size();
    // The tab bar has already moved to index 2 when the handler runs. The refusal therefore has to
    // move it back to 4 actively, which the checks below rely on.
    window->TabControlGrid->setCurrentIndex(2);
    ASSERT_EQ(ui().dialogs().size(), dialogsBefore + 1);
    EXPECT_EQ(ui().dialogs().back().text, QStringLiteral("Es ist keine Kontakt-Datenbank geöffnet."));
    EXPECT_EQ(window->CurrentMainDataSource(), zedsTrash);
    EXPECT_EQ(window->TabControlGrid->currentIndex(), 4);
    EXPECT_EQ(window->MainGrid().ActiveView(), &window->MainGrid().tvDocument());
    EXPECT_TRUE(action("ActViewShowTrash")->isChecked());
    EXPECT_FALSE(action("ActViewContact")->isChecked());
    EXPECT_TRUE(window->TabControlGrid->isEnabled());
}

// Whatever a view command's switch does (refused, unchanged or done), exactly the command of the
// source shown is checked afterwards.
TEST_P(DatasourceWindow, ViewCommandCheckedAfterEverySwitch)
{
    const char* viewCommands[] = {"ActViewDtsDocument", "ActViewDtsDocArchive", "ActViewToDo", "ActViewContact",
                                  "ActViewShowTrash"};
    // Contacts can be entered only while their database is open, so it is closed after the switch.
    // The first case then leaves a source that could not be entered again.
    ASSERT_TRUE(window->SetMainDatasource(zedsCont));
    contacts->Close();
    const struct {
        const char* name;
        const char* triggered;
        const char* checked;
    } cases[] = {
        {"done", "ActViewDtsDocArchive", "ActViewDtsDocArchive"},
        {"unchanged", "ActViewDtsDocArchive", "ActViewDtsDocArchive"},
        {"refused", "ActViewContact", "ActViewDtsDocArchive"},
        {"unchanged after a refusal", "ActViewDtsDocArchive", "ActViewDtsDocArchive"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Triggering a checkable action can flip its check mark before the handler runs. Without a
        // correction, a refused command would stay checked and a repeated one could lose its mark,
        // although the source is the same.
        action(c.triggered)->trigger();
        for (const char* command : viewCommands)
            EXPECT_EQ(action(command)->isChecked(), QByteArray(command) == c.checked) << command;
    }
    EXPECT_EQ(window->CurrentMainDataSource(), zedsArch);
}

// The trash shows the deletion date as its first column; leaving the trash hides it again. The
// archive switching its table on its own switches the source.
TEST_P(DatasourceWindow, TrashColumnAndTheArchivesTableSource)
{
    TGridColumn* trash = window->GridColumns().FTrashDateColumn();
    ASSERT_NE(trash, nullptr);
    TGridTableView& view = window->MainGrid().tvDocument();
    // This is the logical index, which stays the same when the column is moved. The position on
    // the screen is asked for separately through visualIndex().
    const int index = view.ColumnIndex(trash);
    EXPECT_TRUE(view.isColumnHidden(index));

    ASSERT_TRUE(window->SetMainDatasource(zedsTrash));
    // The column is bound to its field only while the trash is shown. On leaving, its field name
    // is empty again, so a lookup by "deletedate" finds nothing.
    EXPECT_EQ(trash->FieldName(), QStringLiteral("deletedate"));
    EXPECT_FALSE(view.isColumnHidden(index));
    EXPECT_EQ(view.header()->visualIndex(index), 0);
    EXPECT_EQ(shownDocIDs(), (QList<int>{31, 32, 33}));

    ASSERT_TRUE(window->SetMainDatasource(zedsDoc));
    EXPECT_TRUE(view.isColumnHidden(index));
    EXPECT_TRUE(trash->FieldName().isEmpty());
    EXPECT_EQ(view.ColumnByFieldName(QStringLiteral("deletedate")), nullptr);
    EXPECT_EQ(shownDocIDs(), (QList<int>{11, 12, 13}));

    // Starts at the other end: the archive changes its table, its event reaches the window through
    // the fixture's lambda, and source, tab and check mark have to follow.
    archive->SetDocTableSource(dtsDocArchive);
    EXPECT_EQ(window->CurrentMainDataSource(), zedsArch);
    EXPECT_EQ(window->TabControlGrid->currentIndex(), 1);
    EXPECT_TRUE(action("ActViewDtsDocArchive")->isChecked());
}

// A search of named columns reaches the trash: the archive adds the deletion date to such a list
// only where it leaves out the content text. Without it the switch is done completely, the
// column stays hidden and unbound.
TEST_P(DatasourceWindow, TrashWithoutTheDeletionDate)
{
    TGridColumn* trash = window->GridColumns().FTrashDateColumn();
    ASSERT_NE(trash, nullptr);
    TGridTableView& view = window->MainGrid().tvDocument();
    // Names its columns, with neither the deletion date nor a content text among them. The switch
    // to the trash carries this list over instead of a SELECT *.
    archive->ExecuteQueryDoc(QStringLiteral("SELECT docid, applname, project, name FROM document ORDER BY docid"),
                             semOpen);
    ASSERT_TRUE(window->SetMainDatasource(zedsTrash));
    // The expectations follow what the query really delivers. With the field, the column must be
    // shown and bound; without it, hidden and unbound. A half-done state fails either way.
    const bool dated = archive->QueryDoc().FindField(QStringLiteral("deletedate")) != nullptr;
    EXPECT_EQ(shownDocIDs(), (QList<int>{31, 32, 33}));
    EXPECT_EQ(view.isColumnHidden(view.ColumnIndex(trash)), !dated);
    EXPECT_EQ(trash->FieldName(), dated ? QStringLiteral("deletedate") : QString());
    EXPECT_TRUE(action("ActViewShowTrash")->isChecked());
    EXPECT_FALSE(action("ActViewDtsDocument")->isChecked());
    EXPECT_EQ(window->MDefaultNew->defaultAction(), action("ActDocNewDefault"));
}

// A project search on the active documents carries over to the archived documents and back;
// the switch to contacts leaves the document query as it is.
TEST_P(DatasourceWindow, ProjectSearchCarriesOverToTheOtherTable)
{
    archive->SearchDocuments(QStringLiteral("WHERE project = 'Alpha' ORDER BY docid"));
    EXPECT_EQ(shownDocIDs(), (QList<int>{11, 13}));
    // The condition on the project is kept and the table exchanged: ids 11 and 13 become 21 and
    // 23, the two "Alpha" rows of docarch.
    ASSERT_TRUE(window->SetMainDatasource(zedsArch));
    EXPECT_EQ(shownDocIDs(), (QList<int>{21, 23}));
    EXPECT_EQ(window->MainGrid().tvDocument().RecordCount(), 2);
    ASSERT_TRUE(window->SetMainDatasource(zedsCont));
    // Contacts have no document table of their own, so both the table and the filtered result of
    // the archive stay as they were.
    EXPECT_EQ(archive->DocTableSource(), dtsDocArchive);
    EXPECT_EQ(shownDocIDs(), (QList<int>{21, 23}));
    ASSERT_TRUE(window->SetMainDatasource(zedsDoc));
    EXPECT_EQ(shownDocIDs(), (QList<int>{11, 13}));

    // "Suche alle" from the contacts: back to the documents, every row. The demo documents reach
    // it, and the selection steps, through the data module's view of the window.
    IMainWindowOps& ops = *window;
    ASSERT_TRUE(window->SetMainDatasource(zedsCont));
    ops.SqlSelectAllDocs();
    EXPECT_EQ(window->CurrentMainDataSource(), zedsDoc);
    // Three rows instead of two show that the search for "Alpha" is gone and not just carried over
    // again.
    EXPECT_EQ(shownDocIDs().size(), 3);
    TGridTableView& view = window->MainGrid().tvDocument();
    // Makes the second row current first, since the call below selects whatever row has the focus.
    view.setCurrentIndex(view.model()->index(1, 0));
    ops.SelectFocusedRecord(true);
    EXPECT_EQ(view.SelectedRowCount(), 1);
    ops.ClearDocGridSelection();
    EXPECT_EQ(view.SelectedRowCount(), 0);
}

// The info-line links: "IgnoreMaxRecords" in any case asks, reloads with the flag set and
// always clears it; the two source links switch; the help link shows its topic; an unknown link
// beeps.
TEST_P(DatasourceWindow, InfoLineLinks)
{
    window->LinkLabelTableInfoLinkClick(QStringLiteral("ZEDSARCH"));
    EXPECT_EQ(window->CurrentMainDataSource(), zedsArch);
    window->LinkLabelTableInfoLinkClick(QStringLiteral("zedsDoc"));
    EXPECT_EQ(window->CurrentMainDataSource(), zedsDoc);

    int shownHelp = 0;
    // Installing returns the opener that was there before. It is put back right after the click,
    // because this one writes to a local variable of the test.
    const HelpContextOpener helpBefore = InstallHelpContextOpener([&](int helpContext) {
        shownHelp = helpContext;
        return true;
    });
    window->LinkLabelTableInfoLinkClick(QStringLiteral("HelpContext:1927"));
    InstallHelpContextOpener(helpBefore);
    EXPECT_EQ(shownHelp, 1927);

    const int beeps = ui().beeps();
    // The name of a real source, yet not one of the links the info line knows. It must beep and
    // leave the source alone.
    window->LinkLabelTableInfoLinkClick(QStringLiteral("zedsTrash"));
    EXPECT_EQ(ui().beeps(), beeps + 1);
    EXPECT_EQ(window->CurrentMainDataSource(), zedsDoc);

    bool flagDuringReload = false;
    bool failReload = false;
    const TDataSet::TNotifyEvent archiveBeforeOpen = archive->QueryDoc().BeforeOpen;
    archive->QueryDoc().BeforeOpen = [&](TDataSet& dataSet) {
        // The flag is set just for the reload, so it can be seen only from inside; before and
        // after the click it is false.
        flagDuringReload = archive->IgnoreMaxRecords();
        archiveBeforeOpen(dataSet);
        if (failReload)
            throw EZeError(QStringLiteral("kein Zugriff"));
    };
    // Answering No must not load with the flag set. The variable would turn true if the query were
    // opened with it.
    ui().answer(mrNo);
    window->LinkLabelTableInfoLinkClick(QStringLiteral("ignoremaxrecords"));
    EXPECT_FALSE(flagDuringReload);
    const TaskDialogRequest& question = ui().dialogs().back();
    EXPECT_EQ(question.title, QStringLiteral("Dokumententabelle"));
    EXPECT_EQ(question.text, QStringLiteral("Möchten Sie alle Datensätze in die Tabelle laden?"));
    EXPECT_EQ(question.buttons, (TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp}));
    EXPECT_EQ(question.helpContext, 1927);

    ui().answer(mrYes);
    window->LinkLabelTableInfoLinkClick(QStringLiteral("IgnoreMaxRecords"));
    EXPECT_TRUE(flagDuringReload);
    EXPECT_FALSE(archive->IgnoreMaxRecords());

    // A failing reload passes its error on and still clears the flag.
    failReload = true;
    // The successful reload above left this at true. Without the reset, the check below would hold
    // even if the failing reload had not set the flag.
    flagDuringReload = false;
    ui().answer(mrYes);
    EXPECT_THROW(window->LinkLabelTableInfoLinkClick(QStringLiteral("IgnoreMaxRecords")), EZeError);
    EXPECT_TRUE(flagDuringReload);
    EXPECT_FALSE(archive->IgnoreMaxRecords());
    archive->QueryDoc().BeforeOpen = archiveBeforeOpen;
}

// A switch that fails from the tab row or from an info-line link is reported as every caught
// error is: cancels and the program's end silently, other errors with their message.
TEST_P(DatasourceWindow, FailingSwitchReportedAsCaughtErrors)
{
    int failure = 0;
    const TDataSet::TNotifyEvent archiveBeforeOpen = archive->QueryDoc().BeforeOpen;
    archive->QueryDoc().BeforeOpen = [&](TDataSet& dataSet) {
        // The archive's handler runs first and the chosen error follows, so the opening breaks off
        // at its last point before the data. With failure 0 nothing is thrown and the query opens
        // normally.
        archiveBeforeOpen(dataSet);
        switch (failure) {
        case 1: throw EAbort();
        case 2: throw EUserCancel();
        case 3: throw EProgramTerminated();
        case 4: throw EZeError(QStringLiteral("kein Zugriff"));
        }
    };
    // Both ways go through a signal, where the window has to catch the error itself. The link
    // handler called directly passes the error on, as the test of the links shows.
    const std::function<void()> ways[] = {
        [&] { window->TabControlGrid->setCurrentIndex(1); },
        [&] { emit window->LinkLabelTableInfo->linkActivated(QStringLiteral("zedsArch")); },
    };
    // Runs the four errors for each of the two ways. The inner loop counts in the variable that
    // the handler reads, so raising it also selects the next error.
    for (int way = 0; way < 2; ++way)
        for (failure = 1; failure <= 4; ++failure) {
            SCOPED_TRACE(testing::Message() << "way " << way << ", failure " << failure);
            const size_t dialogsBefore = ui().dialogs().size();
            ways[way]();
            // Only the fourth error adds a dialog. The first three are cancels or the end of the
            // program and must leave the count unchanged.
            ASSERT_EQ(ui().dialogs().size(), dialogsBefore + (failure == 4 ? 1 : 0));
            if (failure == 4) {
                EXPECT_TRUE(ui().dialogs().back().text.contains(QStringLiteral("kein Zugriff")));
            }
            EXPECT_TRUE(window->TabControlGrid->isEnabled());
            const int failed = failure;
            // Turns the errors off so that the window can return to the active documents and a new
            // search can open the query; the next round then starts from a real change of source.
            // The value must be restored afterwards: left at 0, the loop would raise it to 1 every
            // time and not end.
            failure = 0;
            ASSERT_TRUE(window->SetMainDatasource(zedsDoc));
            archive->SearchDocuments(QStringLiteral("ORDER BY docid"));
            failure = failed;
        }
    archive->QueryDoc().BeforeOpen = archiveBeforeOpen;
}

// The tab row losing its last tab (-1) switches nothing.
TEST_P(DatasourceWindow, NoTabSwitchesNothing)
{
    ASSERT_TRUE(window->SetMainDatasource(zedsArch));
    // A tab bar without tabs reports -1 as its current index. The archived documents are shown
    // here so that a fall back to the first source would be noticed.
    window->TabControlGridChange(-1);
    EXPECT_EQ(window->CurrentMainDataSource(), zedsArch);
    EXPECT_TRUE(action("ActViewDtsDocArchive")->isChecked());
}

// "Suche alle" describes the search only once it ran; a search that fails leaves the text.
TEST_P(DatasourceWindow, SearchAllTextAfterTheSearch)
{
    window->SetSearchInfoDoc(QStringLiteral("Projekt Alpha"));
    const TDataSet::TNotifyEvent archiveBeforeOpen = archive->QueryDoc().BeforeOpen;
    // Throws without calling the archive's handler, so the search fails before the query opens.
    // The old description must survive, since no new search has run.
    archive->QueryDoc().BeforeOpen = [](TDataSet&) { throw EZeError(QStringLiteral("kein Zugriff")); };
    EXPECT_THROW(window->SqlSelectAllDocs(), EZeError);
    EXPECT_EQ(window->SearchInfoDoc(), QStringLiteral("Projekt Alpha"));
    archive->QueryDoc().BeforeOpen = archiveBeforeOpen;
    window->SqlSelectAllDocs();
    EXPECT_EQ(window->SearchInfoDoc(), QStringLiteral("Suche alle"));
    EXPECT_EQ(shownDocIDs().size(), 3);
}

// An importer made after the switch starts with the shown source's MainFormReady.
TEST_P(DatasourceWindow, MainFormReadyOfAnImporterMadeLater)
{
    const std::pair<TZeMainDatasource, bool> cases[] = {{zedsDoc, true}, {zedsArch, false}, {zedsDoc, true}};
    for (const auto& [source, ready] : cases) {
        SCOPED_TRACE(int(source));
        // With no importer installed, the switch has nobody to tell about its state. The importer
        // made afterwards must get it from the window, or it would start with a value that does
        // not fit the source.
        SetImporter(nullptr);
        ASSERT_TRUE(window->SetMainDatasource(source));
        SetImporter(std::make_unique<TImporter>());
        EXPECT_EQ(ExistingImporter()->MainFormReady(), ready);
    }
}

// A reload keeps the focused document focused and selected, and shows rows added meanwhile.
TEST_P(DatasourceWindow, RefreshKeepsTheFocusedDocument)
{
    TGridTableView& view = window->MainGrid().tvDocument();
    view.SetFocusedRow(view.FindRowByKey(12));
    // Goes straight through the connection, past the archive's query, so the open result does not
    // hold document 14 until the reload.
    archive->Connection().ExecSQL(
        QStringLiteral("INSERT INTO document (docid, applname, project, name) VALUES (14, 'Brief', 'Alpha', 'd14')"));
    window->RefreshDocumentSearch();
    EXPECT_EQ(view.FocusedRow().Key.toInt(), 12);
    // Before the reload the row was only given the focus. One selected row with key 12 shows that
    // the reload selects it as well as finding it again.
    ASSERT_EQ(view.SelectedRowCount(), 1);
    EXPECT_EQ(view.SelectedRow(0).Key.toInt(), 12);
    EXPECT_EQ(shownDocIDs(), (QList<int>{11, 12, 13, 14}));
}

// Detaching the document grid for a long run and attaching it again gives back what it showed:
// the documents with their columns, or nothing when it showed nothing; nested, the last attach
// counts.
TEST_P(DatasourceWindow, DocumentGridAttachedAgain)
{
    TGridTableView& view = window->MainGrid().tvDocument();
    ASSERT_NE(view.DataSet(), nullptr);
    TDataSet* const shown = view.DataSet();
    const int columns = view.ColumnCount();
    // Detached twice on purpose. The first attach below must still leave the view empty, and only
    // the second gives the dataset back, so an inner run cannot attach the grid while an outer one
    // is at work.
    window->SetDocumentGridAttached(false);
    window->SetDocumentGridAttached(false);
    EXPECT_EQ(view.DataSet(), nullptr);
    window->SetDocumentGridAttached(true);
    EXPECT_EQ(view.DataSet(), nullptr);
    window->SetDocumentGridAttached(true);
    EXPECT_EQ(view.DataSet(), shown);
    EXPECT_EQ(view.ColumnCount(), columns);
    EXPECT_EQ(view.RecordCount(), 3);

    // Clearing the columns also takes the dataset from the view. A detach and attach must then
    // restore this empty state and not the dataset shown earlier.
    window->GridColumns().ClearDocGridColumns();
    ASSERT_EQ(view.DataSet(), nullptr);
    window->SetDocumentGridAttached(false);
    window->SetDocumentGridAttached(true);
    EXPECT_EQ(view.DataSet(), nullptr);
}

// The contact count handed over is shown when the contact view is active.
TEST_P(DatasourceWindow, CachedContactCountInTheInfoLine)
{
    IMainWindowOps* ops = MainWindowOps();
    // Hands the count over while the documents are still shown; it has to be kept until the
    // contact view is active. The update below passes false and the line still shows the 7.
    ops->SetCachedContactCount(7);
    ASSERT_TRUE(window->SetMainDatasource(zedsCont));
    EXPECT_EQ(ops->CurrentMainDataSource(), zedsCont);
    EXPECT_EQ(window->CurrTableviewTablename(), QStringLiteral("contact"));
    EXPECT_EQ(window->CurrTableviewCaption(), QStringLiteral("Kontakte"));
    EXPECT_EQ(window->GetCurrKeyFieldNames(true), QStringLiteral("contactguid"));
    window->UnlockGridInfo();
    ops->UpdateMainGridInfo(false);
    EXPECT_EQ(window->LinkLabelTableInfo->text(), QStringLiteral("Kontakttabelle:  7 Kontakte, 0 markiert "));
}

// Runs every test of the fixture on SQLite and on MariaDB and puts the engine's name into the test
// name, so a failure tells where it happened. The contact database is on SQLite in both runs.
INSTANTIATE_TEST_SUITE_P(Engines, DatasourceWindow, ::testing::Values(Engine::SQLite, Engine::MariaDB),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// ---------------------------------------------------------------- the tab row's drawing

class TabRow : public test::MainWindowTest {};

// A highlighted tab is drawn bold and red (the scheduler's reminder window is never open yet);
// the others as the bar draws them.
TEST_F(TabRow, HighlightedTabIsBoldAndRed)
{
    const std::unique_ptr<TFormZeMain> window = createWindow();
    window->TabControlGrid->SetTabHighlighted(3, true);
    for (const int tab : {0, 3}) {
        // Font and color are made anew for each tab because the handler changes them in place. For
        // tab 0 they must come back untouched, which means not bold and still black.
        QFont font;
        QColor color = Qt::black;
        window->TabControlGridDrawTabEx(tab, font, color);
        EXPECT_EQ(font.bold(), tab == 3) << tab;
        EXPECT_EQ(color, tab == 3 ? QColor(Qt::red) : QColor(Qt::black)) << tab;
    }
    window->TabControlGrid->SetTabHighlighted(3, false);
    EXPECT_FALSE(window->TabControlGrid->TabHighlighted(3));
}

}  // namespace
}  // namespace zv
