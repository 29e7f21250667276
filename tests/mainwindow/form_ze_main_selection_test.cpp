// Unit: form_ze_main_selection and form_ze_main_enabling (the window's selection methods, the
// preview that follows the focused document, the update handlers on the window's actions)
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDockWidget>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QToolBar>

#include "forms/preview_frame.h"
#include "forms/ze_action.h"
#include "foundation/ze_error.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui/bar_manager.h"
#include "mainwindow/databases/grid_columns.h"
#include "mainwindow/grid/grid_grouping_proxy.h"
#include "mainwindow/grid/grid_table_view.h"
#include "mainwindow/grid/main_grid.h"
#include "mainwindow/shell/main_actions.h"
#include "tests/archive/contact_support.h"
#include "tests/mainwindow/search_window_support.h"

namespace zv {
namespace {

// The window over an archive of documents 1 to 4, 12 and 15, each with a file name, documents
// shown in tvDocument.
class SelectionWindow : public test::SearchWindowTest {
protected:
    SelectionWindow() : SearchWindowTest(test::Engine::SQLite) {}
    void SetUp() override
    {
        ASSERT_TRUE(setUpWindow());
        for (int id : {12, 15})
            archive->Connection().ExecSQL(QStringLiteral("INSERT INTO document (docid, applname, doctype, name) "
                                                         "VALUES (:id, 'Brief', 'O', 'Nachtrag')"),
                                          {id});
        archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET filename = '/nirgends/doc' || docid"));
        window->StoreMainDatasource(zedsDoc);
        window->MainGrid().SetActiveView(&view());
        window->SearchAllDocuments();
    }
    TGridTableView& view() { return window->MainGrid().tvDocument(); }
    void select(std::initializer_list<int> ids)
    {
        for (int id : ids)
            view().SelectRow(view().FindRowByKey(id));
    }
    QList<int> selectedDocIDs()
    {
        QList<int> ids;
        for (int i = 0; i < view().SelectedRowCount(); ++i)
            ids << view().SelectedRow(i).Key.toInt();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

// Selecting by a list of docids adds the rows found and ignores empty parts, texts and docids
// that are not shown; the selection becomes a search of its own.
TEST_F(SelectionWindow, SelectByDocIDsAndSearchTheSelection)
{
    view().ClearRowSelection();
    select({1});
    window->SelectDocumentNodes(QStringLiteral("12,,x,15,99"), false);
    EXPECT_EQ(selectedDocIDs(), (QList<int>{1, 12, 15}));
    EXPECT_EQ(window->SelectedDocumentCount(), 3);
    EXPECT_TRUE(window->DocumentSelected());
    EXPECT_TRUE(window->SelectionHasOneDocType());
    window->SelectDocumentNodes(QStringLiteral("2,3"), true);
    EXPECT_EQ(selectedDocIDs(), (QList<int>{2, 3}));

    window->SearchSelectedRecords(true);
    EXPECT_EQ(shownDocIDs(), (QList<int>{2, 3}));
    EXPECT_EQ(window->SearchInfoDoc(), QStringLiteral("Suchergebnis"));
    EXPECT_EQ(window->SelectedDocumentCount(), 2);

    // Nothing selected: an empty result.
    view().ClearRowSelection();
    window->SearchSelectedRecords(false);
    EXPECT_TRUE(shownDocIDs().isEmpty());
    EXPECT_EQ(window->SelectedDocumentCount(), 0);

    // Other sources count no documents.
    window->SearchAllDocuments();
    select({1});
    window->StoreMainDatasource(zedsCont);
    EXPECT_EQ(window->SelectedDocumentCount(), 0);
    EXPECT_FALSE(window->DocumentSelected());
    EXPECT_EQ(window->SelectedContactCount(), 0);
}

// The preview shows the focused document once; asked again for the same document it shows
// nothing new unless forced, and the hint of the preview command follows every time.
TEST_F(SelectionWindow, PreviewShowsTheSameDocumentOnce)
{
    window->ShowStartPanel(true, false);
    window->show();
    window->DockPanelPreview->show();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window->DockPanelPreview->isVisible());
    window->SelectDocumentByID(2);
    QAction* preview = window->MainActionList->Find(QStringLiteral("ActDocPreview"));
    ASSERT_NE(preview, nullptr);

    window->UpdatePreview(false);
    EXPECT_EQ(window->FramePreview->CurrFileName(), QStringLiteral("/nirgends/doc2"));
    const QString hint = TBarManager::ItemHint(preview);
    EXPECT_TRUE(hint.startsWith(QStringLiteral("Vorschau "))) << hint.toStdString();
    // Emptied behind the window's back: a second call for the same document leaves it so.
    window->FramePreview->DoPreview(nullptr, true, zedsCont);
    window->UpdatePreview(false);
    EXPECT_TRUE(window->FramePreview->CurrFileName().isEmpty());
    EXPECT_TRUE(TBarManager::ItemHint(preview).startsWith(QStringLiteral("Vorschau ")));
    window->UpdatePreview(true);
    EXPECT_EQ(window->FramePreview->CurrFileName(), QStringLiteral("/nirgends/doc2"));
    window->SelectDocumentByID(3);
    window->UpdatePreview(false);
    EXPECT_EQ(window->FramePreview->CurrFileName(), QStringLiteral("/nirgends/doc3"));

    // A hidden preview dock does nothing.
    window->DockPanelPreview->hide();
    window->SelectDocumentByID(4);
    window->UpdatePreview(true);
    EXPECT_EQ(window->FramePreview->CurrFileName(), QStringLiteral("/nirgends/doc3"));
}

// The handlers are on their actions and set them from the window's state; the document-type
// commands follow the selection without the application database.
TEST_F(SelectionWindow, HandlersFollowTheWindow)
{
    window->show();
    TZeAction* selection = window->ZeAction(QStringLiteral("ActSearchSelection"));
    TZeAction* open = window->ZeAction(QStringLiteral("ActDocOpen"));
    ASSERT_TRUE(selection && open);
    // The commands' own handlers come with their commands; a stand-in lets them be enabled.
    selection->SetHandler([] {});
    open->SetHandler([] {});
    view().ClearRowSelection();
    selection->Update();
    EXPECT_FALSE(selection->isEnabled());
    select({2});
    selection->Update();
    EXPECT_TRUE(selection->isEnabled());

    TZeAction* del = window->ZeAction(QStringLiteral("ActDocDelete"));
    ASSERT_NE(del, nullptr);
    del->SetHandler([] {});
    // The fixture's documents belong to other users; the archive asks the window about
    // protected actions once the central data module wires it.
    archivePlace.config.AllowDeleteAll = true;
    archive->OnGetActionProtect = [](auto*, const QString&, bool& isProtected) { isProtected = false; };
    del->Update();
    EXPECT_TRUE(del->isEnabled());

    window->EnableDocTypeCommands();
    EXPECT_TRUE(open->isEnabled());
    view().ClearRowSelection();
    del->Update();
    EXPECT_FALSE(del->isEnabled());
    window->EnableDocTypeCommands();
    EXPECT_FALSE(open->isEnabled());
    window->StoreMainDatasource(zedsNone);
    select({2});
    window->EnableDocTypeCommands();
    EXPECT_FALSE(open->isEnabled());

    // "Immer geöffnet" becomes the setting and reaches the grid.
    TZeAction* expand = window->ZeAction(QStringLiteral("ActViewGroupsAlwaysExpand"));
    ASSERT_NE(expand, nullptr);
    const bool before = view().GroupsAlwaysExpanded();
    expand->trigger();
    ASSERT_NE(Configuration(), nullptr);
    EXPECT_EQ(Configuration()->GroupsAlwaysExpand, !before);
    EXPECT_EQ(view().GroupsAlwaysExpanded(), !before);
}

// The grid-editing command mirrors the shown view's editing option, which is off until switched
// on: while off the grid shows its source's hint and editing cannot be switched on among the
// archived documents or in the trash; while on the command is checked and enabled and the grid
// shows the command's own hint. Without an archive or a source the hint is left alone.
TEST_F(SelectionWindow, GridEditingFollowsTheViewsOption)
{
    window->show();
    TZeAction* editing = window->ZeAction(QStringLiteral("ActViewGridEditing"));
    ASSERT_NE(editing, nullptr);
    editing->SetHandler([] {});
    const QString own = QStringLiteral("Editieren in der Tabelle");
    window->BarManager->SetItemHint(editing, own);
    // As the window comes up: no editing, so none among the archived documents.
    EXPECT_FALSE(view().Editing());
    EXPECT_EQ(view().editTriggers(), QAbstractItemView::NoEditTriggers);
    window->StoreMainDatasource(zedsArch);
    editing->Update();
    EXPECT_FALSE(editing->isEnabled());
    const struct {
        const char* what;
        TZeMainDatasource source;
        bool viewEditing;
        bool enabled;
        const char* hint;  // null: the command's own hint
    } cases[] = {
        {"archived", zedsArch, false, false, "Suchergebnis, Doppelklick öffnet das Dokument"},
        {"trash", zedsTrash, false, false, "Doppelklick stellt Dokument wieder her"},
        {"contacts", zedsCont, false, false, "Suchergebnis, Doppelklick zum Bearbeiten des Kontakts"},
        {"to-dos", zedsTodo, false, false, "Suchergebnis, Doppelklick zum Bearbeiten der Aufgabe"},
        {"trash while editing", zedsTrash, true, true, nullptr},
        {"archived while editing", zedsArch, true, true, nullptr},
        {"documents while editing", zedsDoc, true, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        window->StoreMainDatasource(c.source);
        view().SetEditing(c.viewEditing);
        EXPECT_EQ(view().editTriggers() != QAbstractItemView::NoEditTriggers, c.viewEditing);
        editing->Update();
        EXPECT_EQ(editing->isChecked(), c.viewEditing);
        EXPECT_EQ(editing->isEnabled(), c.enabled);
        EXPECT_EQ(window->cxDBGridDoc->toolTip(), c.hint ? QString::fromUtf8(c.hint) : own);
    }
    view().SetEditing(false);
    window->StoreMainDatasource(zedsDoc);
    editing->Update();
    EXPECT_FALSE(editing->isChecked());
    EXPECT_EQ(window->cxDBGridDoc->toolTip(), QStringLiteral("Suchergebnis, Doppelklick öffnet das Dokument"));

    window->cxDBGridDoc->setToolTip(QStringLiteral("vorher"));
    window->StoreMainDatasource(zedsNone);
    editing->Update();
    EXPECT_EQ(window->cxDBGridDoc->toolTip(), QStringLiteral("vorher"));
    window->StoreMainDatasource(zedsDoc);
    window->GridColumns().Archive = nullptr;
    editing->Update();
    window->GridColumns().Archive = archive.get();
    EXPECT_FALSE(editing->isEnabled());
    EXPECT_EQ(window->cxDBGridDoc->toolTip(), QStringLiteral("vorher"));
}

// One type among the selected documents, or two: in a grouped view (group rows are no documents)
// and in grid mode (read from the document query, which returns to its record).
TEST_F(SelectionWindow, SelectionHasOneDocTypeInBothModes)
{
    archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET applname = 'Rechnung' WHERE docid = 3"));
    for (const bool grouped : {true, false}) {
        SCOPED_TRACE(grouped ? "grouped" : "grid mode");
        view().SetLoadAllRecords(grouped, false);
        window->SearchAllDocuments();
        if (grouped) {
            ASSERT_TRUE(view().GroupBy(*view().ColumnByFieldName(QStringLiteral("project"))));
        }
        const struct {
            std::initializer_list<int> selected;
            bool one;
        } cases[] = {{{1, 3}, false}, {{3, 2, 1}, false}, {{1, 2, 4}, true}, {{3}, true}, {{}, true}};
        for (const auto& c : cases) {
            view().ClearRowSelection();
            view().SetFocusedRow(view().FindRowByKey(2));
            select(c.selected);
            EXPECT_EQ(window->SelectionHasOneDocType(), c.one) << c.selected.size();
            EXPECT_EQ(archive->CurrDocID(), 2);
        }
        if (!grouped)
            continue;
        // Only group rows: no document, so no one type.
        view().ClearRowSelection();
        for (int g : {0, 1})
            view().selectionModel()->select(view().Proxy()->index(g, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        ASSERT_EQ(view().SelectedRowCount(), 2);
        EXPECT_FALSE(window->SelectionHasOneDocType());
        view().UngroupAll();
    }
}

// In a grouped view a selected group row is no document: the count and the index of
// LocateSelectedDocument both go over the data rows, so a walk up to the count reaches every
// selected document.
TEST_F(SelectionWindow, SelectedDocumentsAreCountedAndReachedOverDataRowsOnly)
{
    view().SetLoadAllRecords(true, false);
    window->SearchAllDocuments();
    ASSERT_TRUE(view().GroupBy(*view().ColumnByFieldName(QStringLiteral("project"))));
    view().ClearRowSelection();
    view().selectionModel()->select(view().Proxy()->index(0, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    select({3, 12, 1});
    ASSERT_EQ(view().SelectedRowCount(), 4);
    ASSERT_EQ(window->SelectedDocumentCount(), 3);
    QList<int> reached;
    for (int i = 0; i < window->SelectedDocumentCount(); ++i)
        if (window->LocateSelectedDocument(i))
            reached << archive->CurrDocID();
    EXPECT_EQ(reached, (QList<int>{3, 12, 1})) << "in selection order";
    EXPECT_FALSE(window->LocateSelectedDocument(3));
    EXPECT_FALSE(window->LocateSelectedDocument(-1));
    view().UngroupAll();
}

// Protecting needs the focused PDF document itself among the selected rows; a row selected before
// the grid got another column is still selected.
TEST_F(SelectionWindow, ProtectNeedsTheFocusedPdfSelected)
{
    archivePlace.openApplDB();
    archivePlace.addDocumentType(QStringLiteral("Brief"), QStringLiteral("pdf"), "D");
    window->GridColumns().ApplDB = &archivePlace.applDB;
    ASSERT_TRUE(archivePlace.applDB.LocateApplication(QStringLiteral("Brief")));
    archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET doctype = 'D'"));
    archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET filename = :f WHERE docid = 2"),
                                  {path(QStringLiteral("vertrag.pdf"))});
    window->SearchAllDocuments();
    TZeAction* protect = window->ZeAction(QStringLiteral("ActEditProtectDoc"));
    ASSERT_NE(protect, nullptr);
    protect->SetHandler([] {});
    const struct {
        const char* what;
        int focused;
        std::initializer_list<int> selected;
        bool enabled;
    } cases[] = {
        {"the PDF focused and selected", 2, {2}, true},
        {"the PDF focused, not selected", 2, {1}, false},
        {"the PDF focused, among others", 2, {1, 2, 3}, true},
        {"another focused", 1, {1, 2}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        view().ClearRowSelection();
        view().SetFocusedRow(view().FindRowByKey(c.focused));
        select(c.selected);
        window->EnableDocTypeCommands();
        EXPECT_EQ(protect->isEnabled(), c.enabled);
    }
    view().ClearRowSelection();
    view().SetFocusedRow(view().FindRowByKey(2));
    select({2});
    view().CreateColumn(QStringLiteral("spaeter"));
    window->EnableDocTypeCommands();
    EXPECT_TRUE(protect->isEnabled());
}

// Re-reading the focused document's file shows the file's name in the status bar while it reads
// and clears the status bar again when reading fails.
TEST_F(SelectionWindow, RefreshFullTextClearsTheStatusAfterAFailure)
{
    const QString file = path(QStringLiteral("brief.txt"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("neu");
    }
    archive->Connection().ExecSQL(
        QStringLiteral("UPDATE document SET doctype = 'D', filename = :f, filehashmd5 = 'alt' WHERE docid = 2"), {file});
    window->SearchAllDocuments();
    window->SelectDocumentByID(2);
    window->show();
    TDataSet& query = archive->QueryDoc();
    const TDataSet::TNotifyEvent beforeEdit = query.BeforeEdit;
    QString shown;
    query.BeforeEdit = [&](TDataSet&) {
        shown = window->StatusMessagePanel->text();
        throw EZeError(QStringLiteral("Datensatz gesperrt"));
    };
    window->WriteStatusBar(QStringLiteral("vorher"), false, false, false);
    EXPECT_THROW(window->RefreshCurrDocFullText(), EZeError);
    query.BeforeEdit = beforeEdit;
    EXPECT_EQ(shown, QStringLiteral("Volltextindex aktualisieren, lese Datei \"brief.txt\"..."));
    EXPECT_TRUE(window->StatusMessagePanel->text().isEmpty());
}

// After a walk over the selection fails, the wait cursor goes first: it is gone before the
// document query returns to its record, which happens with its controls enabled again.
TEST_F(SelectionWindow, FailedWalkRestoresTheCursorFirst)
{
    archive->Connection().ExecSQL(QStringLiteral("UPDATE document SET receiptdate = NULL WHERE docid = 3"));
    window->SearchAllDocuments();
    view().ClearRowSelection();
    view().SetFocusedRow(view().FindRowByKey(4));
    select({1, 2, 3});
    TDataSet& query = archive->QueryDoc();
    const TDataSet::TNotifyEvent afterScroll = query.AfterScroll;
    QList<std::pair<bool, bool>> moves;  // wait cursor shown, controls disabled
    query.AfterScroll = [&](TDataSet& ds) {
        if (afterScroll)
            afterScroll(ds);
        moves.append({QGuiApplication::overrideCursor() != nullptr, ds.ControlsDisabled()});
    };
    QStringList list{QStringLiteral("vorher")};
    EXPECT_ANY_THROW(window->DocSelectionGetFieldValues(QStringLiteral("docid"), list, QStringLiteral("receiptdate")));
    query.AfterScroll = afterScroll;
    EXPECT_EQ(list, QStringList{QStringLiteral("vorher")});
    EXPECT_EQ(archive->CurrDocID(), 4);
    ASSERT_FALSE(moves.isEmpty());
    EXPECT_EQ(moves.last(), std::make_pair(false, false));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// "Immer geöffnet" without settings to keep it shows the setting again.
TEST_F(SelectionWindow, GroupsAlwaysExpandMarkWithoutSettings)
{
    TZeAction* expand = window->ZeAction(QStringLiteral("ActViewGroupsAlwaysExpand"));
    ASSERT_NE(expand, nullptr);
    const bool before = expand->isChecked();
    TConfiguration* config = SetConfiguration(nullptr);
    expand->trigger();
    SetConfiguration(config);
    EXPECT_EQ(expand->isChecked(), before);
    EXPECT_EQ(before, ConfigurationOrDefaults().GroupsAlwaysExpand);
}

// In grid mode the search of the selection selects every row of its result afterwards, also
// those not fetched yet.
TEST_F(SelectionWindow, SearchSelectionSelectsAllRowsInGridMode)
{
    view().SetLoadAllRecords(false, false);
    window->SearchAllDocuments();
    ASSERT_TRUE(view().GridMode());
    view().ClearRowSelection();
    select({1, 2});
    window->SelectDocumentNodes(QStringLiteral("3,4,12"), false);
    ASSERT_EQ(window->SelectedDocumentCount(), 5);
    archive->QueryDoc().FetchOptions().RowsetSize = 2;
    window->SearchSelectedRecords(true);
    EXPECT_EQ(shownDocIDs(), (QList<int>{1, 2, 3, 4, 12}));
    EXPECT_EQ(window->SelectedDocumentCount(), 5);
    EXPECT_EQ(selectedDocIDs(), (QList<int>{1, 2, 3, 4, 12}));
}

// The window with contacts besides: three contacts, one of them with a GUID text from elsewhere
// that would close the SQL literal.
class SelectionWindowContacts : public SelectionWindow {
protected:
    void SetUp() override
    {
        contactPlace.place.config.FUserSettingsPath = archivePlace.config.FUserSettingsPath;
        contactPlace.place.ui.allowUnscripted();
        ASSERT_TRUE(contactPlace.ready());
        SelectionWindow::SetUp();
        contactPlace.createTables();
        contactPlace.open(*contacts);
        for (const char* name : {"Meier", "Otto", "Quote"})
            contactPlace.insertContact(*contacts, QString::fromLatin1(name));
        contacts->Connection().ExecSQL(
            QStringLiteral("UPDATE contact SET contactguid = :bad WHERE matchcode = 'Quote'"),
            {QStringLiteral("{x') OR ('1'='1}")});
        contacts->SearchContacts(QString());
        window->GridColumns().ContactDB = contacts.get();
        window->GridColumns().CreateContactGridColumns();
        ASSERT_TRUE(window->SetMainDatasource(zedsCont));
        // The place's contact database has no field definitions: the columns are made here.
        for (const char* field : {"contactguid", "matchcode"})
            contactView().BindColumn(contactView().CreateColumn(QStringLiteral("col_") + QLatin1String(field)),
                                     QLatin1String(field));
    }
    void TearDown() override
    {
        window.reset();
        contacts->Close();
    }
    TGridTableView& contactView() { return window->MainGrid().tvContact(); }
    QStringList shownContacts()
    {
        QStringList names;
        TDataSet& query = contacts->QueryContact();
        for (query.First(); !query.Eof(); query.Next())
            names << query.FieldByName(QStringLiteral("matchcode")).AsString();
        return names;
    }

    test::ContactPlace contactPlace{test::Engine::SQLite};
    std::unique_ptr<TContactDB> contacts = contactPlace.contactDB();
};

// A contact GUID that is no GUID is left out of the search with one error-log line naming it;
// the other selected contacts are searched.
TEST_F(SelectionWindowContacts, SearchLeavesOutAContactGuidThatIsNone)
{
    ASSERT_EQ(window->MainGrid().ActiveView(), &contactView());
    contactView().ClearRowSelection();
    for (int row = 0; row < contactView().Proxy()->rowCount(); ++row)
        contactView().SelectRow(contactView().Proxy()->index(row, 0));
    ASSERT_EQ(window->SelectedContactCount(), 3);
    const qsizetype linesBefore = contactPlace.place.ui.errorLogLines().size();
    window->SearchSelectedRecords(false);
    const QStringList lines = contactPlace.place.ui.errorLogLines().mid(linesBefore);
    ASSERT_EQ(lines.size(), 1) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.first().contains(QStringLiteral("x') OR"))) << lines.first().toStdString();
    QStringList names = shownContacts();
    names.sort();
    EXPECT_EQ(names, (QStringList{"Meier", "Otto"}));
    EXPECT_EQ(window->MainGridInfo.SearchInfoContact, QStringLiteral("Suchergebnis"));
}

// The selected contacts are counted and reached in selection order; outside the contact grid
// there are none.
TEST_F(SelectionWindowContacts, SelectedContactsAreCountedAndReachedInSelectionOrder)
{
    const int matchcode = contactView().ColumnIndex(contactView().ColumnByFieldName(QStringLiteral("matchcode")));
    ASSERT_GE(matchcode, 0);
    contactView().ClearRowSelection();
    QStringList expected;
    for (int row : {2, 0}) {
        const QModelIndex index = contactView().Proxy()->index(row, 0);
        contactView().SelectRow(index);
        expected << index.siblingAtColumn(matchcode).data().toString();
    }
    ASSERT_EQ(window->SelectedContactCount(), 2);
    QStringList reached;
    for (int i = 0; i < window->SelectedContactCount(); ++i)
        if (window->LocateSelectedContact(i))
            reached << contacts->QueryContact().FieldByName(QStringLiteral("matchcode")).AsString();
    EXPECT_EQ(reached, expected);
    EXPECT_FALSE(window->LocateSelectedContact(2));
    EXPECT_FALSE(window->LocateSelectedContact(-1));

    ASSERT_TRUE(window->SetMainDatasource(zedsDoc));
    EXPECT_EQ(window->SelectedContactCount(), 0);
    EXPECT_FALSE(window->LocateSelectedContact(0));
}

// A toolbar gets an item once: at the end, or right behind the item named when that is on it.
TEST_F(SelectionWindow, AddButtonToToolbarOnce)
{
    QToolBar bar;
    QAction a(QStringLiteral("a")), b(QStringLiteral("b")), c(QStringLiteral("c")), d(QStringLiteral("d"));
    bar.addAction(&a);
    bar.addAction(&b);
    window->AddButtonToToolbar(&c, &bar, &a);
    window->AddButtonToToolbar(&c, &bar, nullptr);
    window->AddButtonToToolbar(&d, &bar, &d);
    EXPECT_EQ(bar.actions(), (QList<QAction*>{&a, &c, &b, &d}));
}

}  // namespace
}  // namespace zv
