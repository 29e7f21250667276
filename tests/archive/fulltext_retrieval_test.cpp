// Unit: fulltext_retrieval (the word model, the update queue and the gate of its worker).
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

#include "archive/fulltext_retrieval.h"
#include "tests/archive/archive_support.h"

namespace zv {
namespace {

using test::ArchivePlace;
using test::Engine;

// Each caller gets its own fresh settings, so what one case changes does not reach the next.
TFtiWordSettings defaults()
{
    return {};
}

// One call of GetKeyWordsFromString: the text and the use go in, adjust changes the default
// settings before the call, and expected is the complete word list afterwards.
struct SplitCase {
    const char* name;
    QString text;
    TFtiKeyWordsUse use;
    std::function<void(TFtiWordSettings&)> adjust;
    QString expected;
    // With a message list: the lines expected in it; without: null.
    const QStringList* ignored = nullptr;
    // A single dot is the empty word list. Words are appended with a closing dot, so ".mail."
    // holds one word and can be searched for a whole entry.
    QString initialList = QStringLiteral(".");
};

// The first "Rechnung" is taken into the list; the second and the third are reported, each in the
// spelling of the text and not in lower case.
const QStringList kRepeatedRechnung{QStringLiteral("\"rechnung\" wurde bei Volltextsuche ignoriert."),
                                    QStringLiteral("\"RECHNUNG\" wurde bei Volltextsuche ignoriert.")};
// "E" is dropped as a single letter and "und" as a stop word. Both give the same message, in the
// order of the text.
const QStringList kShortAndStop{QStringLiteral("\"E\" wurde bei Volltextsuche ignoriert."),
                                QStringLiteral("\"und\" wurde bei Volltextsuche ignoriert.")};

TEST(FtiWordModel, SplittingCases)
{
    const auto none = [](TFtiWordSettings&) {};
    const auto ignoreDigits = [](TFtiWordSettings& s) { s.IgnoreDigits = true; };
    const auto noSearchLike = [](TFtiWordSettings& s) { s.SearchLike = false; };
    // The StopWords stay as they are by default. The two cases using this show the difference: the
    // index then takes no word, a search still splits its text.
    const auto emptySearchWords = [](TFtiWordSettings& s) { s.UseSearchWords = true; };
    const auto searchWords = [](TFtiWordSettings& s) {
        s.UseSearchWords = true;
        // With UseSearchWords the same field lists the beginnings of wanted words: "rechnung"
        // starts with "rech" and is kept, "angebot" matches neither entry and is dropped.
        s.StopWords = QStringLiteral(".rech.mahn.");
    };
    const auto stopWords = [](TFtiWordSettings& s) { s.StopWords = QStringLiteral(".und.oder."); };
    const auto hashIsWordChar = [](TFtiWordSettings& s) { s.CharSetEx.set(u'#'); };
    // For the index, a joined word precedes its parts, and a single letter is left out:
    // "E-Mail-Adresse" gives emailadresse, mail, adresse. Umlauts are spelled out before the cut
    // to 30 characters, so Ä and 34 times b become 36 characters and then "ae" with 28 b. A
    // leading exclamation mark counts towards the 30, which leaves room for 29 further characters.
    const SplitCase cases[] = {
        {"compound for the index", QStringLiteral("E-Mail-Adresse"), kwuUpdate, none,
         QStringLiteral(".emailadresse.mail.adresse.")},
        {"no compound for a search", QStringLiteral("E-Mail"), kwuSearch, none, QStringLiteral(".mail.")},
        {"other dashes join too", QStringLiteral("Nord\u2013Süd und Ost\u2011West"), kwuUpdate, none,
         QStringLiteral(".nordsued.nord.sued.und.ostwest.ost.west.")},
        {"dash at the end joins nothing", QStringLiteral("Bahn- und Busfahrt"), kwuUpdate, none,
         QStringLiteral(".bahn.und.busfahrt.")},
        {"umlauts spelled out", QStringLiteral("Größe ÄRGER"), kwuUpdate, none, QStringLiteral(".groesse.aerger.")},
        {"cut to 30 after spelling", QStringLiteral("Ä") + QString(34, u'b'), kwuUpdate, none,
         QStringLiteral(".ae") + QString(28, u'b') + u'.'},
        {"repeats added once", QStringLiteral("Rechnung rechnung RECHNUNG"), kwuUpdate, none,
         QStringLiteral(".rechnung.")},
        {"repeats reported", QStringLiteral("Rechnung rechnung RECHNUNG"), kwuUpdate, none,
         QStringLiteral(".rechnung."), &kRepeatedRechnung},
        {"words already listed", QStringLiteral("E-Mail"), kwuSearch, none, QStringLiteral(".mail."), nullptr,
         QStringLiteral(".mail.")},
        {"exclamation prefix, index", QStringLiteral("!wichtig"), kwuUpdate, none, QStringLiteral(".!wichtig.")},
        {"exclamation prefix, search", QStringLiteral("!wichtig"), kwuSearch, none, QStringLiteral(".!wichtig.")},
        {"exclamation prefix keeps the word within 30 characters", QStringLiteral("!") + QString(35, u'k'), kwuUpdate,
         none, QStringLiteral(".!") + QString(29, u'k') + u'.'},
        {"exclamation inside", QStringLiteral("ab!cd"), kwuUpdate, none, QStringLiteral(".ab.!cd.")},
        {"digits ignored", QStringLiteral("4711"), kwuUpdate, ignoreDigits, QStringLiteral(".")},
        {"digits kept", QStringLiteral("A4"), kwuUpdate, none, QStringLiteral(".a4.")},
        {"wildcard kept in a search", QStringLiteral("rech*"), kwuSearch, none, QStringLiteral(".rech*.")},
        {"wildcard dropped for the index", QStringLiteral("rech*"), kwuUpdate, none, QStringLiteral(".rech.")},
        {"wildcard dropped without SearchLike", QStringLiteral("rech* _ab"), kwuSearch, noSearchLike,
         QStringLiteral(".rech.ab.")},
        {"empty search words: no index word", QStringLiteral("Rechnung Mahnung"), kwuUpdate, emptySearchWords,
         QStringLiteral(".")},
        {"empty search words: search splits", QStringLiteral("Rechnung Mahnung"), kwuSearch, emptySearchWords,
         QStringLiteral(".rechnung.mahnung.")},
        {"search words as beginnings", QStringLiteral("Rechnung Angebot Mahnung"), kwuUpdate, searchWords,
         QStringLiteral(".rechnung.mahnung.")},
        {"stop words dropped and reported", QStringLiteral("E Rechnung und Mahnung"), kwuUpdate, stopWords,
         QStringLiteral(".rechnung.mahnung."), &kShortAndStop},
        {"compatibility form of a ligature", QStringLiteral("\uFB01nanz"), kwuUpdate, none,
         QStringLiteral(".finanz.")},
        {"further word character", QStringLiteral("C# und C++"), kwuUpdate, hashIsWordChar,
         QStringLiteral(".c#.und.")},
        {"letters of any script", QStringLiteral("Москва Ελλάδα"), kwuUpdate, none,
         QStringLiteral(".москва.ελλάδα.")},
    };
    for (const SplitCase& c : cases) {
        // Settings, list and messages are made anew for each case, so the cases do not depend on
        // their order.
        TFtiWordSettings settings = defaults();
        c.adjust(settings);
        QString list = c.initialList;
        QStringList ignored;
        // Passing null instead of a list is a case of its own: words are then dropped without
        // being reported.
        TFullTextRetrieval::GetKeyWordsFromString(c.text, list, c.use, c.ignored ? &ignored : nullptr, settings);
        EXPECT_EQ(list, c.expected) << c.name;
        if (c.ignored) {
            EXPECT_EQ(ignored, *c.ignored) << c.name;
        }
    }
}

TEST(FtiWordModel, InvalidCharactersAndStopWords)
{
    const TFtiWordSettings settings = defaults();
    // An empty word has no invalid character; a caller that does not want empty words has to test
    // for that itself.
    EXPECT_FALSE(TFullTextRetrieval::WordHasInvalidChar(QString(), false, settings));
    EXPECT_FALSE(TFullTextRetrieval::WordHasInvalidChar(QStringLiteral("straße4"), false, settings));
    EXPECT_TRUE(TFullTextRetrieval::WordHasInvalidChar(QStringLiteral("re*ch"), false, settings));
    // The second argument admits the wildcards %, *, ? and _, which are refused without it. The
    // dot stays invalid either way, since it separates the words in a list.
    EXPECT_FALSE(TFullTextRetrieval::WordHasInvalidChar(QStringLiteral("r%e*c?h_"), true, settings));
    EXPECT_TRUE(TFullTextRetrieval::WordHasInvalidChar(QStringLiteral("a.b"), true, settings));

    TFtiWordSettings stop = defaults();
    // The entry is compared as a whole and in its exact case, so neither "und" nor the beginning
    // "Un" matches ".Und.".
    stop.StopWords = QStringLiteral(".Und.");
    EXPECT_TRUE(TFullTextRetrieval::IsStopWord(QStringLiteral("Und"), kwuUpdate, stop));
    EXPECT_FALSE(TFullTextRetrieval::IsStopWord(QStringLiteral("und"), kwuUpdate, stop)) << "exact case";
    EXPECT_FALSE(TFullTextRetrieval::IsStopWord(QStringLiteral("Un"), kwuUpdate, stop));
}

// A worker double: it ends when told to, or, unless it is stubborn, once the engine holds it
// back (as the real worker does before its next item).
class WorkerDouble : public QThread {
public:
    // The engine's shared state is held by reference, so the thread must have ended before the
    // engine goes away.
    explicit WorkerDouble(TFtiWorkerShared& shared) : m_shared(shared) {}
    // The engine makes the workers through the factory, so the tests steer and count them by these
    // static members. They are atomic because run() reads them on another thread, and they keep
    // their values between tests.
    static inline std::atomic<bool> stubborn{false};
    static inline std::atomic<bool> finish{false};
    static inline std::atomic<int> made{0};

protected:
    void run() override
    {
        // Without finish, a normal worker runs while no hold is set and leaves within about 5 ms
        // of one; a stubborn worker ignores holds and waits for finish.
        while (!finish && (stubborn || m_shared.DisableThreadCount == 0))
            QThread::msleep(5);
        // A run counts as completed only if no hold is set at its end. The engine then takes over
        // RunningInfo; after a run that was held back it leaves its own text empty.
        m_shared.RunCompleted = m_shared.DisableThreadCount == 0;
        m_shared.RunningInfo = QStringLiteral("fertig");
    }

private:
    TFtiWorkerShared& m_shared;
};

class FtiGate : public ::testing::Test {
protected:
    // The static members are reset before the factory is installed, as the test before leaves
    // finish set to true.
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        archive = place.archive();
        WorkerDouble::stubborn = false;
        WorkerDouble::finish = false;
        WorkerDouble::made = 0;
        // The counter goes up at each creation, so a test can tell a refused start from a
        // restarted worker.
        previous = InstallUpdateFtiThreadFactory([](TArchiveDB&, TFtiWorkerShared& shared) -> QThread* {
            ++WorkerDouble::made;
            return new WorkerDouble(shared);
        });
    }
    void TearDown() override
    {
        // Any worker, even a stubborn one, must be told to end before the archive is destroyed,
        // because that waits for it. The former factory comes back last, when no engine of this
        // test can call it.
        WorkerDouble::stubborn = false;
        WorkerDouble::finish = true;
        archive.reset();
        InstallUpdateFtiThreadFactory(previous);
    }
    TFullTextRetrieval& fti() { return archive->FullTextRetrieval(); }
    // The worker double takes nothing from the queue, so these items stay there and their number
    // is exact until a close drops them.
    void queue(int count)
    {
        for (int i = 0; i < count; ++i)
            fti().UpdateFtiList().Add(std::make_unique<TUpdateFtiItem>(7, true, QStringLiteral("wort"), ufmAddWord));
    }

