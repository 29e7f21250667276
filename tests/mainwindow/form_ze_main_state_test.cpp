// Covers the main window's state display (form_ze_main_state): the full-text progress, the
// frozen and thawed information line, the status panel and items, the caption without an
// archive, the members of IMainWindowOps that now answer, and the idle work's view commands.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QTabBar>

#include "database/main_window_ops.h"
#include "forms/ze_action.h"
#include "foundation/ze_error.h"
#include "mainwindow/shell/main_actions.h"
#include "mainwindow/shell/form_ze_main.h"
#include "tests/mainwindow/mainwindow_support.h"

namespace zv {
namespace {

class MainWindowState : public test::MainWindowTest {};

TEST_F(MainWindowState, FullTextProgress)
{
    const std::unique_ptr<TFormZeMain> window = createWindow();
    QProgressBar* bar = window->ThreadProgressBar;
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(bar->width(), 0);

    window->SetFtiProgress(50, 10);
    window->SetFtiProgress(0, 0);
    EXPECT_TRUE(bar->isHidden());
    // The position alone shows the hidden bar again with the old maximum.
    window->SetFtiProgress(-1, 5);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->width(), 80);
    EXPECT_EQ(bar->maximum(), 50);
    EXPECT_EQ(bar->value(), 5);
    EXPECT_EQ(bar->statusTip(), QStringLiteral("aktualisiere Gesamtindex: noch 45 Wörter"));
    // Without an archive nothing is queued: pointing at the bar removes it.
    window->ThreadProgressBarMouseEnter();
    EXPECT_TRUE(bar->isHidden());
}

// The position counts from 0 and stays within the maximum, whichever message comes first.
TEST_F(MainWindowState, FullTextProgressStaysInItsRange)
{
    const std::unique_ptr<TFormZeMain> window = createWindow();
    QProgressBar* bar = window->ThreadProgressBar;
    struct Case {
        std::vector<std::pair<int, int>> calls;  // (maximum, position)
        int value;
        int left;
    };
    const Case cases[] = {
        {{{20, -1}}, 0, 20},
        {{{20, -1}, {-1, 25}}, 20, 0},
        {{{20, 15}, {10, -1}}, 10, 0},
        {{{20, 15}, {30, -1}}, 15, 15},
        {{{20, 5}, {0, 0}, {30, -1}}, 0, 30},
    };
    for (const Case& c : cases) {
        window->SetFtiProgress(0, 0);
        for (const auto& [maximum, position] : c.calls)
            window->SetFtiProgress(maximum, position);
        const QString calls = QString::number(c.calls.size()) + QStringLiteral(" calls, last max ") +
                              QString::number(c.calls.back().first);
        EXPECT_EQ(bar->value(), c.value) << qPrintable(calls);
        EXPECT_EQ(bar->statusTip().toStdString(),
                  QStringLiteral("aktualisiere Gesamtindex: noch %1 Wörter").arg(c.left).toStdString())
            << qPrintable(calls);
    }
}

TEST_F(MainWindowState, TheInfoLineIsRebuiltOnlyWhenThawedCompletely)
{
    const std::unique_ptr<TFormZeMain> window = createWindow();
    window->MainGridInfo.SearchInfoDoc = QStringLiteral("Titel = Angebot");
    window->UpdateMainGridInfo(false);
    EXPECT_TRUE(window->LinkLabelTableInfo->isHidden());

    window->LockGridInfo();
    window->UnlockGridInfo();
    EXPECT_TRUE(window->LinkLabelTableInfo->isHidden());
    window->UnlockGridInfo();
    EXPECT_FALSE(window->LinkLabelTableInfo->isHidden());
    EXPECT_EQ(window->LinkLabelTableInfo->text(),
              QStringLiteral("Dokumententabelle: Titel = Angebot, 0 Dokumente, 0 markiert "));
    EXPECT_EQ(window->MainGridInfo.StoredSearchHint, QStringLiteral("Titel = Angebot, 0 Dokumente"));
    // Counting ends with the application's hint in the message panel again.
    EXPECT_EQ(window->StatusMessagePanel->text(), QString());

}

TEST_F(MainWindowState, StatusPanelItemsAndCaption)
{
    const std::unique_ptr<TFormZeMain> window = createWindow();
    IMainWindowOps* ops = MainWindowOps();
    ops->WriteStatusBar(QStringLiteral("Importiere <b>3</b> Dateien"), true, true, true);
    EXPECT_EQ(window->StatusMessagePanel->text(), QStringLiteral("Importiere <b>3</b> Dateien"));
    EXPECT_EQ(window->StatusMessagePanel->textFormat(), Qt::PlainText);
    EXPECT_EQ(ui.errorLogLines().filter(QStringLiteral("Importiere <b>3</b> Dateien")).size(), 1);
    window->WriteStatusBarFmt(QStringLiteral("%d von %d"), {2, 9}, false);
    EXPECT_EQ(window->StatusMessagePanel->text(), QStringLiteral("2 von 9"));
    EXPECT_EQ(ui.errorLogLines().size(), 1);

    window->SetSysTaskCount(0);
    EXPECT_FALSE(window->MStatusbarSysTask->isEnabled());
    EXPECT_EQ(window->MStatusbarSysTask->toolTip(), QStringLiteral("0 Systemaufgabe(n)"));
    window->UpdateStatusBarWormMode();
    EXPECT_FALSE(window->MStatusbarGoBD->isEnabled());
    EXPECT_EQ(window->MStatusbarGoBD->toolTip(), QStringLiteral("Standardarchiv ohne GoBD-Modus"));
    window->UpdateStatusBarDocFile();
    EXPECT_FALSE(window->MStatusbarDocFile->isEnabled());
    EXPECT_EQ(window->MStatusbarDocFile->toolTip(), QStringLiteral("Keine Warnung"));

    config.UsernameInTitle = false;
    ops->SetMainFormCaption();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Kein Archiv - Zevara 23.0 x64"));
    setArguments({QStringLiteral("/WriteErrorsToFile=") + path(QStringLiteral("fehler.log"))});
    ops->SetMainFormCaption();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Kein Archiv - Zevara 23.0 x64 - WriteErrorsToFile"));

    // A hint near the information panel, in the width asked for.
    ops->ShowHintPopup(THintPopupRequest{QStringLiteral("Dokumenttyp angelegt")});
    ASSERT_NE(window->HintWindow(), nullptr);
    EXPECT_EQ(window->HintWindow()->width(), 300);
    EXPECT_EQ(window->HintWindow()->pos(), window->PanelTableInfo->mapToGlobal(QPoint(20, 20)));
}

TEST_F(MainWindowState, IdleTimeEnablesTheViewCommandsAndTheirTabs)
{
    const std::unique_ptr<TFormZeMain> window = createWindow();
    TZeAction* contacts = window->ZeAction(QStringLiteral("ActViewContact"));
    TZeAction* archive = window->ZeAction(QStringLiteral("ActViewDtsDocArchive"));
    contacts->SetHandler([] {});
    archive->SetHandler([] {});
    int updates = 0;
    window->ZeAction(QStringLiteral("ActDocOpen"))->SetUpdateHandler([&updates] { ++updates; });

    window->ApplicationIdle();
    EXPECT_TRUE(contacts->isEnabled());
    EXPECT_TRUE(window->TabControlGrid->isTabEnabled(2));
    // No archive is connected.
    EXPECT_FALSE(archive->isEnabled());
    EXPECT_FALSE(window->TabControlGrid->isTabEnabled(1));
    EXPECT_EQ(updates, 1);

    contacts->setVisible(false);
    window->ApplicationIdle();
    EXPECT_FALSE(window->TabControlGrid->isTabEnabled(2));

    // The stored-SQL menu follows the other-fields menu; the to-do tab is highlighted only while
    // the scheduler has reminders, and it has none yet.
    auto* sqlMenu = new QMenu(window.get());
    sqlMenu->setObjectName(QStringLiteral("MSearchSqlMenuItems"));
    window->TabControlGrid->SetTabHighlighted(3, true);
    for (const bool enabled : {false, true}) {
        window->MSearchOtherDocFields->menuAction()->setEnabled(enabled);
        sqlMenu->menuAction()->setEnabled(!enabled);
        window->ApplicationIdle();
        EXPECT_EQ(sqlMenu->menuAction()->isEnabled(), enabled);
    }
    EXPECT_FALSE(window->TabControlGrid->TabHighlighted(3));
}

// Each update handler runs on its own: the first action's failure is reported once under its
// name, and every later handler still runs; a report the handler raised itself passes unwrapped.
TEST_F(MainWindowState, AFailingUpdateHandlerLeavesTheOthersRunning)
{
    const std::unique_ptr<TFormZeMain> window = createWindow();
    QList<TZeAction*> actions;
    for (QAction* action : window->MainActionList->Actions())
        if (auto* zeAction = qobject_cast<TZeAction*>(action))
            actions << zeAction;
    ASSERT_GE(actions.size(), 3);
    TZeAction* failing = actions.first();
    TZeAction* reporting = actions.at(1);
    int updates = 0;
    for (TZeAction* action : actions.mid(2))
        action->SetUpdateHandler([&updates] { ++updates; });
    failing->SetUpdateHandler([] { throw EZeError(QStringLiteral("Feld fehlt")); });
    reporting->SetUpdateHandler([&window] {
        window->ActionUpdateError(QStringLiteral("Eigene"), EZeError(QStringLiteral("Liste leer")));
    });

    config.ShowActUpdException = false;
    window->ApplicationIdle();
    window->ApplicationIdle();
    EXPECT_EQ(updates, 2 * (actions.size() - 2));
    const QStringList lines = ui.errorLogLines();
    EXPECT_EQ(lines.filter(QStringLiteral("(") + failing->objectName() + u')').size(), 1)
        << qPrintable(lines.join(u'\n'));
    EXPECT_EQ(lines.filter(QStringLiteral("(Eigene)")).size(), 1);
    EXPECT_TRUE(lines.filter(QStringLiteral("ApplicationIdle")).isEmpty());
    EXPECT_TRUE(ui.dialogs().empty());

    // Shown on request: each new report once, as its handler's, through the exception box.
    config.ShowActUpdException = true;
    TZeAction* third = actions.at(2);
    third->SetUpdateHandler([] { throw EZeError(QStringLiteral("Wert fehlt")); });
    reporting->SetUpdateHandler([&window] {
        window->ActionUpdateError(QStringLiteral("Eigene2"), EZeError(QStringLiteral("Liste leer")));
    });
    ui.answer(mrOk);
    ui.answer(mrOk);
    updates = 0;
    window->ApplicationIdle();
    EXPECT_EQ(updates, actions.size() - 3);
    ASSERT_EQ(ui.dialogs().size(), 2u);
    QStringList shown;
    for (const TaskDialogRequest& dialog : ui.dialogs())
        shown << dialog.text;
    shown.sort();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Liste leer\r\n(Eigene2)"),
                                  QStringLiteral("Wert fehlt\r\n(") + third->objectName() + u')'}));
}

}  // namespace
}  // namespace zv
