/*
 * Tests a string list with attached objects that several threads share behind one lock. The first
 * tests follow ownership by counting destroyed objects, and one checks that the owning thread may
 * lock again. The polling tests let a LockHolder keep the lock on a second thread while the test
 * thread calls the Try methods. The pause between attempts is replaced by a hook, so the tests
 * count pauses instead of sleeping, and each must put the earlier hook back.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <thread>

#include "foundation/thread_string_list.h"
#include "foundation/ze_error.h"
#include "tests/support/scripted_seams.h"

namespace zv {
namespace {

// An attached object that counts its destructions.
struct Tracked {
    explicit Tracked(int& deaths) : deaths(deaths) {}
    ~Tracked() { ++deaths; }
    // A reference, so the counter must outlive the objects; the tests declare it before the list
    // for that reason.
    int& deaths;
};

using List = TThreadStringList<Tracked>;

// The reference from LockList is used only up to UnlockList, since the lock is what protects the
// items.
void fill(List& list, int& deaths, int n)
{
    auto& items = list.LockList();
    for (int i = 0; i < n; ++i)
        items.push_back({QStringLiteral("item%1").arg(i), std::make_unique<Tracked>(deaths)});
    list.UnlockList();
}

TEST(ThreadStringListTest, TheListOwnsItsObjectsUntilTheyAreTaken)
{
    int deaths = 0;
    {
        List list;
        EXPECT_EQ(list.GetFirstString(true), QString());
        fill(list, deaths, 5);

        int count = 0;
        Tracked* first = list.GetFirstObject(&count);
        EXPECT_NE(first, nullptr);
        EXPECT_EQ(count, 5);
        EXPECT_EQ(list.Count(), 5);

        EXPECT_EQ(list.GetFirstString(false), QStringLiteral("item0"));
        EXPECT_EQ(list.GetFirstString(true), QStringLiteral("item0"));  // frees its object
        EXPECT_EQ(deaths, 1);

        // The count reported is the one before the removal: 4 here, while Count() then gives 3.
        // The object now belongs to the caller and dies with `taken`, not with the list.
        std::unique_ptr<Tracked> taken = list.TakeFirstObject(&count);
        EXPECT_EQ(count, 4);
        EXPECT_EQ(list.Count(), 3);
        EXPECT_EQ(deaths, 1);
        taken.reset();
        EXPECT_EQ(deaths, 2);

        list.RemoveFirstItem();
        EXPECT_EQ(deaths, 3);
    }
    EXPECT_EQ(deaths, 5);  // destruction frees what is left

    List cleared;
    fill(cleared, deaths, 2);
    cleared.Clear();
    EXPECT_EQ(deaths, 7);
    EXPECT_EQ(cleared.Count(), 0);
}

// Each successful lock needs its own unlock, hence two at the end for LockList and TryLockList.
TEST(ThreadStringListTest, LockIsReentrantForItsThread)
{
    int deaths = 0;
    List list;
    fill(list, deaths, 1);
    list.LockList();
    EXPECT_EQ(list.TryGetFirstString(false, 0), QStringLiteral("item0"));
    EXPECT_NE(list.TryLockList(), nullptr);
    list.UnlockList();
    list.UnlockList();
}

// Holds the list's lock on another thread until released.
class LockHolder {
public:
    explicit LockHolder(List& list)
        : m_thread([this, &list] {
              list.LockList();
              {
                  std::unique_lock lock(m_mutex);
                  m_locked = true;
                  m_changed.notify_all();
                  m_changed.wait(lock, [this] { return m_release; });
              }
              // The list is unlocked before m_unlocked is set, so release() cannot return while
              // the lock is still held.
              list.UnlockList();
              std::lock_guard lock(m_mutex);
              m_unlocked = true;
              m_changed.notify_all();
          })
    {
        // Returns only when the worker has the lock; otherwise the test could get to the list
        // first.
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_locked; });
    }
    // Calling release() a second time does no harm: the flags stay set and the wait ends at once.
    ~LockHolder()
    {
        release();
        m_thread.join();
    }
    void release()
    {
        std::unique_lock lock(m_mutex);
        m_release = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_unlocked; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_locked = false;
    bool m_release = false;
    bool m_unlocked = false;
    // Declared last, so the mutex, the condition and the flags exist before the thread starts
    // using them.
    std::thread m_thread;
};

// A time limit of 0 still allows a second attempt after one pause of 100 ms. The failed call must
// leave the item in place although it asked for deletion.
TEST(ThreadStringListTest, PollingGivesUpWithTheLockMessage)
{
    test::ScriptedSeams ui;
    int pauses = 0;
    const auto previous = SetThreadStringListPauseForTesting([&](int ms) {
        EXPECT_EQ(ms, 100);
        ++pauses;
    });
    int deaths = 0;
    List list;
    fill(list, deaths, 1);
    {
        LockHolder holder(list);
        try {
            list.TryGetFirstString(true, 0);
            FAIL() << "no failure";
        } catch (const EZeError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Can not lock TThreadStringList"));
        }
        EXPECT_EQ(pauses, 1);  // two attempts
        EXPECT_EQ(list.TryLockList(), nullptr);
    }
    EXPECT_EQ(list.Count(), 1);
    SetThreadStringListPauseForTesting(previous);
}

TEST(ThreadStringListTest, PollingThatWinsLateReportsItsAttempts)
{
    test::ScriptedSeams ui;
    int deaths = 0;
    List list;
    fill(list, deaths, 2);
    auto holder = std::make_unique<LockHolder>(list);
    int pauses = 0;
    // The holder lets go during the second pause, so the third attempt gets the lock.
    const auto previous = SetThreadStringListPauseForTesting([&](int) {
        if (++pauses == 2)
            holder->release();
    });
    std::unique_ptr<Tracked> object = list.TryTakeFirstObject(1000);
    // The hook refers to local variables, so it must not stay installed beyond this test.
    SetThreadStringListPauseForTesting(previous);
    holder.reset();

    EXPECT_NE(object, nullptr);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(ui.errorLogLines(), QStringList{QStringLiteral("Info: TThreadStringList.TryGetFirstObject benötigte 3 Versuche")});

    // A lock that is free at once costs no pause and writes no line.
    EXPECT_EQ(list.TryGetFirstString(false, 0), QStringLiteral("item1"));
    EXPECT_EQ(pauses, 2);
    EXPECT_EQ(ui.errorLogLines().size(), 1);
}

}  // namespace
}  // namespace zv
