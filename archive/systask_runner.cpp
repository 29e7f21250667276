#include "archive/systask_runner.h"

#include <mutex>
#include <set>

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QScopeGuard>

#include "archive/archive_db.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/platform/accounts.h"
#include "foundation/platform/app_event.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

const QString kTblGuid = QStringLiteral("tblguid");
const QString kLockedBy = QStringLiteral("lockedby");
const QString kTryCount = QStringLiteral("trycount");

// The retry delays of the first three failed runs; from the fourth on n × kLaterDelayFactor.
constexpr int kFirstDelays[] = {1, 4, 12};
constexpr int kLaterDelayFactor = 5;
// The field of /proc/<pid>/stat after the command's closing bracket that holds the start tick.
constexpr int kStartTickField = 19;

// The guids of the rows this process runs now, on whichever of its task threads: a row claimed
// by this process is taken over only when none of its threads runs it.
class RunningRows {
public:
    // Marks the row as run here; false when a thread of this process runs it already.
    bool reserve(const QString& guid)
    {
        std::lock_guard lock(m_mutex);
        return m_guids.insert(guid.toUpper()).second;
    }
    bool reserved(const QString& guid)
    {
        std::lock_guard lock(m_mutex);
        return m_guids.count(guid.toUpper()) > 0;
    }
    void release(const QString& guid)
    {
        std::lock_guard lock(m_mutex);
        m_guids.erase(guid.toUpper());
    }

private:
    std::mutex m_mutex;
    std::set<QString> m_guids;
};

RunningRows& runningRows()
{
    static RunningRows rows;
    return rows;
}

QString computerName()
{
    return ProcessIdentity().WinComputerName;
}

// The text of a file of /proc; empty when it cannot be read.
QByteArray procText(const QString& name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().trimmed();
}

// The start of the process: its start tick after boot and the boot's id, which tells a process
// of an earlier boot with the same id and tick apart.
QString processStart(qint64 pid)
{
    const QByteArray stat = procText(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype bracket = stat.lastIndexOf(')');
    if (bracket < 0)
        return {};
    const QList<QByteArray> fields = stat.mid(bracket + 1).simplified().split(' ');
    if (fields.size() <= kStartTickField)
        return {};
    static const QString bootID = QString::fromLatin1(procText(QStringLiteral("/proc/sys/kernel/random/boot_id")));
    return QString::fromLatin1(fields[kStartTickField]) + u'@' + bootID;
}

const QString& ownMark()
{
    static const QString mark = SysTaskProcessMark(QCoreApplication::applicationPid());
    return mark;
}

// A new value for a claim of this process.
QString newClaim()
{
    static std::atomic<qint64> serial{0};
    return ownMark() + u':' + QString::number(++serial);
}

// Whether a row's claim keeps this instance from taking it: a claim of another computer, or of
// a process of this computer that still runs (this process counts only while one of its threads
// runs the row). An empty value, one of a process that has ended, and one the program did not
// write are no hindrance.
bool claimedElsewhere(const QString& guid, const QString& lockedBy)
{
    if (runningRows().reserved(guid))
        return true;
    if (lockedBy.isEmpty())
        return false;
    const QStringList parts = lockedBy.split(u':');
    if (parts.size() < 4)
        return false;
    const QString mark = parts.mid(0, parts.size() - 1).join(u':');
    const QString computer = parts.mid(0, parts.size() - 3).join(u':');
    if (computer.compare(computerName(), Qt::CaseInsensitive) != 0)
        return true;
    if (mark == ownMark())
        return false;
    bool ok = false;
    const qint64 pid = parts[parts.size() - 3].toLongLong(&ok);
    return ok && SysTaskProcessMark(pid) == mark;
}

// The owner names as the engine's LOWER gives them: SQLite folds only the letters A to Z.
QString lowerForEngine(const QString& name, TFDEngine engine)
{
    if (engine != TFDEngine::SQLite)
        return name.toLower();
    QString lower = name;
    for (QChar& c : lower)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return lower;
}

bool isOcrTask(int type)
{
    return type == kSysTaskOcr || type == kSysTaskOcrEncrypt || type == kSysTaskOcrSign;
}

}  // namespace

