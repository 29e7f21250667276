/*
 * Takes a busy list lock by polling with 100 ms pauses, throws EZeError once the time is used up
 * and logs slow attempts; the pause can be swapped for a hook that has its own mutex.
 */
#include "foundation/thread_string_list.h"

#include <QThread>

#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

std::mutex& pauseMutex()
{
    static std::mutex m;
    return m;
}

std::function<void(int)>& pauseHook()
{
    static std::function<void(int)> hook;
    return hook;
}

void pause(int ms)
{
    // The hook is copied under the lock and called after its release, so a hook may itself install
    // another one without deadlocking.
    std::function<void(int)> hook;
    {
        std::lock_guard lock(pauseMutex());
        hook = pauseHook();
    }
    if (hook)
        hook(ms);
    else
        QThread::msleep(static_cast<unsigned long>(ms));
}

}  // namespace

namespace detail {

void pollLock(QRecursiveMutex& mutex, int timeoutMs, int& waitedMs)
{
    bool locked = false;
    do {
        // The attempt comes before the time check, so a lock won in the last round still counts.
        // With timeoutMs 100 there are up to three attempts, at waitedMs 0, 100 and 200.
        locked = mutex.try_lock();
        if (timeoutMs < waitedMs)
            break;
        waitedMs += 100;
        if (!locked)
            pause(100);
    } while (!locked);
    if (!locked)
        throw EZeError(QStringLiteral("Can not lock TThreadStringList"));
}

void logLockAttempts(const char* operation, int waitedMs)
{
    if (waitedMs > 100)
        WriteErrorLogFmt(QStringLiteral("Info: TThreadStringList.%s benötigte %d Versuche"),
                         {QString::fromLatin1(operation), waitedMs / 100});
}

}  // namespace detail

std::function<void(int ms)> SetThreadStringListPauseForTesting(std::function<void(int ms)> hook)
{
    std::lock_guard lock(pauseMutex());
    std::function<void(int)> previous = std::move(pauseHook());
    pauseHook() = std::move(hook);
    return previous;
}

}  // namespace zv
