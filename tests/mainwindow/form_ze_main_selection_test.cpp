// Unit: form_ze_main_selection and form_ze_main_enabling (the window's selection methods, the
// preview that follows the focused document, the update handlers on the window's actions)
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDockWidget>
#include <QToolBar>

#include "forms/preview_frame.h"
#include "forms/ze_action.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui/bar_manager.h"
#include "mainwindow/grid/grid_table_view.h"
#include "mainwindow/grid/main_grid.h"
#include "mainwindow/shell/main_actions.h"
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
