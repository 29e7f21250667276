#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include "archive/archive_db.h"
#include "archive/retention_periods.h"
#include "database/dataaccess/dataset.h"
#include "forms/form_db_edit.h"
#include "forms/form_db_edit_extensions.h"
#include "forms/form_db_edit_info.h"
#include "forms/form_db_edit_install_points.h"
#include "forms/frame_combine_grid.h"
#include "forms/preview_frame.h"
#include "forms/ze_action.h"
#include "foundation/common_helpers.h"
#include "tests/forms/form_db_edit_fixture.h"

namespace zv {
namespace {

const bool kPointsRegistered = (RegisterFormDBEditInstallPoints(), true);

class FormDBEditInfo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kPointsRegistered);
        ASSERT_TRUE(f.ready());
    }

    TFormDBEdit& form() { return *f.form; }
    void show(QWidget* tab) { form().PageControl->setCurrentWidget(tab); }
    int versionRows()
    {
        TDataSet& versions = f.archive->QueryDocVers();
        return versions.Active() ? versions.RecordCount() : -1;
    }

    test::InstalledExtensions installed{&InstallFormDBEditInfo};
    test::DBEditPlace f;
};

TEST_F(FormDBEditInfo, VersionsAreQueriedOncePerShowingUntilMarkedAgain)
{
    f.exec(QStringLiteral("INSERT INTO docvers (docid, docvers, name) VALUES (1, 1, 'Erste')"));
    f.archive->QueryDoc().Edit();
    f.showIn(demEdit);
    show(form().TabShDocVers);
    EXPECT_EQ(versionRows(), 1);
    EXPECT_FALSE(form().State.FMustUpdateDocVers);

    f.exec(QStringLiteral("INSERT INTO docvers (docid, docvers, name) VALUES (1, 2, 'Zweite')"));
    show(form().TabShFile);
    show(form().TabShDocVers);
    EXPECT_EQ(versionRows(), 1) << "the second switch does not query again";

    // The file moved to the archive's own name on the File tab.
    show(form().TabShFile);
    InstallFormDBEditFileTab();
    f.place.ui.answer(mrYes);
    form().ActFileSetToAuto->trigger();
    ASSERT_FALSE(QFileInfo::exists(f.file)) << "moved";
    show(form().TabShDocVers);
    EXPECT_EQ(versionRows(), 2);
    f.archive->QueryDoc().Cancel();
}

TEST_F(FormDBEditInfo, TheVersionMenuHoldsTheMainWindowsCommandsThatExistAndHelp)
{
    f.showIn(demEdit);
    QMenu* menu = PopupMenuDocVer(form());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1) << "no commands installed: help alone";
    EXPECT_EQ(menu->actions().at(0), form().PopupMenuDocVersHelp);

    TZeAction newVersion(nullptr);
    TZeAction open(nullptr);
    f.mainWindow.versionActions = {{QStringLiteral("ActDocVersNew"), &newVersion},
                                   {QStringLiteral("ActDocVersOpen"), &open}};
    menu = PopupMenuDocVer(form());
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0], &newVersion);
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2], &open);
    EXPECT_TRUE(items[3]->isSeparator());
    EXPECT_EQ(items[4], form().PopupMenuDocVersHelp);
    EXPECT_TRUE(f.mainWindow.calls.contains(QStringLiteral("enable version actions")));

    form().PopupMenuDocVersHelp->trigger();
    EXPECT_EQ(f.helpTopics, QList<int>{2200});

    // A double click on a version opens it; with Alt held it edits the version's record.
    f.exec(QStringLiteral("INSERT INTO docvers (docid, docvers, name) VALUES (1, 1, 'Erste')"));
    show(form().TabShDocVers);
    QTableView* grid = form().cxDBGridDocVers;
    ASSERT_GT(grid->model()->rowCount(), 0);
    const QPoint cell = grid->visualRect(grid->model()->index(0, grid->columnAt(1))).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell);  // the row selected first
    for (const auto& [modifiers, action] : {std::pair{Qt::AltModifier, "ActDocVersEditDB"},
                                            std::pair{Qt::NoModifier, "ActDocVersOpen"}}) {
        SCOPED_TRACE(action);
        f.mainWindow.calls.clear();
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, modifiers, cell);
        EXPECT_EQ(f.mainWindow.calls, QStringList{QStringLiteral("execute ") + QLatin1String(action)});
    }
    f.mainWindow.versionActions.clear();
}

