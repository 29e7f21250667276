/*
 * Keeps one task thread factory and one queue writer for the whole process, both empty until
 * installed, and passes worker creation and task queueing straight on to them.
 */
#include "archive/systask_thread.h"

#include <utility>

namespace zv {

namespace {

TSysTaskThreadFactory& factory()
{
    // Built at the first call, so even an installation from static start-up code finds it ready.
    static TSysTaskThreadFactory installed;
    return installed;
}

TSysTaskQueueWriter& queueWriter()
{
    static TSysTaskQueueWriter installed;
    return installed;
}

}  // namespace

TSysTaskThreadFactory InstallSysTaskThreadFactory(TSysTaskThreadFactory newFactory)
{
    return std::exchange(factory(), std::move(newFactory));
}

std::unique_ptr<TSysTaskThread> CreateSysTaskThread(TArchiveDB& archive)
{
    if (!factory())
        return nullptr;
    return factory()(archive);
}

TSysTaskQueueWriter InstallSysTaskQueueWriter(TSysTaskQueueWriter writer)
{
    return std::exchange(queueWriter(), std::move(writer));
}

void QueueSysTask(TArchiveDB& archive, const TSysTaskRequest& task)
{
    if (queueWriter())
        queueWriter()(archive, task);
}

}  // namespace zv
