// Units: systask_worker (the task thread of an open archive)

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QThread>

#include "archive/fulltext_retrieval.h"
#include "archive/ocr_hooks.h"
#include "archive/systask.h"
#include "archive/systask_thread.h"
#include "archive/systask_worker.h"
#include "foundation/platform/app_event.h"
#include "tests/archive/archive_support.h"
#include "tests/support/app_event_recorder.h"

namespace zv {
namespace {

using test::Engine;

// Serves the main thread's events until the condition holds; false after 20 s.
bool waitUntil(const std::function<bool()>& condition)
{
    const QDeadlineTimer deadline(20000);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(5);
    }
    return true;
}

// A new SQLite archive with document 1 (file "scan.txt"), the task thread installed as the
// program installs it, looking every 20 ms unless a test sets another interval before opening.
class SysTaskWorker : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Close();
        file = place.dir.filePath(QStringLiteral("scan.txt"));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("eins");
        f.close();
        InstallSysTasks();
        place.config.SysThreadInterval = 20;
    }

    void open()
    {
        archive->Open();
        archive->Connection().ExecSQL(QStringLiteral("INSERT INTO document (docid, applname, name, doctype, filename) "
                                                     "VALUES (1, 'Datei', 'Scan', 'D', :parFileName)"),
                                      {file});
    }
    void addTask(int type, const QString& value1 = {})
    {
        archive->AddSysTask(type, 1, QDateTime::currentDateTime().addSecs(-60), value1, 0, {});
    }
    int taskRows() { return archive->SysTaskCount(0, false); }

    test::ArchivePlace place{Engine::SQLite};
    std::unique_ptr<TArchiveDB> archive = place.archive();
    test::RestoreInstallPoints points{"SysTaskThreadFactory", "SysTaskQueueWriter", "ExecuteOcrToFileHook"};
    test::AppEventRecorder events;
    QString file;
};

// The thread starts with the archive and is woken by Close at once, long before its next look;
// its end posts 1144 with 0.
TEST_F(SysTaskWorker, StartsWithTheArchiveAndEndsWhenClosed)
{
    place.config.SysThreadInterval = 3600000;
    open();
    EXPECT_TRUE(archive->SysTaskThreadIsRunning());
    EXPECT_TRUE(archive->CanClose());
    QElapsedTimer closing;
    closing.start();
    archive->Close();
    EXPECT_LT(closing.elapsed(), 5000);
    EXPECT_FALSE(archive->SysTaskThreadIsRunning());
    EXPECT_EQ(events.values(kAppMsgSysTaskCount), std::vector<int>{0});
}

// The task thread runs at normal priority: neither lowered as the full-text worker is nor taken
// over from the thread that made it.
TEST_F(SysTaskWorker, RunsAtNormalPriority)
{
    open();
    const std::unique_ptr<TSysTaskThread> worker = CreateArchiveSysTaskThread(*archive);
    const auto* thread = dynamic_cast<const QThread*>(worker.get());
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->priority(), QThread::NormalPriority);
}

// With the gate off no row is touched and nothing is counted; once it is on, the due task runs.
TEST_F(SysTaskWorker, RunsDueTasksWhileTheGateIsOpen)
{
    archive->SetSysTaskThreadAllowExec(false);
    open();
    addTask(kSysTaskSqlCommand, QStringLiteral("UPDATE document SET name='Nacht' WHERE docid=1"));
    QThread::msleep(200);
    QCoreApplication::processEvents();
    EXPECT_EQ(taskRows(), 1);
    EXPECT_TRUE(events.values(kAppMsgSysTaskCount).empty());

    archive->SetSysTaskThreadAllowExec(true);
    ASSERT_TRUE(waitUntil([this] {
        const std::vector<int> counts = events.values(kAppMsgSysTaskCount);
        return std::find(counts.begin(), counts.end(), 1) != counts.end();
    }));
    ASSERT_TRUE(waitUntil([this] { return taskRows() == 0; }));
    EXPECT_EQ(archive->Connection().ExecSQLScalar(QStringLiteral("SELECT name FROM document WHERE docid=1")).toString(),
              QStringLiteral("Nacht"));
    archive->Close();
}

// While a task runs the archive may not close; afterwards it may.
TEST_F(SysTaskWorker, CannotCloseWhileATaskRuns)
{
    QSemaphore entered;
    QSemaphore release;
    InstallExecuteOcrToFileHook([&](const QString&, bool, const QString&, const QString&, const QString&,
                                    const TConfiguration*) {
        entered.release();
        release.acquire();
        return kOcrNothingRecognised;
    });
    open();
    addTask(kSysTaskOcr);
    ASSERT_TRUE(entered.tryAcquire(1, 20000));
    EXPECT_FALSE(archive->CanClose());
    release.release();
    ASSERT_TRUE(waitUntil([this] { return taskRows() == 0 && archive->CanClose(); }));
    archive->Close();
}

