#pragma once

#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include <QDateTime>
#include <QString>

#include "archive/archive_db.h"
#include "archive/systask.h"
#include "archive/systask_runner.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "database/query_document.h"
#include "tests/archive/archive_support.h"
#include "tests/support/app_event_recorder.h"

namespace zv::test {

// A clock that stands still until a test moves it, and records the posts asked for later.
class TestSysTaskClock : public TSysTaskClock {
public:
    QDateTime Now() const override { return now; }
    void PostLater(int code, int value, int msecs) override { later.emplace_back(code, value, msecs); }

    QDateTime now{QDate(2026, 3, 2), QTime(10, 0)};
    // (code, value, delay)
    std::vector<std::tuple<int, int, int>> later;
};

// One row of "tmpsystask".
struct SysTaskRow {
    QString guid;
    int docID = 0;
    int type = 0;
    QDateTime taskDate;
    QString value1;
    int tryCount = 0;
    QString owner;
    QString lockedBy;
};

// One protocol entry of a document.
struct ProtocolEntry {
    int type = 0;
    QString text;
    QString hash;
};

// An open archive on the engine with document 1 of type "Datei" (file "Akte/scan.txt" holding
// "eins", number "R-1", its hash stored), and what a task thread works with, made on the test's
// thread: a connection of its own on the same database, a clock that stands still, the
// environment of the running configuration with the OCR task's document query, and a runner on
// that connection, whose trace lines are kept. Tasks are queued through AddSysTask with the row
// writer installed; posted application events are recorded.
class SysTaskPlace {
public:
    explicit SysTaskPlace(Engine engine);
    ~SysTaskPlace();

    bool ready() const { return m_ready; }
    // Switches the archive to audit-proof mode and gives document 1 its first audit row.
    void makeAuditProof();
    // Takes a new snapshot of the running configuration into the environment.
    void refreshSettings();
    // Queues a task through the archive (owner empty: the default owner), due a minute before
    // the clock unless given; returns the row's GUID.
    QString addTask(int type, const QString& value1 = {}, int docID = 1, const QString& owner = {},
                    const QDateTime& due = {});
    // The rows of the task table by document and GUID.
    std::vector<SysTaskRow> rows();
    // The row of the GUID; none when it is gone.
    std::optional<SysTaskRow> row(const QString& guid);
    // A value of document 1's row.
    QVariant stored(const char* column, int docID = 1);
    // The document's protocol entries.
    std::vector<ProtocolEntry> protocol(int docID = 1);
    // The (revtype, filehashmd5, filehashprev) of the document's audit rows in order.
    std::vector<std::tuple<int, QString, QString>> auditRows(int docID = 1);

    ArchivePlace place;
    std::unique_ptr<TArchiveDB> archive;
    TestSysTaskClock clock;
    TFDConnection connection;
    std::unique_ptr<TFDQueryDocument> documentQuery;
    TSysTaskEnvironment environment;
    TFDQuery query;
    std::unique_ptr<TSysTaskRunner> runner;
    QStringList trace;
    AppEventRecorder events;
    QString file;

private:
    RestoreInstallPoints m_points{"SysTaskQueueWriter", "ExecuteOcrToFileHook", "BlockchainSender",
                                  "UpdateFtiThreadFactory"};
    bool m_ready = false;
};

}  // namespace zv::test
