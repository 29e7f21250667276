// Covers mainwindow/shell/app_events with the window's handlers: the application-command table,
// messages posted from a worker thread, the exception report, the wheel steps and the texts of
// other programs.

#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractItemView>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include "database/module_links.h"
#include "forms/ze_action.h"
#include "foundation/exit_step.h"
#include "foundation/platform/app_event.h"
#include "foundation/ui/form_balloon_hint.h"
#include "foundation/ze_error.h"
#include "mainwindow/grid/grid_table_view.h"
#include "mainwindow/grid/main_grid.h"
#include "mainwindow/shell/app_events.h"
#include "mainwindow/shell/form_ze_main.h"
#include "mainwindow/shell/main_actions.h"
#include "tests/mainwindow/mainwindow_support.h"

namespace zv {
namespace {

class AppEvents : public test::MainWindowTest {};

TEST(AppCommandTable, KeysAndTheirActions)
{
    struct Case {
        int key;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {Qt::Key_Back, "ActSearchPrior", nullptr},         {Qt::Key_Forward, "ActSearchNext", nullptr},
        {Qt::Key_Search, "ActSearchFulltextIndex", nullptr}, {Qt::Key_HomePage, "ActViewDtsDocument", "ActSearchReset"},
        {Qt::Key_Help, "ActHelpContents", nullptr},        {Qt::Key_Find, "ActSearchOthers", nullptr},
        {Qt::Key_New, "ActDocNewDefault", nullptr},        {Qt::Key_Open, "ActDocOpen", nullptr},
        {Qt::Key_Printer, "ActDocPrint", nullptr},         {Qt::Key_Undo, "ActEditUndo", nullptr},
        {Qt::Key_Copy, "ActEditCopy", nullptr},            {Qt::Key_Cut, "ActEditCut", nullptr},
        {Qt::Key_Paste, "ActEditPaste", nullptr},          {Qt::Key_Send, "ActDocSendToEMail", nullptr},
    };
    for (const Case& c : cases) {
        const TAppCommandDef* def = AppCommandOf(c.key);
        ASSERT_NE(def, nullptr) << c.first;
        EXPECT_STREQ(def->first, c.first);
        // EXPECT_STREQ takes two null pointers as equal, so the rows without a second action need
        // no branch of their own.
        EXPECT_STREQ(def->second, c.second) << c.first;
        // The command table names its actions as text, so the compiler would not notice a renamed
        // action; the lookup makes sure that the first name exists.
        EXPECT_TRUE(MainActionDefs().end() !=
                    std::find_if(MainActionDefs().begin(), MainActionDefs().end(),
                                 [&c](const TMainActionDef& a) { return std::string_view(a.name) == c.first; }))
            << c.first;
    }
    // Refresh runs the focused control's F5; the print-screen key is no command.
    ASSERT_NE(AppCommandOf(Qt::Key_Refresh), nullptr);
    // An entry without an action is not the same as no entry: Refresh is found but has a null
    // first, whereas the two keys below yield no entry at all.
    EXPECT_EQ(AppCommandOf(Qt::Key_Refresh)->first, nullptr);
    EXPECT_EQ(AppCommandOf(Qt::Key_Print), nullptr);
    EXPECT_EQ(AppCommandOf(Qt::Key_A), nullptr);
}

TEST(AppEventsHelpers, WheelStepsAndExceptionLogText)
{
    // One step per full 40 units of delta, with the rest dropped and the sign ignored: 119 gives
    // 2, 39 gives 0 and -40 gives 1.
    for (const auto& [delta, steps] : {std::pair{120, 3}, {119, 2}, {39, 0}, {-120, 3}, {-40, 1}})
        EXPECT_EQ(WheelScrollSteps(delta), steps) << delta;
    // The line break, two characters, becomes a single space, so the text stays on one line. The
    // exit step is added for 7, but not for -1 or 0.
    EXPECT_EQ(ApplicationExceptionLogText(QStringLiteral("Zeile 1\r\nZeile 2"), -1), QStringLiteral("Zeile 1 Zeile 2"));
    EXPECT_EQ(ApplicationExceptionLogText(QStringLiteral("Weg"), 0), QStringLiteral("Weg"));
    EXPECT_EQ(ApplicationExceptionLogText(QStringLiteral("Weg"), 7), QStringLiteral("Weg (on exit 7)"));
}

TEST_F(AppEvents, ApplicationCommandsRunEnabledActionsOnlyWhileTheWindowIsActive)
{
    const std::unique_ptr<TFormZeMain> window = createWindow();
    int opens = 0;
    // Replaces what the action does with a counter, so the key's route to the action is tested
    // without opening a document.
    window->ZeAction(QStringLiteral("ActDocOpen"))->SetHandler([&opens] { ++opens; });
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_EQ(QApplication::activeWindow(), window.get());

    const auto press = [&window](int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        // sendEvent delivers at once and does not take ownership, which is why the event may live
        // on the stack and the counters can be read right after.
        QCoreApplication::sendEvent(window.get(), &event);
    };
    press(Qt::Key_Open);
    EXPECT_EQ(opens, 1);
    // A disabled action does not run.
    int undos = 0;
    TZeAction* undo = window->ZeAction(QStringLiteral("ActEditUndo"));
    undo->SetHandler([&undos] { ++undos; });
    undo->setEnabled(false);
    press(Qt::Key_Undo);
    EXPECT_EQ(undos, 0);
    undo->setEnabled(true);
    press(Qt::Key_Undo);
    EXPECT_EQ(undos, 1);
    // The mouse's back button searches back.
    int priors = 0;
    window->ZeAction(QStringLiteral("ActSearchPrior"))->SetHandler([&priors] { ++priors; });
    QMouseEvent back(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::BackButton, Qt::BackButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &back);
    EXPECT_EQ(priors, 1);

    // Declared after the window, so it is destroyed first and the parent never deletes an object
    // on the stack. The key below still goes to the window itself; only the active window has
    // changed, and that keeps opens at 1.
    QDialog dialog(window.get());
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    press(Qt::Key_Open);
    EXPECT_EQ(opens, 1);
}

// Records the wheel events that reach a widget past the application's filters.
class WheelRecorder : public QObject {
public:
    int wheels = 0;

protected:
    // Qt runs the application's filters before those of the receiving object, so an event
    // swallowed there is not counted here.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Wheel)
            ++wheels;
        return false;
    }
};

// A vertical notch wheel over a grid scrolls it by whole steps and ends there; a horizontal
// wheel, a tilt and a touchpad's pixel scrolling go on to the grid as Qt delivers them.
TEST_F(AppEvents, TheWheelOverAGridTakesOnlyVerticalNotches)
{
    const std::unique_ptr<TFormZeMain> window = createWindow();
    window->resize(1000, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QAbstractItemView& grid = window->MainGrid().tvDocument();
    window->ShowStartPanel(true, false);
    QCoreApplication::processEvents();
    ASSERT_TRUE(grid.isVisible());
    QWidget* area = grid.viewport();
    window->setFocus();
    const QPoint local = area->rect().center();
    const QPoint global = area->mapToGlobal(local);
    // If something covered this point, the wheel would belong to another widget and the counts
    // below would say nothing about the grid.
    ASSERT_EQ(QApplication::widgetAt(global), area);
    WheelRecorder recorder;
    area->installEventFilter(&recorder);
    struct Case {
        QPoint angle;
        QPoint pixel;
        // The pixel delta matters more than the size of the turn: a vertical 120 without pixels is
        // consumed, yet the same 120 with 40 pixels passes on as touchpad scrolling.
        bool passesOn;
    };
    const Case cases[] = {
        {{0, -120}, {}, false},
        {{0, 120}, {}, false},
        {{-120, 0}, {}, true},
        {{0, -15}, {0, -6}, true},
        {{0, -120}, {0, -40}, true},
    };
    for (const Case& c : cases) {
        recorder.wheels = 0;
        QWheelEvent wheel(QPointF(local), QPointF(global), c.pixel, c.angle, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(area, &wheel);
        EXPECT_EQ(recorder.wheels, c.passesOn ? 1 : 0) << c.angle.x() << "," << c.angle.y() << " px " << c.pixel.y();
    }
    area->removeEventFilter(&recorder);
}

TEST_F(AppEvents, CodesPostedFromAWorkerReachTheWindow)
{
    const std::unique_ptr<TFormZeMain> window = createWindow();
    window->show();
    // PostAppEvent names no receiver, so the posts below depend on the window being the current
    // target.
    ASSERT_EQ(AppEventTarget(), window.get());
    const auto postFromThread = [](const std::function<void()>& posts) {
        std::unique_ptr<QThread> worker(QThread::create(posts));
        worker->start();
        // The wait must come before the unique_ptr deletes the thread, as destroying a running
        // QThread aborts the program. It also means that all posts are queued before the window
        // handles the first.
        worker->wait();
        QCoreApplication::processEvents();
    };

    postFromThread([] {
        PostAppEvent(kAppMsgFtiProgressMax, 10);
        PostAppEvent(kAppMsgFtiProgressPos, 4);
        PostAppEvent(kAppMsgSysTaskCount, 3);
        PostAppEvent(4711, 1);  // unknown: ignored
        PostAppEvent(kAppMsgDeferredMessage, QStringLiteral("{icon:x}Import fehlgeschlagen"));
    });
    EXPECT_FALSE(window->ThreadProgressBar->isHidden());
    EXPECT_EQ(window->ThreadProgressBar->width(), 80);
    EXPECT_EQ(window->ThreadProgressBar->maximum(), 10);
    EXPECT_EQ(window->ThreadProgressBar->value(), 4);
    EXPECT_EQ(window->ThreadProgressBar->toolTip(), QStringLiteral("aktualisiere Gesamtindex"));
    // The remainder is maximum minus position: 10 - 4 leaves 6 words.
    EXPECT_EQ(window->ThreadProgressBar->statusTip(), QStringLiteral("aktualisiere Gesamtindex: noch 6 Wörter"));
    EXPECT_TRUE(window->MStatusbarSysTask->isEnabled());
    EXPECT_EQ(window->MStatusbarSysTask->toolTip(), QStringLiteral("3 Systemaufgabe(n)"));
    // A QPointer turns null when the balloon is deleted, which the check after the second message
    // relies on.
    QPointer<TBalloonHint> first = window->LastThreadError();
    ASSERT_NE(first, nullptr);
    // The x is no number and the icon ends up as 3, while the marker itself is still removed from
    // the text; the later {icon:2} gives 2.
    EXPECT_EQ(first->Icon(), 3);
    EXPECT_EQ(first->Text(), QStringLiteral("Import fehlgeschlagen"));
    const QPoint corner = window->StatusBarMain->mapToGlobal(QPoint(0, 0));
    // The expectation calls the placement function itself, so this checks the anchor, 16 right and
    // 10 down from the status bar's corner, and not how the function places a balloon.
    EXPECT_EQ(first->pos(), BalloonHintPosition(corner.x() + 16, corner.y() + 10, first->screen()->geometry().height()));
    EXPECT_EQ(ui.beeps(), 1);

    // A second balloon replaces the first; the position alone never hides the progress.
    postFromThread([] {
        PostAppEvent(kAppMsgDeferredMessage, QStringLiteral("{title:Scan}{icon:2}Kein Papier"));
        PostAppEvent(kAppMsgFtiProgressPos, 10);
    });
    // processEvents leaves deferred deletions in the queue, so they are sent explicitly; otherwise
    // first could still point to the old balloon.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(first, nullptr);
    ASSERT_NE(window->LastThreadError(), nullptr);
    EXPECT_EQ(window->LastThreadError()->Title(), QStringLiteral("Scan"));
    EXPECT_EQ(window->LastThreadError()->Icon(), 2);
    EXPECT_FALSE(window->ThreadProgressBar->isHidden());

    postFromThread([] {
        PostAppEvent(kAppMsgFtiProgressMax, 0);
        PostAppEvent(kAppMsgSysTaskCount, 0);
        PostAppEvent(kAppMsgHideBalloon, 0);
    });
    EXPECT_TRUE(window->ThreadProgressBar->isHidden());
    EXPECT_FALSE(window->MStatusbarSysTask->isEnabled());
    EXPECT_EQ(window->LastThreadError(), nullptr);

    // The hint popup of 1164 at its default place, hidden by input only after its two seconds.
    PostAppEvent(kAppMsgHintPopup, QStringLiteral("Kurz notiert"));
    // Even when posted from this thread the message is only queued, so the popup appears during
    // this call.
    QCoreApplication::processEvents();
    QLabel* hint = window->HintWindow();
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), QStringLiteral("Kurz notiert"));
    EXPECT_EQ(hint->width(), 200);
    QTest::mouseClick(window->StatusBarMain, Qt::LeftButton);
    EXPECT_TRUE(hint->isVisible());
    // Stopping the timer stands in for waiting out the two seconds: the click above came too
    // early, the key below hides the popup. The lookup goes by object name, so that name must
    // stay.
    window->findChild<QTimer*>(QStringLiteral("TimerCloseHint"))->stop();
    QTest::keyClick(window->StatusBarMain, Qt::Key_A);
    EXPECT_FALSE(hint->isVisible());
}

TEST_F(AppEvents, WhatLeavesAnEventHandlerIsLoggedAndShown)
{
    const std::unique_ptr<TFormZeMain> window = createWindow();
    const TExitStepScope exiting;
    ExitStep = 4;
    ui.answer(mrOk);
    EXPECT_TRUE(HandleApplicationException(EZeError(QStringLiteral("Datei gesperrt\r\nvon Paul"))));
    ASSERT_EQ(ui.dialogs().size(), 1u);
    // The dialog keeps the line break, while the log line below has it turned into a space.
    EXPECT_EQ(ui.dialogs()[0].text, QStringLiteral("Datei gesperrt\r\nvon Paul"));
    EXPECT_EQ(ui.dialogs()[0].type, TMsgDlgType::mtError);
    const QStringList lines = ui.errorLogLines();
    EXPECT_EQ(lines.filter(QStringLiteral("Datei gesperrt von Paul (on exit 4)")).size(), 1)
        << qPrintable(lines.join(u'\n'));
}

TEST_F(AppEvents, TextsOfOtherProgramsRunAsMacroLinesOrAskToExit)
{
    const std::unique_ptr<TFormZeMain> window = createWindow();
    QStringList lines;
    const TMacroLineExpander previous = InstallMacroLineExpander([&lines](const QString& line) {
        lines << line;
        return QStringLiteral("Ergebnis");
    });
    window->CopyData(QStringLiteral("{Doc:Open}"));
    EXPECT_EQ(lines, QStringList{QStringLiteral("{Doc:Open}")});

    // The exit request in other letters: granted, but the window closes only when active.
    TZeAction* exit = window->ZeAction(QStringLiteral("ActFileExit"));
    // Withdrawn first, so that the later check proves that the request itself grants it.
    exit->SetPermissionGranted(false);
    window->show();
    QDialog dialog(window.get());
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    window->CopyData(QStringLiteral("{zeapi:actfileexit}"));
    EXPECT_TRUE(exit->PermissionGranted());
    EXPECT_TRUE(window->isVisible());
    dialog.hide();
    QApplication::setActiveWindow(window.get());
    window->CopyData(QStringLiteral("{ZEAPI:ActFileExit}"));
    EXPECT_FALSE(window->isVisible());
    // The two exit requests did not go through the expander; the count is still that of the first
    // text.
    EXPECT_EQ(lines.size(), 1);
    // The installed lambda refers to the local lines, so the previous expander has to be back in
    // place before this test returns.
    InstallMacroLineExpander(previous);
}

}  // namespace
}  // namespace zv