// Closing while an OCR task runs waits for the task, which ends as it would have: its row is
// gone, nothing is logged or posted but the thread's end.
TEST_F(SysTaskWorker, ClosingWhileAnOcrTaskRunsWaitsForIt)
{
    QSemaphore entered;
    QSemaphore release;
    std::atomic<bool> finished{false};
    InstallExecuteOcrToFileHook([&](const QString&, bool, const QString&, const QString&, const QString&, const TConfiguration*) {
        entered.release();
        release.acquire();
        finished = true;
        return kOcrNothingRecognised;
    });
    open();
    addTask(kSysTaskOcr);
    ASSERT_TRUE(entered.tryAcquire(1, 20000));
    const size_t countsBefore = events.values(kAppMsgSysTaskCount).size();
    // Released while Close waits for the thread.
    std::thread releaser([&release] {
        QThread::msleep(200);
        release.release();
    });
    archive->Close();
    releaser.join();
    EXPECT_TRUE(finished);
    EXPECT_FALSE(archive->SysTaskThreadIsRunning());
    QCoreApplication::processEvents();
    const std::vector<int> counts = events.values(kAppMsgSysTaskCount);
    EXPECT_EQ(std::vector<int>(counts.begin() + qsizetype(countsBefore), counts.end()), (std::vector<int>{0, 0}));
    EXPECT_TRUE(events.texts(kAppMsgDeferredMessage).empty());
    EXPECT_TRUE(place.ui.errorLogLines().isEmpty());

    InstallSysTaskThreadFactory({});
    archive->Open();
    EXPECT_EQ(taskRows(), 0);
    archive->Close();
}

// The full-text worker that a finished OCR task asks the main thread for is started only while
// the archive is still open: a request still queued when Close begins starts none.
TEST_F(SysTaskWorker, NoFullTextWorkerStartsOnceClosed)
{
    test::RestoreInstallPoints fullText{"UpdateFtiThreadFactory"};
    int workersMade = 0;
    InstallUpdateFtiThreadFactory([&workersMade](TArchiveDB&, TFtiWorkerShared&) -> QThread* {
        ++workersMade;
        return QThread::create([] {});
    });
    InstallExecuteOcrToFileHook(
        [](const QString&, bool, const QString&, const QString&, const QString&, const TConfiguration*) { return kOcrNothingRecognised; });
    open();
    addTask(kSysTaskOcr);
    // Waited for without serving the main thread's events, so the request stays queued.
    const QDeadlineTimer deadline(20000);
    while (taskRows() != 0 || !archive->CanClose()) {
        ASSERT_FALSE(deadline.hasExpired());
        QThread::msleep(5);
    }
    archive->Close();
    QCoreApplication::processEvents();
    EXPECT_EQ(workersMade, 0);
}

// An error of the look ends the thread for good: the user is told to restart, the error log
// names it, and no task runs any more until the archive is opened again.
TEST_F(SysTaskWorker, ErrorOfTheLookEndsTheThread)
{
    archive->SetSysTaskThreadAllowExec(false);
    open();
    archive->Connection().ExecSQL(QStringLiteral("DROP TABLE tmpsystask"));
    archive->SetSysTaskThreadAllowExec(true);
    ASSERT_TRUE(waitUntil([this] { return !events.values(kAppMsgSysTaskCount).empty(); }));
    const std::vector<QString> notices = events.texts(kAppMsgDeferredMessage);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_TRUE(notices.front().startsWith(QStringLiteral("Fehler im Hintergrundprozess (Thread):\r\n")));
    EXPECT_TRUE(notices.front().endsWith(QStringLiteral("\r\nStarten Sie das Programm bitte neu.")));
    const QStringList log = place.ui.errorLogLines();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.front().startsWith(QStringLiteral("TSysTaskThread.Execute (Pos 2): ")));
    EXPECT_EQ(events.values(kAppMsgSysTaskCount), std::vector<int>{0});

    archive->CreateSysTaskTable();
    addTask(kSysTaskSqlCommand, QStringLiteral("UPDATE document SET name='Nacht' WHERE docid=1"));
    QThread::msleep(200);
    EXPECT_EQ(taskRows(), 1);
    archive->Close();

    // Opened again, the archive has a thread of its own that runs the task.
    archive->Open();
    ASSERT_TRUE(waitUntil([this] { return taskRows() == 0; }));
    archive->Close();
}

}  // namespace
}  // namespace zv
