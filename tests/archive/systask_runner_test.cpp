// Units: systask_runner (the look into the task table and the run of one task)

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>

#include "archive/blockchain_sender.h"
#include "archive/systask_runner.h"
#include "foundation/platform/accounts.h"
#include "foundation/platform/app_event.h"
#include "tests/archive/systask_support.h"

namespace zv {
namespace {

using test::Engine;
using test::SysTaskPlace;

void setLockedBy(SysTaskPlace& t, const QString& guid, const QString& lockedBy)
{
    t.connection.ExecSQL(QStringLiteral("UPDATE tmpsystask SET lockedby=:parLockedBy WHERE tblguid=:parTblGuid"),
                         {lockedBy, guid});
}

// A task that fails every time runs 11 times on the retry schedule, is never taken before it
// is due, and is then given up with the too-many-runs entries.
TEST(SysTaskRunner, FailingTaskRunsElevenTimesThenIsGivenUp)
{
    SysTaskPlace t(Engine::SQLite);
    ASSERT_TRUE(t.ready());
    const QString guid = t.addTask(kSysTaskSqlCommand, QStringLiteral("UPDATE document SET nichtda=1"));
    QList<int> delays;
    QDateTime firstFailure;
    for (int run = 1; run <= 11; ++run) {
        SCOPED_TRACE(run);
        const QDateTime due = t.row(guid)->taskDate;
        t.clock.now = due.addSecs(-1);
        EXPECT_EQ(t.runner->LookAndRun(), 0);
        t.clock.now = due.addSecs(1);
        EXPECT_EQ(t.runner->LookAndRun(), 1);
        if (run == 1)
            firstFailure = t.clock.now;
        if (run == 11)
            break;
        const test::SysTaskRow row = *t.row(guid);
        EXPECT_EQ(row.tryCount, run);
        EXPECT_TRUE(row.lockedBy.isEmpty()) << "a rescheduled row has its claim cleared";
        delays << int(t.clock.now.secsTo(row.taskDate) / 60);
    }
    EXPECT_FALSE(t.row(guid));
    EXPECT_EQ(delays, (QList<int>{1, 4, 12, 20, 25, 30, 35, 40, 45, 50}));
    EXPECT_GE(firstFailure.secsTo(t.clock.now), 262 * 60);
    // The give-up line names the engine's error of the last run.
    const QStringList log = t.place.ui.errorLogLines();
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log.front().startsWith(QStringLiteral("TCustomSysTask.LogToManyTrials: 1200  ")))
        << log.front().toStdString();
    EXPECT_TRUE(log.front().contains(QStringLiteral("nichtda"))) << log.front().toStdString();
    const std::vector<test::ProtocolEntry> entries = t.protocol();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.front().type, int(jtError));
    EXPECT_EQ(entries.front().text, QStringLiteral("TCustomSysTask.LogToManyTrials: 1200"));
    // Each run: the look before the due time finds nothing, the look after it one row.
    std::vector<int> counts;
    for (int run = 1; run <= 11; ++run)
        counts.insert(counts.end(), {0, 1, 0});
    EXPECT_EQ(t.events.values(kAppMsgSysTaskCount), counts);
}

// A row of an unknown kind and a row whose task raises are deleted; the second look follows
// the first at once while more rows are due, and 1144 counts down.
TEST(SysTaskRunner, RowsThatCannotRunAreDeleted)
{
    SysTaskPlace t(Engine::SQLite);
    ASSERT_TRUE(t.ready());
    t.addTask(1400);
    t.addTask(kSysTaskOcr);
    // Without its document query the OCR task raises.
    t.environment.DocumentQuery = nullptr;

    EXPECT_EQ(t.runner->LookAndRun(), 2);
    EXPECT_TRUE(t.runner->MoreDue());
    EXPECT_TRUE(t.runner->ExecutingTask());
    EXPECT_EQ(t.runner->LookAndRun(), 1);
    EXPECT_FALSE(t.runner->MoreDue());
    EXPECT_TRUE(t.rows().empty());
    EXPECT_EQ(t.events.values(kAppMsgSysTaskCount), (std::vector<int>{2, 1, 1, 0}));
    EXPECT_EQ(t.place.ui.errorLogLines(),
              QStringList{QStringLiteral("TSysTaskThread.Execute 1:  TOcrSysTask.ExecuteItem: invalid")});
}

// A runner that read a row just before another instance claimed it, ran it and rescheduled it
// may not take it on that stale reading: the row waits for its new due time.
TEST(SysTaskRunner, StaleReadingOfARescheduledRowIsNotClaimed)
{
    SysTaskPlace t(Engine::SQLite);
    ASSERT_TRUE(t.ready());
    int runs = 0;
    InstallBlockchainSender([&runs](TBlockchainNetwork, bool, int, TFDConnection&, const TConfiguration&) {
        ++runs;
        return QString();
    });
    const QString guid = t.addTask(kSysTaskBlockchain);

    TFDConnection otherConnection;
    otherConnection.CopyFrom(t.archive->Connection());
    otherConnection.Open();
    TFDQuery otherQuery(&otherConnection);
    otherQuery.FetchOptions().Mode = fmAll;
    TSysTaskRunner other(*t.archive, otherConnection, otherQuery, t.environment);
    bool interleaved = false;
    TSysTaskRunner first(*t.archive, t.connection, t.query, t.environment, [&](const QString& text) {
        if (interleaved || !text.startsWith(QStringLiteral("FDataset opened")))
            return;
        interleaved = true;
        EXPECT_EQ(other.LookAndRun(), 1);
    });

    EXPECT_EQ(first.LookAndRun(), 1);
    ASSERT_TRUE(interleaved);
    EXPECT_EQ(runs, 1);
    const test::SysTaskRow row = *t.row(guid);
    EXPECT_EQ(row.tryCount, 1);
    EXPECT_TRUE(row.lockedBy.isEmpty());
    EXPECT_EQ(row.taskDate, t.clock.now.addSecs(60));
}