int SysTaskRetryDelayMinutes(int tryCount)
{
    if (tryCount >= 1 && tryCount <= int(std::size(kFirstDelays)))
        return kFirstDelays[tryCount - 1];
    return tryCount * kLaterDelayFactor;
}

QString SysTaskProcessMark(qint64 pid)
{
    const QString start = processStart(pid);
    if (start.isEmpty())
        return {};
    return computerName() + u':' + QString::number(pid) + u':' + start;
}

TSysTaskRunner::TSysTaskRunner(TArchiveDB& archive, TFDConnection& connection, TFDQuery& query,
                               const TSysTaskEnvironment& environment, TTrace trace)
    : m_archive(archive), m_connection(connection), m_query(query), m_environment(environment),
      m_trace(std::move(trace)), m_openGeneration(archive.OpenGeneration())
{
}

TSysTaskRunner::~TSysTaskRunner() = default;

void TSysTaskRunner::trace(const QString& text) const
{
    if (m_trace)
        m_trace(text);
}

int TSysTaskRunner::LookAndRun()
{
    trace(QStringLiteral("TMPSYSTASK select..."));
    m_moreDue = false;
    m_query.Close();
    // Equality without case, never LIKE: a "_" or "%" in a name must not match other owners.
    const TFDEngine engine = m_connection.Engine();
    m_query.SetSQL(QStringLiteral("SELECT * FROM tmpsystask WHERE ({lcase(ownername)}=:parOwnerName OR "
                                  "{lcase(ownername)}=:parComputerName) AND taskdate<:ParamTaskDate"));
    m_query.ParamByName(QStringLiteral("parOwnerName")).SetAsWideString(lowerForEngine(DefaultSysTaskOwner(), engine));
    m_query.ParamByName(QStringLiteral("parComputerName"))
        .SetAsWideString(lowerForEngine(computerName().left(kSysTaskOwnerLength), engine));
    m_query.ParamByName(QStringLiteral("ParamTaskDate")).SetAsDateTime(m_environment.Clock->Now());
    m_query.Open();
    const auto closeQuery = qScopeGuard([this] { m_query.Close(); });
    const int count = m_query.RecordCount();
    trace(SafeFormat(QStringLiteral("FDataset opened with %d Items"), {count}));
    PostAppEvent(kAppMsgSysTaskCount, count);
    if (count == 0)
        return count;

    m_executingTask = true;
    const int takeable = moveToFirstTakeable();
    if (takeable == 0)
        return count;
    m_moreDue = takeable > 1;
    const QString guid = m_query.FieldByName(kTblGuid).AsString();
    if (!runningRows().reserve(guid))
        return count;
    const auto release = qScopeGuard([&guid] { runningRows().release(guid); });
    if (!claim(guid, m_query.FieldByName(kLockedBy).AsString(), m_query.FieldByName(kTryCount).AsInteger()))
        return count;

    bool ocrDone = false;
    const bool deleteRow = runTask(ocrDone);
    if (m_query.FieldByName(kTblGuid).AsString() != guid)
        throw EZeError(LoadResString(rsDbInternalError) + QStringLiteral(" TSysTaskThread.Execute 2"));
    if (deleteRow) {
        m_connection.ExecSQL(QStringLiteral("DELETE FROM tmpsystask WHERE tblguid=:parTblGuid"), {guid},
                             {ftWideString});
    } else {
        const int tryCount = m_query.FieldByName(kTryCount).AsInteger() + 1;
        const QDateTime due = m_environment.Clock->Now().addSecs(qint64(SysTaskRetryDelayMinutes(tryCount)) * 60);
        m_connection.ExecSQL(QStringLiteral("UPDATE tmpsystask SET trycount=:parTryCount, taskdate=:parTaskDate, "
                                            "lockedby=NULL WHERE tblguid=:parTblGuid"),
                             {tryCount, due, guid}, {ftSmallint, ftDateTime, ftWideString});
    }
    PostAppEvent(kAppMsgSysTaskCount, count - 1);
    if (ocrDone) {
        // Queued, never waited for: the archive's Close waits for this thread. The call may
        // arrive after Close has begun, when it would start a worker on a closed archive (or
        // on the next one opened on this object): then it does nothing.
        TArchiveDB* archive = &m_archive;
        TFullTextRetrieval* fullText = &archive->FullTextRetrieval();
        QMetaObject::invokeMethod(
            fullText,
            [archive, fullText, generation = m_openGeneration] {
                if (archive->OpenGeneration() == generation)
                    fullText->ExecuteUpdateThread();
            },
            Qt::QueuedConnection);
    }
    return count;
}

