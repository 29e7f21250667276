// Unit: update_fti_thread (the full-text worker on its engines, its posts and its word ids).
#include <gtest/gtest.h>

#include <set>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include "archive/fulltext_retrieval.h"
#include "archive/update_fti_thread.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/platform/app_event.h"
#include "tests/archive/archive_support.h"
#include "tests/support/app_event_recorder.h"

namespace zv {
namespace {

using test::ArchivePlace;
using test::Engine;

// An engine and whether the archive's word ids are numbered by the database.
struct WorkerCase {
    Engine engine;
    bool autoInc;
};

std::string caseName(const ::testing::TestParamInfo<WorkerCase>& info)
{
    return test::engineName(info.param.engine).toStdString() + (info.param.autoInc ? "AutoInc" : "Counter");
}

void queueWord(TFullTextRetrieval& fti, int docID, const QString& word, TUpdateFtiMode mode = ufmAddWord)
{
    fti.UpdateFtiList().Add(std::make_unique<TUpdateFtiItem>(docID, false, word, mode));
}

// Starts the worker and serves the main thread's events until it has ended.
void runWorker(TFullTextRetrieval& fti)
{
    fti.ExecuteUpdateThread();
    QElapsedTimer timer;
    timer.start();
    while (fti.UpdateThreadRunning() && timer.elapsed() < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_FALSE(fti.UpdateThreadRunning()) << "the worker did not end";
}

class UpdateFtiThreadTest : public ::testing::TestWithParam<WorkerCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        place.config.FtiUseAutoInc = GetParam().autoInc;
        // SQLite archives never run this worker (they search with FTS4): the client steps of
        // engines without procedure and auto-increment are run on SQLite with its auto-increment
        // switched off.
        previousSQLiteAutoInc = SetFtiSQLiteAutoInc(GetParam().autoInc);
        ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
        archive->Open();
    }
    void TearDown() override
    {
        archive.reset();
        SetFtiSQLiteAutoInc(previousSQLiteAutoInc);
    }

    TFullTextRetrieval& fti() { return archive->FullTextRetrieval(); }
    TFDConnection& db() { return archive->Connection(); }
    int scalar(const QString& sql, const QVariantList& values = {}) { return db().ExecSQLScalar(sql, values).toInt(); }
    int wordID(const QString& word) { return scalar(QStringLiteral("SELECT wordid FROM ftiword WHERE word=:w"), {word}); }
    // "word:docid" of every link, sorted.
    QStringList links()
    {
        TFDQuery q(&db());
        q.Open(QStringLiteral("SELECT w.word, i.docid FROM ftiwid i JOIN ftiword w ON w.wordid = i.wordid "
                              "ORDER BY w.word, i.docid"));
        QStringList result;
        for (q.First(); !q.Eof(); q.Next())
            result << q.Fields(0).AsString() + u':' + q.Fields(1).AsString();
        return result;
    }

