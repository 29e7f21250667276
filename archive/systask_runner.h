#pragma once

#include <atomic>
#include <functional>

#include <QString>

#include "archive/systask.h"

namespace zv {

class TArchiveDB;
class TFDConnection;
class TFDQuery;

// The delay in minutes after which a failed task is due again, by its new number of failed runs
// n: 1, 4 and 12 minutes, then n × 5 minutes.
int SysTaskRetryDelayMinutes(int tryCount);

// How a running process of this computer is named in a row's "lockedby": the computer, the
// process id and the start of the process (boot and start tick), joined by ":"; empty when no
// process of that id runs. A claim adds ":" and a number of its own, so that every claim writes
// a new value.
QString SysTaskProcessMark(qint64 pid);

// The look into "tmpsystask" and the run of one task, on a connection of the caller's thread:
// the task thread's loop calls it at each wake-up; tests call it step by step with a clock of
// their own. Rows are due when their due time lies before the clock's time and their owner is
// this user on this computer or this computer alone (compared without case).
//
// A row never runs twice: before it runs, its "lockedby" is claimed for this process by one
// UPDATE that expects the claim and the number of failed runs read; a row claimed by a running
// process of this computer (or by this process for a run in progress) is left alone, as is a
// row claimed on another computer, while a claim of a process that has ended is taken over. A
// rescheduled row has its claim cleared and its failed runs counted, so a reading from before
// that run claims nothing.
class TSysTaskRunner {
public:
    // A line for the trace file (may be empty).
    using TTrace = std::function<void(const QString& text)>;

    // The runner keeps references to everything it is given. Made on the main thread, where it
    // notes the archive's opening.
    TSysTaskRunner(TArchiveDB& archive, TFDConnection& connection, TFDQuery& query, const TSysTaskEnvironment& environment,
                   TTrace trace = {});
    ~TSysTaskRunner();

    // One look at the clock's time: posts 1144 with the number of due rows and, when there are
    // any, handles the first one this instance may take: claims it, runs its task (an unknown
    // kind runs nothing), then deletes the row when the task is done, failed for the last time
    // (with LogToManyTrials when its limit was above 0) or raised (logged as
    // "TSysTaskThread.Execute 1:  " and the message), else moves its due time on by the retry
    // delay and counts the failed run; posts 1144 with one less and, after an OCR task that was
    // done, has the main thread start the full-text worker by a queued call, which starts none
    // once the archive has begun to close. Returns the number of due rows. Database errors of
    // the look and of the row's update, and a row that changed under the run, raise (the thread
    // ends on them).
    int LookAndRun();
    // More due rows than the one handled could be taken: the thread looks again at once.
    bool MoreDue() const { return m_moreDue; }
    // A looked-up row is being handled: set by the look, cleared by the thread before it waits.
    // Read by the archive's close test without a lock.
    bool ExecutingTask() const { return m_executingTask; }
    void SetExecutingTask(bool executing) { m_executingTask = executing; }

private:
    // The number of due rows a take may choose from; the query on the first of them.
    int moveToFirstTakeable();
    // Claims the current row, read with this claim and this number of failed runs; false when
    // another instance got it first or has run it since.
    bool claim(const QString& guid, const QString& lockedBy, int tryCount);
    // Runs the current row's task; whether the row is to be deleted.
    bool runTask(bool& ocrDone);
    void trace(const QString& text) const;

    TArchiveDB& m_archive;
    TFDConnection& m_connection;
    TFDQuery& m_query;
    const TSysTaskEnvironment& m_environment;
    TTrace m_trace;
    quint64 m_openGeneration;
    bool m_moreDue = false;
    std::atomic<bool> m_executingTask{false};
};

}  // namespace zv
