#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <QObject>
#include <QRecursiveMutex>
#include <QString>

namespace zv {

namespace detail {

// Takes `mutex` by polling as the list's Try operations do: one attempt, then one more after
// each pause of 100 ms until `timeoutMs` is used up. Raises EZeError "Can not lock
// TThreadStringList" when the lock never came free. `waitedMs` is 100 per attempt made.
void pollLock(QRecursiveMutex& mutex, int timeoutMs, int& waitedMs);

// When the lock took more than one attempt, the error-log line
// "Info: TThreadStringList.<operation> benötigte <n> Versuche".
void logLockAttempts(const char* operation, int waitedMs);

}  // namespace detail

// A list of texts, each with an attached object that the list owns, guarded by its own
// re-entrant lock: a worker thread fills it, the main thread empties it. Every operation takes
// and releases the lock itself; LockList/UnlockList give direct access to the items.
template <typename T = QObject>
class TThreadStringList {
public:
    struct Item {
        QString text;
        std::unique_ptr<T> object;  // may be null
    };
    using Items = std::vector<Item>;

    TThreadStringList() = default;
    TThreadStringList(const TThreadStringList&) = delete;
    TThreadStringList& operator=(const TThreadStringList&) = delete;
    // Frees the items and their objects.
    ~TThreadStringList() = default;

    // The number of items.
    int Count() const
    {
        std::lock_guard lock(m_lock);
        return static_cast<int>(m_items.size());
    }

    // Waits for the lock and returns the items; the caller must call UnlockList.
    Items& LockList()
    {
        m_lock.lock();
        return m_items;
    }

    // The items when the lock is free at once (then UnlockList is due), else null.
    Items* TryLockList() { return m_lock.try_lock() ? &m_items : nullptr; }

    void UnlockList() { m_lock.unlock(); }

    // Deletes the first item and frees its object; nothing on an empty list.
    void RemoveFirstItem()
    {
        std::lock_guard lock(m_lock);
        if (!m_items.empty())
            m_items.erase(m_items.begin());
    }

    // Deletes every item and frees its object, first to last.
    void Clear()
    {
        std::lock_guard lock(m_lock);
        for (Item& item : m_items)
            item.object.reset();
        m_items.clear();
    }

    // The first item's text (empty for an empty list); with `remove` the item is deleted and its
    // object freed.
    QString GetFirstString(bool remove)
    {
        std::lock_guard lock(m_lock);
        return firstString(remove);
    }

    // Like GetFirstString, but polls for the lock for about `timeoutMs` milliseconds; raises
    // EZeError "Can not lock TThreadStringList" when it never came free.
    QString TryGetFirstString(bool remove, int timeoutMs)
    {
        return tryLocked("TryGetFirstString", timeoutMs, [&] { return firstString(remove); });
    }

    // The first item's object, still owned by the list (null for an empty list or an item without
    // object); `count`, when given, receives the number of items.
    T* GetFirstObject(int* count = nullptr)
    {
        std::lock_guard lock(m_lock);
        if (count)
            *count = static_cast<int>(m_items.size());
        return m_items.empty() ? nullptr : m_items.front().object.get();
    }

    // Deletes the first item and hands its object to the caller (null for an empty list);
    // `count`, when given, receives the number of items before the removal.
    std::unique_ptr<T> TakeFirstObject(int* count = nullptr)
    {
        std::lock_guard lock(m_lock);
        return takeFirst(count);
    }

    // Like TakeFirstObject, but polls for the lock as TryGetFirstString does.
    std::unique_ptr<T> TryTakeFirstObject(int timeoutMs)
    {
        return tryLocked("TryGetFirstObject", timeoutMs, [&] { return takeFirst(nullptr); });
    }

    // Like GetFirstObject, but polls for the lock as TryGetFirstString does.
    T* TryGetFirstObject(int timeoutMs)
    {
        return tryLocked("TryGetFirstObject", timeoutMs,
                         [&] { return m_items.empty() ? nullptr : m_items.front().object.get(); });
    }

private:
    QString firstString(bool remove)
    {
        if (m_items.empty())
            return {};
        QString text = m_items.front().text;
        if (remove)
            m_items.erase(m_items.begin());
        return text;
    }

    std::unique_ptr<T> takeFirst(int* count)
    {
        if (count)
            *count = static_cast<int>(m_items.size());
        if (m_items.empty())
            return nullptr;
        std::unique_ptr<T> object = std::move(m_items.front().object);
        m_items.erase(m_items.begin());
        return object;
    }

    template <typename F>
    auto tryLocked(const char* operation, int timeoutMs, F read)
    {
        int waited = 0;
        struct Report {
            const char* operation;
            const int& waited;
            ~Report() { detail::logLockAttempts(operation, waited); }
        } report{operation, waited};
        detail::pollLock(m_lock, timeoutMs, waited);
        std::lock_guard lock(m_lock, std::adopt_lock);
        return read();
    }

    mutable QRecursiveMutex m_lock;
    Items m_items;
};

// Replaces the 100 ms pause of the polling Try operations (tests make contention
// deterministic with it); an empty function restores the real pause. Returns the previous one.
std::function<void(int ms)> SetThreadStringListPauseForTesting(std::function<void(int ms)> pause);

}  // namespace zv