    ArchivePlace place{GetParam().engine};
    std::unique_ptr<TArchiveDB> archive = place.archive();
    bool previousSQLiteAutoInc = true;
};

TEST_P(UpdateFtiThreadTest, QueuedItemsReachTheWordTables)
{
    test::AppEventRecorder posts;
    queueWord(fti(), 1, QStringLiteral("rechnung"));
    queueWord(fti(), 1, QStringLiteral("rechnung"));  // already linked: nothing more
    queueWord(fti(), 2, QStringLiteral("rechnung"));
    queueWord(fti(), 1, QStringLiteral("mahnung"));
    queueWord(fti(), 2, QStringLiteral("angebot"));
    queueWord(fti(), 3, QStringLiteral("angebot"));
    queueWord(fti(), 1, QStringLiteral("mahnung"), ufmDelWord);  // its last link: the word goes
    queueWord(fti(), 2, QStringLiteral("angebot"), ufmDelWord);  // still linked to 3: it stays
    queueWord(fti(), 2, QString(), ufmDelDoc);                   // the words of 2 stay listed
    queueWord(fti(), 3, QStringLiteral("fehlt"), ufmDelWord);
    runWorker(fti());

    EXPECT_EQ(links(), (QStringList{QStringLiteral("angebot:3"), QStringLiteral("rechnung:1")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ftiword")), 2);
    if (!GetParam().autoInc || GetParam().engine == Engine::Firebird) {
        EXPECT_EQ(wordID(QStringLiteral("rechnung")), 1) << "the first word of an empty dictionary";
    }
    EXPECT_NE(wordID(QStringLiteral("rechnung")), wordID(QStringLiteral("angebot")));
    EXPECT_EQ(fti().QueuedItemCount(), 0);

    EXPECT_TRUE(fti().ThreadRunningInfo.startsWith(QStringLiteral("Statistik der letzten Volltextindexierung ")));
    EXPECT_TRUE(fti().ThreadRunningInfo.endsWith(QStringLiteral(" für 10 Wörter."))) << fti().ThreadRunningInfo.toStdString();
    EXPECT_EQ(place.ui.errorLogLines().filter(QStringLiteral(", FTI deleting \"fehlt")).size(), 1)
        << place.ui.errorLogLines().join(u'\n').toStdString();
    EXPECT_EQ(place.ui.errorLogLines().size(), 1) << place.ui.errorLogLines().join(u'\n').toStdString();

    // Ten items: the total once, the position at every item, and 0 and 0 at the end.
    EXPECT_EQ(posts.values(kAppMsgFtiProgressMax).front(), 10);
    const std::vector<int> positions = posts.values(kAppMsgFtiProgressPos);
    ASSERT_GE(positions.size(), 10u);
    EXPECT_EQ(std::vector<int>(positions.begin(), positions.begin() + 10),
              (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    const auto& all = posts.posts();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[all.size() - 2], (test::AppEventRecorder::Post{kAppMsgFtiProgressPos, 0}));
    EXPECT_EQ(all.back(), (test::AppEventRecorder::Post{kAppMsgFtiProgressMax, 0}));
}

// Archives whose word ids come from the counter.
class UpdateFtiThreadCounter : public UpdateFtiThreadTest {};

TEST_P(UpdateFtiThreadCounter, WordsNumberedTheOldWayAreNotHandedOutAgain)
{
    db().ExecSQL(QStringLiteral("INSERT INTO ftiword (word,wordid) VALUES ('alt', 41)"));
    db().ExecSQL(QStringLiteral("DELETE FROM identno WHERE idname='ftiwordid'"));
    queueWord(fti(), 1, QStringLiteral("neu"));
    runWorker(fti());
    EXPECT_EQ(wordID(QStringLiteral("neu")), 42);
    EXPECT_EQ(links(), QStringList{QStringLiteral("neu:1")});
}

INSTANTIATE_TEST_SUITE_P(Engines, UpdateFtiThreadTest,
                         ::testing::Values(WorkerCase{Engine::SQLite, false}, WorkerCase{Engine::MariaDB, false},
                                           WorkerCase{Engine::MariaDB, true},
                                           WorkerCase{Engine::Firebird, false}),
                         caseName);
INSTANTIATE_TEST_SUITE_P(Engines, UpdateFtiThreadCounter,
                         ::testing::Values(WorkerCase{Engine::SQLite, false}, WorkerCase{Engine::MariaDB, false},
                                           WorkerCase{Engine::Firebird, false}),
                         caseName);

// Progress of a long queue, and holding the worker back in the middle of it.
TEST(UpdateFtiThreadPosts, ALongQueueIsThinnedAndAHeldBackRunGoesOnLater)
{
    ArchivePlace place(Engine::SQLite);
    ASSERT_TRUE(place.ready());
    auto archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Open();
    TFullTextRetrieval& fti = archive->FullTextRetrieval();
    test::AppEventRecorder posts;
    constexpr int kItems = 2000;
    for (int i = 0; i < kItems; ++i)
        queueWord(fti, 7, QString(), ufmDelDoc);
    runWorker(fti);

    // The queue shrinks from 2,000 to 1: the position goes out at every 15th length from 1,000
    // up, at every length below; the total (2,000 throughout) first and at every 50th length.
    std::vector<int> expectedPositions;
    int expectedTotals = 0;
    for (int pos = 1; pos <= kItems; ++pos) {
        const int queued = kItems + 1 - pos;
        if (queued < 1000 || queued % 15 == 0)
            expectedPositions.push_back(pos);
        if (pos == 1 || queued % 50 == 0)
            ++expectedTotals;
    }
    std::vector<int> positions = posts.values(kAppMsgFtiProgressPos);
    std::vector<int> totals = posts.values(kAppMsgFtiProgressMax);
    ASSERT_GE(positions.size(), 2u);
    positions.resize(positions.size() - 2);  // the two 0s of the end (of the clean-up and of the run)
    totals.resize(totals.size() - 2);
    EXPECT_EQ(positions, expectedPositions);
    EXPECT_EQ(totals, std::vector<int>(std::size_t(expectedTotals), kItems));

    // Held back while it works, the worker stops before its next item and leaves no statistic;
    // the next worker takes the rest.
    const QString firstStatistic = fti.ThreadRunningInfo;
    for (int i = 0; i < kItems; ++i)
        queueWord(fti, 7, QString(), ufmDelDoc);
    fti.ExecuteUpdateThread();
    QElapsedTimer timer;
    timer.start();
    while (fti.QueuedItemCount() > kItems - 10 && timer.elapsed() < 10000)
        QThread::msleep(1);
    ASSERT_TRUE(fti.DisableUpdateThread());
    EXPECT_GT(fti.QueuedItemCount(), 0);
    EXPECT_EQ(fti.ThreadRunningInfo, firstStatistic);
    fti.EnableUpdateThread();
    ASSERT_TRUE(fti.UpdateThreadRunning());
    runWorker(fti);
    EXPECT_EQ(fti.QueuedItemCount(), 0);
    EXPECT_NE(fti.ThreadRunningInfo, firstStatistic);
}

TEST(UpdateFtiThreadConnect, AWorkerThatCannotConnectLeavesTheItemsForTheNextOne)
{
    ArchivePlace place(Engine::SQLite);
    ASSERT_TRUE(place.ready());
    auto archive = place.archive();
    ASSERT_TRUE(archive->CreateNewDatabase(nullptr));
    archive->Open();
    TFullTextRetrieval& fti = archive->FullTextRetrieval();
    queueWord(fti, 1, QStringLiteral("rechnung"));

    // The worker's connection is a copy of the archive's parameters as they are when it starts.
    TFDConnectionParams& params = archive->Connection().Params();
    const QString database = params.Value(QStringLiteral("Database"));
    params.SetValue(QStringLiteral("Database"), place.dir.filePath(QStringLiteral("fehlt/Archiv.zesl")));
    runWorker(fti);
    params.SetValue(QStringLiteral("Database"), database);
    const QStringList log = place.ui.errorLogLines();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.front().startsWith(QStringLiteral("Volltextindex: Thread konnte nicht ausgeführt werden.: ")))
        << log.front().toStdString();
    EXPECT_EQ(fti.QueuedItemCount(), 1);

    const bool autoInc = SetFtiSQLiteAutoInc(false);
    runWorker(fti);
    SetFtiSQLiteAutoInc(autoInc);
    EXPECT_EQ(fti.QueuedItemCount(), 0);
    EXPECT_EQ(archive->Connection().ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM ftiwid")).toInt(), 1);
    EXPECT_EQ(place.ui.errorLogLines().size(), 1);
}

// Two workstations entering words at once into one archive whose word ids are not numbered by
// the database.
class UpdateFtiThreadConcurrent : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(place.ready());
        place.config.FtiUseAutoInc = false;
        ASSERT_TRUE(first->CreateNewDatabase(nullptr));
        first->Open();
        second->Open();
    }
    void runBoth()
    {
        first->FullTextRetrieval().ExecuteUpdateThread();
        second->FullTextRetrieval().ExecuteUpdateThread();
        runWorker(first->FullTextRetrieval());
        runWorker(second->FullTextRetrieval());
    }
    int scalar(const QString& sql) { return first->Connection().ExecSQLScalar(sql).toInt(); }

    ArchivePlace place{GetParam()};
    std::unique_ptr<TArchiveDB> first = place.archive();
    std::unique_ptr<TArchiveDB> second = place.archive();
};

TEST_P(UpdateFtiThreadConcurrent, DifferentNewWordsGetDistinctIds)
{
    for (int i = 0; i < 1000; ++i) {
        queueWord(first->FullTextRetrieval(), 1, QStringLiteral("erstes%1").arg(i));
        queueWord(second->FullTextRetrieval(), 2, QStringLiteral("zweites%1").arg(i));
    }
    runBoth();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ftiword")), 2000);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT wordid) FROM ftiword")), 2000);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ftiwid")), 2000);
    EXPECT_EQ(place.ui.errorLogLines().join(u'\n').toStdString(), "");
}

TEST_P(UpdateFtiThreadConcurrent, TheSameNewWordsLinkEveryDocument)
{
    for (int i = 0; i < 300; ++i) {
        queueWord(first->FullTextRetrieval(), 1, QStringLiteral("wort%1").arg(i));
        queueWord(second->FullTextRetrieval(), 2, QStringLiteral("wort%1").arg(i));
    }
    runBoth();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ftiword")), 300);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT wordid) FROM ftiword")), 300);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ftiwid WHERE docid=1")), 300);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ftiwid WHERE docid=2")), 300);
    EXPECT_EQ(place.ui.errorLogLines().join(u'\n').toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Servers, UpdateFtiThreadConcurrent, ::testing::Values(Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

}  // namespace
}  // namespace zv
