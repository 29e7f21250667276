#include "capture/text/office_program.h"

#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSaveFile>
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

// LibreOffice's setting "block any links from documents not among the trusted locations": a
// document outside them (every document here, as the profile trusts no location) loads no
// linked content, such as pictures it links to on a server.
const QByteArray kBlockLinksSetting =
    "<item oor:path=\"/org.openoffice.Office.Common/Security/Scripting\"><prop oor:name=\"BlockUntrustedRefererLinks\" "
    "oor:op=\"fuse\"><value>true</value></prop></item>\n";
const QByteArray kSettingsEnd = "</oor:items>";

// Puts the settings this program needs into the profile's own settings file, which LibreOffice
// keeps and writes back; an unreadable or damaged file is replaced. False when it cannot be
// written.
bool applyProfileSettings(const QString& profile)
{
    const QString fileName = profile + QStringLiteral("user/registrymodifications.xcu");
    QByteArray settings;
    QFile existing(fileName);
    if (existing.open(QIODevice::ReadOnly))
        settings = existing.readAll();
    if (settings.contains(kBlockLinksSetting))
        return true;
    qsizetype end = settings.lastIndexOf(kSettingsEnd);
    if (end < 0) {
        settings = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
                   "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n" +
                   kSettingsEnd + '\n';
        end = settings.lastIndexOf(kSettingsEnd);
    }
    settings.insert(end, kBlockLinksSetting);
    QDir().mkpath(profile + QStringLiteral("user"));
    QSaveFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(settings) == settings.size() && file.commit();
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
// holds, taken by a lock file beside it for as long as the object lives, with the settings this
// program needs. A lock that a dead process left is taken over.
class TOfficeProfile {
public:
    TOfficeProfile() : m_root(programWorkFolder() + QLatin1String(kOfficeProfilesFolder) + u'/')
    {
        QDir().mkpath(m_root);
        for (int n = 0; n < kMaxProfiles && !m_lock; ++n) {
            auto lock = std::make_unique<QLockFile>(m_root + QString::number(n) + QStringLiteral(".lock"));
            // A conversion holds its profile for up to the whole wait; only a dead holder frees it.
            lock->setStaleLockTime(0);
            if (lock->tryLock(0) || (n == kMaxProfiles - 1 && lock->lock())) {
                m_lock = std::move(lock);
                m_path = m_root + QString::number(n) + u'/';
            }
        }
        if (m_lock && !applyProfileSettings(m_path))
            m_lock.reset();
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
    // The folder that holds the profiles, with trailing "/".
    const QString& root() const { return m_root; }
    // The profile as LibreOffice's start parameter.
    QString parameter() const
    {
        return QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(m_path).toString(QUrl::FullyEncoded);
    }

private:
    QString m_root;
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

namespace {

// One run of the office program writing the source with the filter into `output`; the name of
// the file it wrote for the source, or empty (timed out, no profile, no such file: logged).
// Raises as ConvertByOfficeProgram.
QString runOfficeConversion(const QString& source, const QString& filter, const TScratchFolder& output, int timeoutMs)
{
    // The program's own temporary files go with the folder, also when it has to be ended.
    const QString temporary = output.path() + QStringLiteral("temp/");
    QDir().mkpath(temporary);
    const TOfficeProfile profile;
    // Without a profile of its own the program would use, or wait for, the user's.
    if (!profile.valid()) {
        WriteErrorLog(SafeFormat(LoadResString(rsOfficeProfileMissing), {source, kOfficeProgram, profile.root()}));
        return {};
    }
    TAppExec runner;
    // No document recovery: a run that had to be ended must not change how the next one starts.
    prepareRunner(runner,
                  {kOfficeProgram, QStringLiteral("--headless"), QStringLiteral("--norestore"), profile.parameter(),
                   QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"), output.path(),
                   QFileInfo(source).absoluteFilePath()},
                  timeoutMs);
    runner.SetEnvironmentValue(QStringLiteral("TMPDIR"), temporary);
    // What it reports of its work is of no use here.
    runner.SetOutputFile(QStringLiteral("/dev/null"));
    runner.Execute();
    if (runner.TimedOut()) {
        logTimedOut(source, kOfficeProgram, timeoutMs);
        return {};
    }
    // The program names the file after the source, with the kind the filter names first. It
    // writes none when it cannot open the file (also when it is damaged or protected by a
    // password) or cannot save it; beside it may be files of its own (the pictures of an HTML
    // page), which go with the folder.
    const QStringList written = QDir(output.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    if (written.isEmpty())
        throw EOfficeProgram(SafeFormat(LoadResString(rsOfficeProgramWroteNothing), {source, kOfficeProgram}));
    const QString expected = QFileInfo(source).completeBaseName() + u'.' + filter.section(u':', 0, 0);
    if (!written.contains(expected)) {
        WriteErrorLog(SafeFormat(LoadResString(rsOfficeProgramOtherFile), {source, kOfficeProgram, expected}));
        return {};
    }
    return output.path() + expected;
}

}  // namespace

bool ConvertByOfficeProgram(const QString& source, const char* filter, const QString& workFolder, int timeoutMs,
                            QString& text)
{
    text.clear();
    const TScratchFolder output(workFolder);
    const QString written = runOfficeConversion(source, QString::fromLatin1(filter), output, timeoutMs);
    if (written.isEmpty() || !LoadTextFromFile(written, text))
        return false;
    // Its lines end as those of the program's other routes.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\n', QStringLiteral("\r\n"));
    return true;
}

bool ConvertFileByOfficeProgram(const QString& source, const QString& filter, const QString& workFolder,
                                int timeoutMs, const QString& target)
{
    const TScratchFolder output(workFolder);
    const QString written = runOfficeConversion(source, filter, output, timeoutMs);
    if (written.isEmpty())
        return false;
    QFile file(written);
    QSaveFile saved(target);
    if (!file.open(QIODevice::ReadOnly) || !saved.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = file.readAll();
    return saved.write(bytes) == bytes.size() && saved.commit();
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
