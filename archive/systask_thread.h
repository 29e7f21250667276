#pragma once

#include <functional>
#include <memory>

#include <QDateTime>
#include <QString>

namespace zv {

class TArchiveDB;

// The worker that runs the queued system tasks of an open archive on a connection of its own.
// The archive makes one when it opens and stops it when it closes.
class TSysTaskThread {
public:
    virtual ~TSysTaskThread() = default;
    // Sets the wake-up event, so that a worker waiting for its next look goes on at once.
    virtual void Wake() = 0;
    // Tells the worker to end after what it is doing.
    virtual void Terminate() = 0;
    // Waits at most `msecs` for the worker to end; true when it has ended.
    virtual bool WaitFor(int msecs) = 0;
    // Whether the worker is handling a task now (read without a lock).
    virtual bool ExecutingTask() const = 0;
};

// Makes the task worker of an archive. The archive folder's system tasks install it at start-up;
// while none is installed an archive opens without a task worker.
using TSysTaskThreadFactory = std::function<std::unique_ptr<TSysTaskThread>(TArchiveDB& archive)>;

// Installs the factory (empty: none) and returns the previous one. Main thread only.
TSysTaskThreadFactory InstallSysTaskThreadFactory(TSysTaskThreadFactory factory);

// The worker from the installed factory; null while none is installed.
std::unique_ptr<TSysTaskThread> CreateSysTaskThread(TArchiveDB& archive);

// One task to queue: its kind, document, due time, the two values and the owning instance
// (empty: the default owner).
struct TSysTaskRequest {
    int type = 0;
    int docID = 0;
    QDateTime taskDate;
    QString value1;
    int valueI = 0;
    QString ownerName;
};

// Writes a task row on the archive's connection (TArchiveDB::AddSysTask hands its tasks to it).
// The archive folder's system tasks install it at start-up; while none is installed no task is
// queued.
using TSysTaskQueueWriter = std::function<void(TArchiveDB& archive, const TSysTaskRequest& task)>;

// Installs the writer (empty: none) and returns the previous one. Main thread only.
TSysTaskQueueWriter InstallSysTaskQueueWriter(TSysTaskQueueWriter writer);

// Hands the task to the installed writer; nothing while none is installed. The writer's errors
// pass on.
void QueueSysTask(TArchiveDB& archive, const TSysTaskRequest& task);

}  // namespace zv