TEST_F(FormDBEditInfo, TheLinksTabLoadsTheDocumentsLinksInThePlainModeAndClosingClosesThem)
{
    f.archive->CombineDocumentsTogether({QStringLiteral("1"), QStringLiteral("2")}, QStringLiteral("Akte"));
    f.showDocument(1);
    f.showIn(demEdit);
    ASSERT_TRUE(f.shownTabs().contains(QStringLiteral("TabShCombine")));
    TFrameCombineGrid* frame = FormDBEditCombineFrame(form());
    ASSERT_NE(frame, nullptr);
    show(form().TabShCombine);
    EXPECT_TRUE(frame->DataLoaded());
    EXPECT_EQ(frame->CombinationMode(), edcmNone);
    EXPECT_EQ(frame->DatasetSelDocs()->RecordCount(), 2);
    form().CloseWithResult(mrCancel);
    EXPECT_FALSE(frame->DataLoaded());
}

TEST_F(FormDBEditInfo, ADatabaseErrorOfTheLinksReachesTheUserAndLeavesTheTabEmpty)
{
    f.archive->CombineDocumentsTogether({QStringLiteral("1"), QStringLiteral("2")}, QStringLiteral("Akte"));
    f.showDocument(1);
    f.showIn(demEdit);
    show(form().TabShCombine);
    show(form().TabShFile);
    f.exec(QStringLiteral("DROP TABLE doccombin"));
    f.place.ui.answer(mrOk);
    show(form().TabShCombine);
    ASSERT_FALSE(f.place.ui.dialogs().empty());
    EXPECT_EQ(f.place.ui.dialogs().back().type, TMsgDlgType::mtError);
    TFrameCombineGrid* frame = FormDBEditCombineFrame(form());
    EXPECT_FALSE(frame->DataLoaded());
    EXPECT_EQ(frame->View(TCombineGridTab::SelectedDocs)->model()->rowCount(), 0);
    form().CloseWithResult(mrCancel);
}

TEST_F(FormDBEditInfo, TheToDoTabShowsThisArchivesToDosOfThisDocumentOnly)
{
    QStandardItemModel todos(0, 3);
    const QStringList names{"tvTodoColumncaption", "tvTodoColumndbguid", "tvTodoColumnfkguid"};
    const auto guid = [](const QUuid& id) { return id.toString(QUuid::WithBraces); };
    const QString here = guid(f.archive->DBGuid());
    const QString elsewhere = guid(QUuid::createUuid());
    const QString one = guid(DocIDToGuid(1)).toLower();
    const QString two = guid(DocIDToGuid(2));
    const struct {
        const char* caption;
        QString db;
        QString fk;
    } rows[] = {{"hier", here, one}, {"anderes Archiv", elsewhere, one}, {"anderes Dokument", here, two}};
    for (const auto& row : rows)
        todos.appendRow({new QStandardItem(QLatin1String(row.caption)), new QStandardItem(row.db),
                         new QStandardItem(row.fk)});

    f.showIn(demEdit);
    show(form().TabShToDo);
    EXPECT_TRUE(form().State.FMustUpdateTodo) << "no columns yet: tried again next time";

    // Columns, but not yet the two GUID columns: no to-do is shown, none of another document.
    f.mainWindow.todoModel = &todos;
    show(form().TabShFile);
    show(form().TabShToDo);
    EXPECT_TRUE(form().State.FMustUpdateTodo);
    ASSERT_NE(form().cxDBGridToDo->model(), nullptr);
    EXPECT_EQ(form().cxDBGridToDo->model()->rowCount(), 0);

    for (int column = 0; column < 3; ++column)
        todos.setHeaderData(column, Qt::Horizontal, names[column], Qt::UserRole);
    show(form().TabShFile);
    show(form().TabShToDo);
    EXPECT_FALSE(form().State.FMustUpdateTodo);
    QAbstractItemModel* shown = form().cxDBGridToDo->model();
    ASSERT_EQ(shown->rowCount(), 1);
    EXPECT_EQ(shown->index(0, 0).data().toString(), QStringLiteral("hier"));
    EXPECT_TRUE(f.mainWindow.calls.contains(QStringLiteral("scheduler on")));
    form().CloseWithResult(mrCancel);
    EXPECT_EQ(f.mainWindow.calls.last(), QStringLiteral("scheduler off"));
    form().cxDBGridToDo->setModel(nullptr);
    f.mainWindow.todoModel = nullptr;
}

