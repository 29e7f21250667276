#pragma once

// Work handed to a worker of the global thread pool, its result handed back to the thread of a
// context object.
//
// Thread rule: RunOnWorker is called on the context's thread; `work` runs on a worker and must
// touch nothing that thread owns, `done` runs on the context's thread.

#include <type_traits>
#include <utility>

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

namespace zv {

// Runs `work` on a worker and calls `done` with its result on the thread of `context` once it
// is finished; not at all when `context` is gone by then. An exception thrown by the work ends
// on the worker and `done` gets a default-made result, so that none crosses an event handler.
template <typename Work, typename Done>
void RunOnWorker(QObject* context, Work work, Done done)
{
    using Result = std::invoke_result_t<Work&>;
    auto* watcher = new QFutureWatcher<Result>(context);
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, done = std::move(done)]() mutable {
        watcher->deleteLater();
        Result result = watcher->result();
        done(result);
    });
    watcher->setFuture(QtConcurrent::run([work = std::move(work)]() mutable -> Result {
        try {
            return work();
        } catch (...) {
            return Result{};
        }
    }));
}

}  // namespace zv
