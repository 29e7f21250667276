#include "capture/text/office_program.h"

#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QUrl>
#include <QUuid>

#include "forms/app_exec.h"
#include "foundation/files/file_contents.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

const QString kOfficeProgram = QStringLiteral("soffice");
// More conversions than this at once on one computer are not expected; beyond it the last
// profile is waited for.
constexpr int kMaxProfiles = 64;

// The program's work folder, also for the extractions of the pool, whose own folders go with
// each file: a worker finds it set long before it runs.
QString programWorkFolder()
{
    if (!IsMainThread() && !WorkFolder.isEmpty())
        return WorkFolder;
    return GetProgramTempDir();
}

// A folder of its own in the work folder, removed with everything in it when the object goes.
class TScratchFolder {
public:
    explicit TScratchFolder(const QString& workFolder)
        : m_path(workFolder + u'~' + QUuid::createUuid().toString(QUuid::WithoutBraces) + u'/')
    {
        QDir().mkpath(m_path);
    }
    ~TScratchFolder() { QDir(m_path).removeRecursively(); }
    TScratchFolder(const TScratchFolder&) = delete;
    TScratchFolder& operator=(const TScratchFolder&) = delete;

    const QString& path() const { return m_path; }

private:
    QString m_path;
};

// The profile one conversion uses: the first of "LibreOffice/<n>/" that no other conversion
// holds, taken by a lock file beside it for as long as the object lives. A lock that a dead
// process left is taken over.
class TOfficeProfile {
public:
    TOfficeProfile()
    {
        const QString root = programWorkFolder() + QLatin1String(kOfficeProfilesFolder) + u'/';
        QDir().mkpath(root);
        for (int n = 0; n < kMaxProfiles && !m_lock; ++n) {
            auto lock = std::make_unique<QLockFile>(root + QString::number(n) + QStringLiteral(".lock"));
            // A conversion holds its profile for up to the whole wait; only a dead holder frees it.
            lock->setStaleLockTime(0);
            if (lock->tryLock(0) || (n == kMaxProfiles - 1 && lock->lock())) {
                m_lock = std::move(lock);
                m_path = root + QString::number(n) + u'/';
            }
        }
    }
    ~TOfficeProfile()
    {
        // LibreOffice removes its lock when it ends by itself, not when it is ended.
        if (m_lock)
            QFile::remove(m_path + QStringLiteral(".lock"));
    }
    TOfficeProfile(const TOfficeProfile&) = delete;
    TOfficeProfile& operator=(const TOfficeProfile&) = delete;

    // False when no profile could be taken (the work folder cannot be written).
    bool valid() const { return m_lock != nullptr; }
    // The profile as LibreOffice's start parameter.
    QString parameter() const
    {
        return QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(m_path).toString(QUrl::FullyEncoded);
    }

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_path;
};

void logTimedOut(const QString& source, const QString& program, int timeoutMs)
{
    WriteErrorLog(SafeFormat(LoadResString(rsOfficeProgramTimedOut), {source, program, timeoutMs / 1000}));
}

// A runner that waits at most timeoutMs for the program, whose arguments each pass as they stand.
void prepareRunner(TAppExec& runner, const QStringList& arguments, int timeoutMs)
{
    runner.SetExeName(arguments.value(0));
    for (qsizetype i = 1; i < arguments.size(); ++i)
        runner.AddExeArgument(arguments.at(i));
    runner.SetWait(true);
    runner.SetWaitTimeout(timeoutMs);
    runner.SetWindowState(TWindowState::wsMinimized);
}

}  // namespace

bool ConvertByOfficeProgram(const QString& source, const char* filter, const QString& workFolder, int timeoutMs,
                            QString& text)
{
    text.clear();
    const TScratchFolder output(workFolder);
    const TOfficeProfile profile;
    // Without a profile of its own the program would use, or wait for, the user's.
    if (!profile.valid())
        return false;
    TAppExec runner;
    // No document recovery: a run that had to be ended must not change how the next one starts.
    prepareRunner(runner,
                  {kOfficeProgram, QStringLiteral("--headless"), QStringLiteral("--norestore"), profile.parameter(),
                   QStringLiteral("--convert-to"), QString::fromLatin1(filter), QStringLiteral("--outdir"),
                   output.path(), QFileInfo(source).absoluteFilePath()},
                  timeoutMs);
    // What it reports of its work is of no use here.
    runner.SetOutputFile(QStringLiteral("/dev/null"));
    runner.Execute();
    if (runner.TimedOut()) {
        logTimedOut(source, kOfficeProgram, timeoutMs);
        return false;
    }
    // The program names the file after the source; the folder holds nothing else.
    const QStringList written = QDir(output.path()).entryList(QDir::Files | QDir::Hidden);
    return written.size() == 1 && LoadTextFromFile(output.path() + written.first(), text);
}

bool RunDocumentParser(const QStringList& arguments, const QString& source, const QString& workFolder,
                       int timeoutMs, QStringList& lines)
{
    lines.clear();
    const TScratchFolder output(workFolder);
    const QString outputFile = output.path() + QStringLiteral("text.txt");
    TAppExec runner;
    prepareRunner(runner, arguments, timeoutMs);
    runner.SetOutputFile(outputFile);
    runner.Execute();
    if (runner.TimedOut()) {
        logTimedOut(source, arguments.value(0), timeoutMs);
        return false;
    }
    if (runner.ExitCode() != 0)
        return false;
    QByteArray bytes;
    if (!ReadFileToAnsiString(outputFile, bytes))
        return false;
    QString printed = QString::fromUtf8(bytes);
    // One line per paragraph; the line break that closes the last one opens no further line.
    if (printed.endsWith(u'\n'))
        printed.chop(1);
    if (!printed.isEmpty())
        lines = printed.split(u'\n');
    return true;
}

}  // namespace zv