    // Declared before the archive and therefore destroyed after it, which also lets a test read
    // the log once the archive is gone.
    ArchivePlace place{Engine::SQLite};
    std::unique_ptr<TArchiveDB> archive;
    TUpdateFtiThreadFactory previous;
};

TEST_F(FtiGate, OneWorkerAtATimeAndNoneWhileHeldBack)
{
    // The second call finds a worker running and does nothing, which leaves the counter at 1.
    fti().ExecuteUpdateThread();
    fti().ExecuteUpdateThread();
    EXPECT_EQ(WorkerDouble::made, 1);
    EXPECT_TRUE(fti().UpdateThreadRunning());
    EXPECT_TRUE(fti().UpdateThreadActive());

    // Holding back stops the running worker; its end handler clears the reference.
    EXPECT_TRUE(fti().DisableUpdateThread());
    // DisableUpdateThread has waited for the end of the worker, so no events need to be served
    // here before the check.
    EXPECT_FALSE(fti().UpdateThreadRunning());
    EXPECT_EQ(fti().DisableThreadCount(), 1);
    EXPECT_EQ(fti().ThreadRunningInfo, QString()) << "a run held back leaves no statistic";
    // The hold from above still counts 1, so this start is refused.
    fti().ExecuteUpdateThread();
    EXPECT_EQ(WorkerDouble::made, 1);

    // Two holds need two releases; the last one restarts the worker for the waiting items.
    EXPECT_TRUE(fti().DisableUpdateThread());
    // Two items are queued while the count is 2. The first release brings it to 1 and starts
    // nothing; the second brings it to 0, finds the items and makes worker number two.
    queue(2);
    fti().EnableUpdateThread();
    EXPECT_EQ(WorkerDouble::made, 1);
    fti().EnableUpdateThread();
    EXPECT_EQ(WorkerDouble::made, 2);
    EXPECT_EQ(fti().DisableThreadCount(), 0);
    fti().EnableUpdateThread();  // a surplus release does nothing
    EXPECT_EQ(fti().DisableThreadCount(), 0);
    EXPECT_EQ(WorkerDouble::made, 2);

    // A worker that ends by itself hands over its statistic.
    WorkerDouble::finish = true;
    QElapsedTimer timer;
    timer.start();
    // A worker that ends unasked is noticed through the main thread's events, so they must be
    // served here, unlike after a hold. The five seconds bound the wait if it does not end.
    while (fti().UpdateThreadRunning() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_FALSE(fti().UpdateThreadRunning());
    EXPECT_EQ(fti().ThreadRunningInfo, QStringLiteral("fertig"));
}

TEST_F(FtiGate, ReleasingWithoutWaitingItemsStartsNothing)
{
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(fti().DisableUpdateThread());
    EXPECT_LT(timer.elapsed(), 100) << "no worker: no wait";
    // No worker was made, and the hold itself does not make one active.
    EXPECT_FALSE(fti().UpdateThreadActive());
    // The count returns to 0, but the queue is empty, so there is nothing to start a worker for.
    fti().EnableUpdateThread();
    EXPECT_EQ(WorkerDouble::made, 0);
}

TEST_F(FtiGate, AWorkerThatDoesNotStopIsReportedAndTheHoldTakenBack)
{
    // Set before the start, so the worker ignores the hold from its first check.
    WorkerDouble::stubborn = true;
    fti().ExecuteUpdateThread();
    QElapsedTimer timer;
    timer.start();
    // The wait gives up after at least 2.1 seconds. On false the hold has already been taken back
    // and the count is 0 again, so the caller must not release it.
    EXPECT_FALSE(fti().DisableUpdateThread());
    EXPECT_GE(timer.elapsed(), 2100);
    EXPECT_LT(timer.elapsed(), 4000);
    EXPECT_EQ(fti().DisableThreadCount(), 0);
    // Giving up does not end the thread or drop the reference to it; the worker goes on until
    // TearDown sets finish.
    EXPECT_TRUE(fti().UpdateThreadRunning());
    EXPECT_EQ(place.ui.errorLogLines(), QStringList{QStringLiteral("TFullTextRetrieval.DisableUpdateThread: timeout")});
}

TEST_F(FtiGate, ClosingWaitsForTheWorkerAndDropsTheQueue)
{
    // The three items are queued before the start and stay there, so the message on closing can
    // name their exact number.
    queue(3);
    fti().ExecuteUpdateThread();
    ASSERT_TRUE(fti().UpdateThreadRunning());
    // The worker is not stubborn and finish is not set, so only a hold can end it here. Close
    // therefore holds it back, waits, and takes the hold back again.
    archive->Close();
    EXPECT_FALSE(fti().UpdateThreadRunning());
    EXPECT_EQ(fti().QueuedItemCount(), 0);
    EXPECT_EQ(fti().DisableThreadCount(), 0) << "the next archive's worker may start";
    EXPECT_EQ(place.ui.errorLogLines(),
              QStringList{QStringLiteral("Volltextindex: 3 wartende Einträge beim Schließen des Archivs verworfen.")});
    // The gate is open after the close: a new item can be queued and a second worker is made.
    queue(1);
    fti().ExecuteUpdateThread();
    EXPECT_EQ(WorkerDouble::made, 2);

    // Destroying the archive does the same for a worker still running.
    archive.reset();
    // One line comes from Close, the other from the destruction, which drops the one item still
    // waiting.
    EXPECT_EQ(place.ui.errorLogLines().size(), 2);
}

}  // namespace
}  // namespace zv