TEST_F(FormDBEditInfo, TheProtocolTabReadsTheHistoryOnceForTheEditingModes)
{
    f.place.config.CreateProtocol = true;
    f.archive->WriteProtocol(1, QStringLiteral("Erster Eintrag"), jtInfo, false);
    f.showIn(demEdit);
    show(form().TabShProtocol);
    EXPECT_FALSE(form().State.FMustUpdatePrtcl);
    EXPECT_EQ(f.archive->QueryHistory().RecordCount(), 1);

    f.archive->QueryHistory().Close();
    f.showIn(demReplaceValues);
    show(form().TabShProtocol);
    EXPECT_TRUE(form().State.FMustUpdatePrtcl) << "not in field replacement";
    EXPECT_FALSE(f.archive->QueryHistory().Active());
}

TEST_F(FormDBEditInfo, ADocumentStateThatLocksThePreviewShowsNoPreview)
{
    f.mainWindow.actions[QStringLiteral("ActDocPreview")] = {true, {}, {}};
    f.place.config.LockedDocuments = {QStringLiteral("gesperrt=.actdocpreview.")};
    f.exec(QStringLiteral("UPDATE document SET state='gesperrt' WHERE docid=1"));
    f.showDocument(1);
    f.showIn(demEdit);
    show(form().TabShPreview);
    EXPECT_EQ(form().FrameZePreview->LabelError()->text(),
              QStringLiteral("Diese Funktion wurde vom Administrator gesperrt."));

    f.place.config.LockedDocuments.clear();
    f.showIn(demEdit);
    show(form().TabShFile);
    show(form().TabShPreview);
    EXPECT_TRUE(form().FrameZePreview->LabelError()->isHidden()) << "the same document, no longer locked";
    f.mainWindow.actions.clear();
}

TEST_F(FormDBEditInfo, TheRetentionLinkTellsDateCategoryAndPeriod)
{
    f.archive->RetentionPeriods().AddOrEditPeriod(QStringLiteral("Rechnung"), 10);
    f.showIn(demEdit);
    form().SetEditFieldValue(QStringLiteral("category"), QStringLiteral("Rechnung"));
    form().SetEditFieldValue(QStringLiteral("receiptdate"), QStringLiteral("05.03.2024"));
    f.place.ui.answer(mrOk);
    emit form().LinkLabelRetentionInfo->linkActivated(QStringLiteral("x"));
    ASSERT_FALSE(f.place.ui.dialogs().empty());
    const TaskDialogRequest message = f.place.ui.dialogs().back();
    EXPECT_EQ(message.title, QStringLiteral("Aufbewahrungsfrist"));
    EXPECT_EQ(message.text, QStringLiteral("Belegdatum: 05.03.2024\r\nKategorie: Rechnung\r\nAufbewahrungsfrist: ")
                                + f.archive->RetentionPeriods().PeriodText(QStringLiteral("Rechnung")));
    EXPECT_EQ(message.helpContext, 5916);
    form().CloseWithResult(mrCancel);
}

}  // namespace
}  // namespace zv