// The owner test (equality without case, never LIKE), the due date and the claim on each
// engine: only this user on this computer or this computer alone, only rows due before the
// clock, never a row claimed by a process that runs or by another computer.
class SysTaskLook : public ::testing::TestWithParam<Engine> {};

TEST_P(SysTaskLook, OwnerClaimAndDueDate)
{
    SysTaskPlace t(GetParam());
    ASSERT_TRUE(t.ready());
    const QString computer = ProcessIdentity().WinComputerName;
    const QString owner = DefaultSysTaskOwner();
    ASSERT_FALSE(computer.isEmpty());

    QProcess running;
    running.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(running.waitForStarted());
    const QString runningMark = SysTaskProcessMark(running.processId());
    ASSERT_FALSE(runningMark.isEmpty());
    const QString ownMark = SysTaskProcessMark(QCoreApplication::applicationPid());
    const QString ended = computer + u':' + QString::number(QCoreApplication::applicationPid()) +
                          QStringLiteral(":1@ein-anderer-start:3");

    struct Case {
        QString owner;
        QString lockedBy;
        bool taken;
    };
    const Case cases[] = {
        {owner.toUpper(), {}, true},
        {computer.toUpper(), {}, true},
        {u'_' + owner.mid(1), {}, false},
        {QStringLiteral("%@") + computer, {}, false},
        {QStringLiteral("%"), {}, false},
        {QStringLiteral("anderer@") + computer, {}, false},
        {QStringLiteral("anderer-pc"), {}, false},
        {owner, runningMark + QStringLiteral(":1"), false},
        {owner, QStringLiteral("anderer-pc:123:5@x:1"), false},
        {owner, ended, true},
        {owner, ownMark + QStringLiteral(":9"), true},
    };
    QStringList kept;
    for (const Case& c : cases) {
        const QString guid = t.addTask(kSysTaskSqlCommand, {}, 1, c.owner);
        if (!c.lockedBy.isEmpty())
            setLockedBy(t, guid, c.lockedBy);
        if (!c.taken)
            kept << guid;
    }
    const QString future = t.addTask(kSysTaskSqlCommand, {}, 1, {}, t.clock.now.addSecs(1));
    kept << future;

    // The rows of this owner that are due, claimed elsewhere or not.
    EXPECT_EQ(t.runner->LookAndRun(), 6);
    for (int look = 0; look < 10 && t.runner->MoreDue(); ++look)
        t.runner->LookAndRun();
    QStringList left;
    for (const test::SysTaskRow& row : t.rows())
        left << row.guid;
    kept.sort();
    left.sort();
    EXPECT_EQ(left, kept);
    EXPECT_EQ(t.row(future)->lockedBy, QString());

    t.clock.now = t.clock.now.addSecs(2);
    EXPECT_EQ(t.runner->LookAndRun(), 3);
    EXPECT_FALSE(t.row(future));
    running.kill();
    running.waitForFinished();
}

INSTANTIATE_TEST_SUITE_P(Engines, SysTaskLook, ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

// Two instances of the program on one SQLite file take the same due rows at the same time;
// each row still runs once.
TEST(SysTaskTwoProcesses, NeverRunOneRowTwice)
{
    constexpr int kTasks = 150;
    SysTaskPlace t(Engine::SQLite);
    ASSERT_TRUE(t.ready());
    for (int i = 0; i < kTasks; ++i)
        t.addTask(kSysTaskSqlCommand, QStringLiteral("UPDATE document SET name=name || 'x' WHERE docid=1"));

    std::vector<std::unique_ptr<QProcess>> workers;
    for (int w = 0; w < 2; ++w) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ZV_SYSTASK_WORKER_PARAMS"), t.connection.Params().Text().join(u'\n'));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_filter=SysTaskTwoProcessesWorker.RunsWhenSpawned")});
        workers.push_back(std::move(p));
    }
    for (auto& worker : workers) {
        ASSERT_TRUE(worker->waitForFinished(240000));
        EXPECT_EQ(worker->exitCode(), 0) << worker->readAll().toStdString();
    }
    EXPECT_TRUE(t.rows().empty());
    EXPECT_EQ(t.stored("name").toString(), QStringLiteral("Scan") + QString(kTasks, u'x'));
}

// The side of NeverRunOneRowTwice that runs tasks; does nothing unless started by it.
TEST(SysTaskTwoProcessesWorker, RunsWhenSpawned)
{
    const QString params = qEnvironmentVariable("ZV_SYSTASK_WORKER_PARAMS");
    if (params.isEmpty())
        return;
    test::ScriptedSeams ui;
    TFDConnection connection;
    connection.Params().SetText(params.split(u'\n'));
    connection.Params().SetValue(QStringLiteral("BusyTimeout"), QStringLiteral("20000"));
    connection.Open();
    TArchiveDB archive;
    test::TestSysTaskClock clock;
    clock.now = QDateTime(QDate(2100, 1, 1), QTime(0, 0));
    const TSysTaskEnvironment environment = SysTaskEnvironmentOf(archive, clock);
    TFDQuery query(&connection);
    query.FetchOptions().Mode = fmAll;
    TSysTaskRunner runner(archive, connection, query, environment);
    const QDeadlineTimer deadline(200000);
    while (runner.LookAndRun() > 0)
        ASSERT_FALSE(deadline.hasExpired());
    EXPECT_TRUE(ui.errorLogLines().isEmpty()) << ui.errorLogLines().join(u'\n').toStdString();
}

}  // namespace
}  // namespace zv
