// Units: ui_seams (error log, off-thread messages), app_event (markers), form_balloon_hint (hints).
#include <gtest/gtest.h>

#include <sys/file.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>

#include "foundation/platform/app_event.h"
#include "foundation/ui/form_balloon_hint.h"
#include "foundation/ui/install_dialogs.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

TEST(ErrorLogLockTest, AnAppendWaitsForTheLockOfAnotherWriter)
{
    test::ScriptedSeams ui;
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("Error.log"));
    QFile other(log);
    ASSERT_TRUE(other.open(QIODevice::ReadWrite));
    // Another process's lock: flock locks conflict between separate opens of the file.
    ASSERT_EQ(flock(other.handle(), LOCK_EX), 0);

    std::atomic<bool> done{false};
    std::thread writer([&] {
        WriteErrorLog(QStringLiteral("gewartet"), log);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(done.load());
    EXPECT_EQ(QFileInfo(log).size(), 0);
    flock(other.handle(), LOCK_UN);
    writer.join();
    QFile result(log);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    EXPECT_EQ(result.readAll(), QByteArray("\xEF\xBB\xBF[Test]: gewartet\r\n"));
}

TEST(ErrorMessageThreadTest, OffTheMainThreadAMessageIsDeferredInsteadOfShown)
{
    test::ScriptedSeams ui;  // an unexpected dialog fails the test
    std::thread worker([] { ShowErrorMessage(QStringLiteral("Fehler im Hintergrund"), QStringLiteral("Import")); });
    worker.join();
    EXPECT_EQ(ui.deferredMessages(), QStringList{QStringLiteral("{title:Import}Fehler im Hintergrund")});
    EXPECT_TRUE(ui.dialogs().empty());
}

TEST(ErrorMessageThreadTest, AnUnwritableErrorLogStillShowsTheMessage)
{
    test::ScriptedSeams ui;
    const auto previous =
        InstallErrorLogFileNameProvider([] { return QStringLiteral("/nonexistent-folder/Logs/Error.log"); });
    ui.answer(mrOk);
    EXPECT_NO_THROW(ShowErrorMessage(QStringLiteral("Trotzdem sichtbar")));
    InstallErrorLogFileNameProvider(previous);
    ASSERT_EQ(ui.dialogs().size(), 1u);
    EXPECT_EQ(ui.dialogs()[0].text, QStringLiteral("Trotzdem sichtbar"));
}

TEST(DeferredMessageTest, MarkersAreTakenApart)
{
    struct Case {
        const char* marked;
        int icon;
        const char* title;
        const char* text;
    };
    const Case cases[] = {
        {"{icon:2}{title:Import}Achtung", 2, "Import", "Achtung"},
        {"Nur Text", 3, "Zevara", "Nur Text"},
        {"{icon:1}Info", 1, "Zevara", "Info"},
        {"{title:Ohne Ende", 3, "Zevara", "{title:Ohne Ende"},
        // A tag whose character is no digit keeps the error icon; the message still shows.
        {"{icon:x}Fehler beim Import", 3, "Zevara", "Fehler beim Import"},
        {"{title:Scan}{icon:?}Kein Papier", 3, "Scan", "Kein Papier"},
    };
    for (const Case& c : cases) {
        const DeferredMessage m = ParseDeferredMessage(QString::fromUtf8(c.marked));
        EXPECT_EQ(m.icon, c.icon) << c.marked;
        EXPECT_EQ(m.title, QString::fromUtf8(c.title)) << c.marked;
        EXPECT_EQ(m.text, QString::fromUtf8(c.text)) << c.marked;
    }
}

TEST(BalloonHintTest, PlacedWithinTheScreenAndHiddenThroughItsVariable)
{
    EXPECT_EQ(BalloonHintPosition(40, 0, 800), QPoint(40, 1));
    EXPECT_EQ(BalloonHintPosition(40, -5, 800), QPoint(40, 1));
    EXPECT_EQ(BalloonHintPosition(40, 300, 800), QPoint(40, 300));
    EXPECT_EQ(BalloonHintPosition(40, 790, 800), QPoint(40, 776));

    QMainWindow window;
    QPointer<TBalloonHint> hint = ShowBalloonHint(window.statusBar(), 7, QStringLiteral("Titel"),
                                                  QStringLiteral("Text"), true, 10, 0);
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->Icon(), 3);  // icon mod 4
    EXPECT_EQ(hint->y(), 1);
    EXPECT_EQ(hint->parentWidget(), &window);
    EXPECT_TRUE(hint->isVisible());
    HideBalloonHint(hint);
    EXPECT_EQ(hint, nullptr);
}

TEST(DeferredMessageTest, AWorkerThreadsMessageAppearsAsBalloonOverTheMainWindow)
{
    test::ScriptedSeams ui;
    QMainWindow window;
    window.show();
    InstallDialogHandlers(&window);
    auto* presenter = window.findChild<TDeferredMessagePresenter*>();
    ASSERT_NE(presenter, nullptr);

    std::thread worker([] {
        ShowErrorMessage(QStringLiteral("Datei fehlt"), QStringLiteral("Import"), 0, true, TMsgDlgType::mtWarning);
    });
    worker.join();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QPointer<TBalloonHint> first = presenter->CurrentHint();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Icon(), 2);
    EXPECT_EQ(first->Title(), QStringLiteral("Import"));
    EXPECT_EQ(first->Text(), QStringLiteral("Datei fehlt"));
    const QPoint corner = window.statusBar()->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(first->pos(), BalloonHintPosition(corner.x() + 16, corner.y() + 10, first->screen()->geometry().height()));

    QCoreApplication::postEvent(&window, new TZeAppEvent(kAppMsgDeferredMessage, QStringLiteral("zweite")));
    QCoreApplication::processEvents();
    EXPECT_FALSE(first && first->isVisible());  // the one before is hidden
    ASSERT_NE(presenter->CurrentHint(), nullptr);
    EXPECT_EQ(presenter->CurrentHint()->Title(), QStringLiteral("Zevara"));

    QCoreApplication::postEvent(&window, new TZeAppEvent(kAppMsgHideBalloon));
    QCoreApplication::processEvents();
    EXPECT_EQ(presenter->CurrentHint(), nullptr);
    EXPECT_EQ(ui.errorLogLines(), QStringList{QStringLiteral("Datei fehlt")});
}

}  // namespace
}  // namespace zv
