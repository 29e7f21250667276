/*
 * Gives a background worker its own connection and query, copied from the archive's connection at
 * construction but not opened there. Start launches the thread, run adjusts its nice value and
 * then hands over to the descendant's Execute. The trace file name is fixed at construction too,
 * so WriteThreadLog later needs no configuration.
 */
#include "archive/custom_archive_thread.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>

#include "archive/archive_db.h"
#include "database/dataaccess/dataset.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

// How far a worker of lower priority raises its thread's nice value.
constexpr int kLowerPriorityNice = 5;

QString traceFileName(TCustomArchiveThread::TTraceFile file)
{
    return DeveloperTraceFile(file == TCustomArchiveThread::TTraceFile::FtiThread ? QStringLiteral("FtiThread.log")
                                                                                   : QStringLiteral("SysTaskThread.log"));
}

}  // namespace

QString DeveloperTraceFile(const QString& name)
{
    const TConfiguration* cfg = Configuration();
    // The empty name returned here is what turns WriteThreadLog into a no-op.
    if (!DevActive || !cfg)
        return {};
    const QString folder = cfg->CommonFilesPath + QStringLiteral("Logs/");
    QDir().mkpath(folder);
    return folder + name;
}

TCustomArchiveThread::TCustomArchiveThread(TArchiveDB& owner, TTraceFile traceFile, bool lowerPriority)
    : m_owner(owner), m_lowerPriority(lowerPriority), m_traceFileName(traceFileName(traceFile))
{
    WriteThreadLog(QStringLiteral("TCustomArchiveThread.Create 1"));
    m_connection = std::make_unique<TFDConnection>();
    // The copy comes first, because the settings below must override what it brings along.
    m_connection->CopyFrom(owner.Connection());
    m_connection->SetTag(10);
    m_connection->SetLoginPrompt(false);
    TFDUpdateOptions& update = m_connection->UpdateOptions();
    // A row is locked as soon as its edit begins, and a row locked elsewhere is waited for.
    update.LockMode = lmPessimistic;
    update.LockPoint = lpImmediate;
    update.LockWait = true;
    // The worker logs in silently with the account entered when the archive was opened.
    if (owner.Connection().LoginPrompt()) {
        m_connection->Params().SetValue(QStringLiteral("User_Name"), owner.LoginUserName());
        m_connection->Params().SetValue(QStringLiteral("Password"), owner.LoginPassword());
        m_connection->SetLoginValues(owner.LoginUserName(), owner.LoginPassword());
    }
    WriteThreadLog(QStringLiteral("TCustomArchiveThread.Create 2"));
    m_query = std::make_unique<TFDQuery>(m_connection.get());
    m_query->FetchOptions().Mode = fmAll;
    WriteThreadLog(QStringLiteral("TCustomArchiveThread.Create 3"));
}

TCustomArchiveThread::~TCustomArchiveThread()
{
    // A thread that never ran leaves its objects unopened, so they may go on any thread.
    m_query.reset();
    // Goes last, since the query was built on this connection.
    m_connection.reset();
}

void TCustomArchiveThread::Start()
{
    start(m_lowerPriority ? QThread::LowPriority : QThread::NormalPriority);
}

void TCustomArchiveThread::run()
{
    if (m_lowerPriority) {
        // Linux keeps nice values per thread, so the kernel's thread id limits the change to this
        // worker.
        const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
        // getpriority may return -1 as a valid nice value, so only errno, cleared beforehand,
        // reveals a failure.
        errno = 0;
        const int nice = ::getpriority(PRIO_PROCESS, tid);
        if (errno == 0)
            ::setpriority(PRIO_PROCESS, tid, nice + kLowerPriorityNice);
    }
    Execute();
}

void TCustomArchiveThread::OpenConnection()
{
    m_connection->Open();
}

void TCustomArchiveThread::CleanThread()
{
    WriteThreadLog(QStringLiteral("TCustomArchiveThread.CleanThread..."));
    if (m_query)
        m_query->Close();
    if (m_connection)
        m_connection->Close();
    m_query.reset();
    m_connection.reset();
}

void TCustomArchiveThread::WriteThreadLog(const QString& text) const
{
    if (m_traceFileName.isEmpty())
        return;
    // An exception that left the thread's run would end the program, so a failed trace line is
    // dropped.
    try {
        WriteErrorLog(text, m_traceFileName);
    } catch (...) {
    }
}

}  // namespace zv
