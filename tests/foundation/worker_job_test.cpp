/*
 * Runs jobs through RunOnWorker and checks both ends: the callback gets the job's value, or a
 * default QString after a throw, on the context's thread, and it does not run once the context is
 * destroyed.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include <QObject>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include "foundation/worker_job.h"

namespace zv {
namespace {

TEST(WorkerJob, TheResultReachesTheContextsThreadAndAnExceptionEndsOnTheWorker)
{
    struct Case {
        const char* name;
        std::function<QString()> work;
        QString expected;
    };
    const Case cases[] = {
        {"result", [] { return QStringLiteral("fertig"); }, QStringLiteral("fertig")},
        {"standard exception", []() -> QString { throw std::runtime_error("kaputt"); }, QString()},
        {"any other exception", []() -> QString { throw 42; }, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QObject context;
        std::optional<QString> received;
        bool onContextThread = false;
        RunOnWorker(&context, c.work, [&](const QString& result) {
            received = result;
            onContextThread = QThread::currentThread() == context.thread();
        });
        // The callback needs this thread's event loop, so qWaitFor processes events until it has
        // run or 5000 ms have passed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return received.has_value(); }, 5000));
        EXPECT_EQ(*received, c.expected);
        EXPECT_TRUE(onContextThread);
    }
}

TEST(WorkerJob, NothingArrivesAfterTheContextIsGone)
{
    QSemaphore release;
    bool received = false;
    auto context = std::make_unique<QObject>();
    RunOnWorker(
        context.get(),
        [&] {
            // Holds the job back until the context has been reset, so the result is produced only
            // afterwards.
            release.acquire();
            return 1;
        },
        [&](int) { received = true; });
    context.reset();
    release.release();
    QThreadPool::globalInstance()->waitForDone();
    // A callback queued to this thread would run here; without this call the flag could stay false
    // merely because no event was handled.
    QCoreApplication::processEvents();
    EXPECT_FALSE(received);
}

}  // namespace
}  // namespace zv