int TSysTaskRunner::moveToFirstTakeable()
{
    int takeable = 0;
    QString first;
    for (m_query.First(); !m_query.Eof(); m_query.Next()) {
        const QString guid = m_query.FieldByName(kTblGuid).AsString();
        if (claimedElsewhere(guid, m_query.FieldByName(kLockedBy).AsString()))
            continue;
        if (++takeable == 1)
            first = guid;
    }
    if (takeable > 0)
        m_query.Locate(kTblGuid, first);
    return takeable;
}

bool TSysTaskRunner::claim(const QString& guid, const QString& lockedBy, int tryCount)
{
    // An empty claim is no proof that nobody ran the row since it was read: another instance
    // may have claimed, run and rescheduled it, clearing its claim again. The failed runs it
    // counted tell that apart.
    const QString claimValue = newClaim();
    if (lockedBy.isEmpty())
        return m_connection.ExecSQL(QStringLiteral("UPDATE tmpsystask SET lockedby=:parLockedBy WHERE "
                                                   "tblguid=:parTblGuid AND (lockedby IS NULL OR lockedby=:parEmpty) "
                                                   "AND trycount=:parTryCount"),
                                    {claimValue, guid, QStringLiteral(""), tryCount},
                                    {ftWideString, ftWideString, ftWideString, ftSmallint}) == 1;
    return m_connection.ExecSQL(QStringLiteral("UPDATE tmpsystask SET lockedby=:parLockedBy WHERE "
                                               "tblguid=:parTblGuid AND lockedby=:parLockedByRead AND "
                                               "trycount=:parTryCount"),
                                {claimValue, guid, lockedBy, tryCount},
                                {ftWideString, ftWideString, ftWideString, ftSmallint}) == 1;
}

bool TSysTaskRunner::runTask(bool& ocrDone)
{
    try {
        const int type = m_query.FieldByName(QStringLiteral("tasktype")).AsInteger();
        std::unique_ptr<TCustomSysTask> task = CreateSysTaskOfType(
            type, m_query.FieldByName(QStringLiteral("value1")).AsString(), m_connection, m_archive, m_environment);
        // A kind this program does not know is deleted unrun.
        if (!task)
            return true;
        task->ReadFromDataset(m_query);
        trace(QStringLiteral("LSysTask.ExecuteItem..."));
        if (task->ExecuteItem()) {
            ocrDone = isOcrTask(type);
            return true;
        }
        if (task->TryCount() < task->MaxTryCount())
            return false;
        if (task->MaxTryCount() > 0)
            task->LogToManyTrials();
        return true;
    } catch (const std::exception& e) {
        const QString text = QStringLiteral("TSysTaskThread.Execute 1:  ") + ErrorMessageOf(e);
        WriteErrorLog(text);
        trace(text);
        return true;
    }
}

}  // namespace zv
