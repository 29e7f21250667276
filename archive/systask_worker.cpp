/*
 * Runs the due system tasks of one archive on a thread of its own. The constructor prepares the
 * environment, the document query and the runner on the caller's thread; Execute then alternates
 * between a timed wait and one look by the runner, and finishes through CleanThread. A wake-up and
 * a termination request both end the wait and the loop. The installer at the end hands the factory
 * and the row writer to the hooks through which the archive reaches them.
 */
#include "archive/systask_worker.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include <QDeadlineTimer>

#include "archive/archive_db.h"
#include "archive/custom_archive_thread.h"
#include "archive/systask.h"
#include "archive/systask_runner.h"
#include "archive/systask_thread.h"
#include "database/dataaccess/fd_connection.h"
#include "database/query_document.h"
#include "foundation/platform/app_event.h"
#include "foundation/ui/menu_layout.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

ZV_RESTEXT(rsSysTaskThreadFailed, "Fehler im Hintergrundprozess (Thread)");

namespace {

const QString kCrLf = QStringLiteral("\r\n");

class TSysTaskWorker final : public TCustomArchiveThread, public TSysTaskThread {
public:
    explicit TSysTaskWorker(TArchiveDB& owner);
    ~TSysTaskWorker() override;

    void Wake() override;
    void Terminate() override;
    bool WaitFor(int msecs) override { return wait(QDeadlineTimer(msecs)); }
    bool ExecutingTask() const override { return m_runner->ExecutingTask(); }
    // The base's clean-up, then 1144 with 0.
    void CleanThread() override;

protected:
    void Execute() override;

private:
    // Waits on the event at most msecs; true when it was set (or the thread told to end).
    bool waitForEvent(int msecs);

    std::mutex m_mutex;
    std::condition_variable m_event;
    // Nothing resets it, so a Wake that comes before the first wait, or during a task, still ends
    // the loop.
    bool m_signaled = false;
    // Atomic because the loop also tests it outside the mutex.
    std::atomic<bool> m_terminated{false};
    // At least 1: a setting of 0 or less is raised, so the loop cannot spin without a pause.
    int m_interval;
    std::unique_ptr<TFDQueryDocument> m_documentQuery;
    // The runner keeps a reference to this member, so it must stay declared before m_runner and
    // outlive it.
    TSysTaskEnvironment m_environment;
    std::unique_ptr<TSysTaskRunner> m_runner;
};

TSysTaskWorker::TSysTaskWorker(TArchiveDB& owner)
    : TCustomArchiveThread(owner, TTraceFile::SysTaskThread, false),
      m_environment(SysTaskEnvironmentOf(owner, SystemSysTaskClock()))
{
    Connection()->SetTag(12);
    // The interval is read once: a changed setting counts from the next opening.
    m_interval = std::max(1, m_environment.Settings->SysThreadInterval);
    // The OCR task's document query is made here, where the archive's connection may be
    // touched, and moved to the thread's connection before that connection is opened.
    m_documentQuery = std::make_unique<TFDQueryDocument>(&owner);
    m_documentQuery->SetConnection(Connection());
    m_environment.DocumentQuery = m_documentQuery.get();
    m_runner = std::make_unique<TSysTaskRunner>(owner, *Connection(), *Query(), m_environment,
                                                [this](const QString& text) { WriteThreadLog(text); });
    WriteThreadLog(QStringLiteral("Create End"));
}

// The wait belongs here, in the most derived destructor: Execute uses the members of this class,
// which are gone by the time a base destructor runs.
TSysTaskWorker::~TSysTaskWorker()
{
    Wake();
    Terminate();
    // The thread never waits for the main thread, so this wait ends.
    wait();
}

void TSysTaskWorker::Wake()
{
    {
        // The waiting side tests the flag under the same mutex, so it cannot miss the change and
        // then sleep through the notification.
        std::lock_guard lock(m_mutex);
        m_signaled = true;
    }
    m_event.notify_all();
}

void TSysTaskWorker::Terminate()
{
    m_terminated = true;
    m_event.notify_all();
}

bool TSysTaskWorker::waitForEvent(int msecs)
{
    std::unique_lock lock(m_mutex);
    // The predicate filters out spurious wake-ups, and its value is the result: a flag set just as
    // the time runs out still gives true.
    return m_event.wait_for(lock, std::chrono::milliseconds(msecs), [this] { return m_signaled || m_terminated; });
}

void TSysTaskWorker::CleanThread()
{
    // The query is attached to the thread's connection, so it goes before the base cleans up.
    m_documentQuery.reset();
    TCustomArchiveThread::CleanThread();
    m_runner->SetExecutingTask(false);
    WriteThreadLog(QStringLiteral("CleanThread"));
    PostAppEvent(kAppMsgSysTaskCount, 0);
    WriteThreadLog(QStringLiteral("CleanThread End"));
}

void TSysTaskWorker::Execute()
{
    WriteThreadLog(QStringLiteral("Execute..."));
    // The first look comes one full interval after the start, not at once.
    int waitMs = m_interval;
    try {
        while (!m_terminated) {
            m_runner->SetExecutingTask(false);
            WriteThreadLog(QStringLiteral("FEvent.WaitFor..."));
            const bool signaled = waitForEvent(waitMs);
            WriteThreadLog(signaled ? QStringLiteral("wrSignaled") : QStringLiteral("wrTimeout"));
            // Only the archive's Close sets the event.
            if (signaled || m_terminated)
                break;
            // The short wait holds for one round only. With an interval of 5000 and three rows
            // that can be taken, the waits are 5000, 1, 1 and then 5000 again.
            waitMs = m_interval;
            // While the gate is off the round ends without touching the database, and the gate is
            // asked again after a full interval.
            if (!Owner().SysTaskThreadAllowExec())
                continue;
            // Opened here so that the connection is first used on the worker's own thread.
            if (!Connection()->Connected())
                OpenConnection();
            m_runner->LookAndRun();
            if (m_runner->MoreDue())
                waitMs = 1;
        }
    } catch (const std::exception& e) {
        // After a request to end, an error is neither shown nor logged; the thread goes straight
        // to its clean-up.
        if (!m_terminated) {
            m_runner->SetExecutingTask(false);
            const QString message = ErrorMessageOf(e);
            // Posted, not shown, because this is not the main thread.
            PostAppEvent(kAppMsgDeferredMessage, LoadResString(rsSysTaskThreadFailed) + u':' + kCrLf + message + kCrLf +
                                                     LoadResString(rsRestartProgram));
            WriteErrorLog(QStringLiteral("TSysTaskThread.Execute (Pos 2): ") + message);
            WriteThreadLog(QStringLiteral("Execute Except (Pos 2): ") + message);
        }
    }
    WriteThreadLog(QStringLiteral("(End) CleanThread..."));
    CleanThread();
}

}  // namespace

std::unique_ptr<TSysTaskThread> CreateArchiveSysTaskThread(TArchiveDB& archive)
{
    auto worker = std::make_unique<TSysTaskWorker>(archive);
    // Started only when the object is complete, since Execute relies on the runner and on the
    // virtual CleanThread.
    worker->Start();
    return worker;
}

void InstallSysTasks()
{
    InstallSysTaskThreadFactory(&CreateArchiveSysTaskThread);
    InstallSysTaskQueueWriter(&WriteSysTaskRow);
}

}  // namespace zv
