/*
 * Turns files that appear in folders into import items and queues them with the importer. The base
 * thread holds the pause and stop state, the configuration snapshot and the step that builds an
 * item; both worker loops end in its HandleFile. The watch thread blocks in TDirWatch, then
 * filters each record by name, extension, folder and ignore list. The polling thread sleeps for
 * its interval, lists folders and compares identity lines with those of the pass before. Pausing
 * takes effect between pieces of work, and both loops test Terminated() before they begin another
 * round.
 */
#include "capture/import/background_import.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QSet>

#include "capture/import/import_item_kinds.h"
#include "capture/import/import_profiles.h"
#include "capture/import/importable_file.h"
#include "database/module_hooks.h"
#include "foundation/files/file_kinds.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// 100-nanosecond steps from 1601-01-01 to 1970-01-01, in seconds.
constexpr qint64 kFileTimeEpochSeconds = 11644473600LL;

// The time as the file search packs it: the DOS date in the high and the DOS time in the low
// 16 bits, local time; 0 outside the years DOS dates can hold.
qint32 packedFileTime(qint64 secondsSinceEpoch)
{
    const QDateTime local = QDateTime::fromSecsSinceEpoch(secondsSinceEpoch).toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    // The DOS year field has seven bits counted from 1980, so 2107 is the last year that fits.
    if (date.year() < 1980 || date.year() > 2107)
        return 0;
    // Year, month and day take 7, 4 and 5 bits. 2024-03-15 gives (44 << 9) | (3 << 5) | 15 =
    // 22639.
    const quint32 dosDate = quint32(((date.year() - 1980) << 9) | (date.month() << 5) | date.day());
    // Seconds are stored halved in 5 bits, so two writes within the same even-odd pair of seconds
    // give the same number: 14:30:10 and 14:30:11 both become 29637.
    const quint32 dosTime = quint32((time.hour() << 11) | (time.minute() << 5) | (time.second() / 2));
    // From 2044 on the year sets the top bit, so the signed result is negative. The number serves
    // for comparing lines, not for ordering files by time.
    return qint32((dosDate << 16) | dosTime);
}

// The identity numbers of a file's line; false when the file is gone.
bool fileIdentity(const QString& fileName, QString& numbers)
{
    struct statx info {};
    if (statx(AT_FDCWD, QFile::encodeName(fileName).constData(), 0, STATX_MTIME | STATX_BTIME, &info) != 0)
        return false;
    qint32 low = 0;
    qint32 high = 0;
    // statx succeeds even where the file system keeps no birth time; the returned mask tells
    // whether the field was filled. Without it both halves stay 0.
    if (info.stx_mask & STATX_BTIME) {
        // The seconds are moved to the 1601 epoch before scaling to 100 ns steps. 1970-01-01
        // 00:00:00 gives 116444736000000000, which splits into high 27111902 and low -717324288,
        // as the low half is read as signed.
        const qint64 fileTime = (qint64(info.stx_btime.tv_sec) + kFileTimeEpochSeconds) * 10000000LL
                                + qint64(info.stx_btime.tv_nsec) / 100;
        low = qint32(quint32(quint64(fileTime) & 0xFFFFFFFFu));
        high = qint32(quint32(quint64(fileTime) >> 32));
    }
    numbers = QString::number(packedFileTime(qint64(info.stx_mtime.tv_sec))) + u' ' + QString::number(low) + u' '
              + QString::number(high);
    return true;
}

// The file of a ListFolderEntries line.
QString fileOfEntry(const QString& line)
{
    // The cut is at the last "|" because a file name may contain that character itself, while the
    // numbers after it never do.
    return line.left(line.lastIndexOf(u'|'));
}

// Writes an error both to the error log and to the debug log.
void logError(const TCustomBackgroundImpThread& thread, const QString& line)
{
    WriteErrorLog(line);
    thread.WriteLog(line);
}

}  // namespace

void WriteBackgroundImpLog(const TConfiguration& config, bool developerMode, const QString& line)
{
    if (!developerMode)
        return;
    // The info window belongs to the main thread. Another thread queues a copy of the line there
    // and goes on, so a busy main thread does not hold up the import; without an application
    // object the window line is dropped.
    if (IsMainThread())
        AddInfoLogLine(line);
    else if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [line] { AddInfoLogLine(line); }, Qt::QueuedConnection);
    if (!config.CommonFilesPath.isEmpty())
        WriteErrorLog(line, WithTrailingSlash(config.CommonFilesPath) + QLatin1String(kBackgroundImpLogName));
}

// Climbs from the folder towards the root until a part exists, collecting the missing names in
// `rest`. If "/data/link" points to "/srv/in" and "new" below it is missing, "/data/link/new/sub"
// takes two steps up and becomes "/srv/in/new/sub/".
QString DirWatchComparableFolder(const QString& folder)
{
    // The nearest existing folder is made canonical, what does not exist yet is appended.
    QString existing = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    QString rest;
    for (;;) {
        const QString canonical = QFileInfo(existing).canonicalFilePath();
        if (!canonical.isEmpty())
            return WithTrailingSlash(WithTrailingSlash(canonical) + rest);
        const qsizetype slash = existing.lastIndexOf(u'/');
        // The topmost name itself is missing here, so no link is left to resolve and the cleaned
        // path is used as it stands. This also ends the loop.
        if (slash <= 0)
            return WithTrailingSlash(existing + u'/' + rest);
        rest = existing.mid(slash + 1) + (rest.isEmpty() ? QString() : u'/' + rest);
        existing = existing.left(slash);
    }
}

QString DirWatchComparableName(const QString& fileName)
{
    const QFileInfo info(fileName);
    return DirWatchComparableFolder(info.absolutePath()) + info.fileName();
}

QString BackgroundImpBool(bool value)
{
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

void ListFolderEntries(const QString& mask, QStringList& list)
{
    QStringList files;
    ListFiles(mask, faAnyFileNoFolders, files, true);
    for (const QString& file : std::as_const(files)) {
        QString numbers;
        // A file that vanished between the listing and this call gets no line and so counts as
        // absent in this pass.
        if (fileIdentity(file, numbers))
            list << file + u'|' + numbers;
    }
}

// ---------------------------------------------------------------- TCustomBackgroundImpThread

struct TCustomBackgroundImpThread::Private {
    explicit Private(TBackgroundImpOwner& importer) : owner(importer) {}

    TBackgroundImpOwner& owner;
    // Taken once in the constructor and not replaced, so settings changed later do not reach a
    // running thread.
    TConfigurationSnapshot config;
    bool developerMode = false;
    std::unique_ptr<TImportProfiles> dirSettings;
    std::mutex suspendLock;
    std::condition_variable suspendEvent;
    // Guarded by suspendLock; false makes the next WaitForWork block.
    bool workAllowed = true;
    // Atomic because Terminated() reads it without taking suspendLock.
    std::atomic<bool> terminated{false};
};

TCustomBackgroundImpThread::TCustomBackgroundImpThread(TBackgroundImpOwner& owner) : d(std::make_unique<Private>(owner))
{
    d->config = ImportConfiguration().Snapshot();
    d->developerMode = DevActive;
    d->dirSettings = std::make_unique<TImportProfiles>(d->config);
    // The profiles that claim a file follow the archive the main thread has open now.
    d->dirSettings->SetOpenedArchiveSource([&owner] { return owner.OpenedArchiveFileName(); });
}

// Defaulted here, where Private is a complete type, as deleting it through unique_ptr requires.
TCustomBackgroundImpThread::~TCustomBackgroundImpThread() = default;

void TCustomBackgroundImpThread::Terminate()
{
    // Set before the lock is taken: a waiter then either sees the flag when it tests its condition
    // or is already waiting when the notification comes. Without the lock in between, the wake-up
    // could fall between the test and the wait and be lost.
    d->terminated = true;
    {
        const std::lock_guard lock(d->suspendLock);
        d->workAllowed = true;
    }
    d->suspendEvent.notify_all();
}

bool TCustomBackgroundImpThread::Terminated() const
{
    return d->terminated;
}

void TCustomBackgroundImpThread::SuspendWork()
{
    const std::lock_guard lock(d->suspendLock);
    // Work already under way is not interrupted. A pause requested after Terminate does not block
    // the thread either, since the wait also ends on `terminated`.
    d->workAllowed = false;
}

void TCustomBackgroundImpThread::ResumeWork()
{
    {
        const std::lock_guard lock(d->suspendLock);
        d->workAllowed = true;
    }
    d->suspendEvent.notify_all();
}

bool TCustomBackgroundImpThread::WaitForWork()
{
    std::unique_lock lock(d->suspendLock);
    d->suspendEvent.wait(lock, [this] { return d->workAllowed || d->terminated; });
    return !d->terminated;
}

void TCustomBackgroundImpThread::HandleFile(const QString& sourceName, TImpSource impSource,
                                            TCustomImportSetting* setting)
{
    WriteLog(QStringLiteral("  new file: ") + sourceName);
    try {
        // The item is built for the shortcut's target, but the wait list below gets the name of
        // the shortcut itself.
        const QString file = IsLnkFile(sourceName) ? ResolveShellLink(sourceName) : sourceName;
        std::unique_ptr<TCustomImportItem> item;
        if (IsUrlFile(file))
            item = std::make_unique<TImportURL>(d->owner, file, impSource, setting, nullptr);
        else if (IsMailFile(file, false))
            item = std::make_unique<TImportEMail>(d->owner, file, impSource, setting, nullptr);
        else
            item = std::make_unique<TImportFile>(d->owner, file, impSource, setting, nullptr);
        // Ownership of the item passes to the owner here; the thread must not touch it afterwards.
        d->owner.AddWaitingItem(sourceName, std::move(item));
    } catch (const std::exception& error) {
        // An exception must not leave a QThread's run(), so a file that fails is logged and the
        // loop can take the next one.
        logError(*this, QStringLiteral("TCustomBackgroundImpThread.HandleFile: ") + ErrorMessageOf(error));
    }
}

void TCustomBackgroundImpThread::WriteLog(const QString& line) const
{
    WriteBackgroundImpLog(*d->config, d->developerMode, line);
}

TBackgroundImpOwner& TCustomBackgroundImpThread::Owner() const
{
    return d->owner;
}

TImportProfiles& TCustomBackgroundImpThread::DirSettings() const
{
    return *d->dirSettings;
}

const TConfiguration& TCustomBackgroundImpThread::Config() const
{
    return *d->config;
}

// ---------------------------------------------------------------- TDirWatchThread

struct TDirWatchThread::Private {
    Private(TDirWatch& dirWatch, const QString& extensions) : watch(dirWatch), fileExtList(extensions) {}

    TDirWatch& watch;
    QString fileExtList;
    bool handleAdded = false;
    bool handleRenamed = false;
    // The old name from a dwaRenamedOld record, kept for the dwaRenamedNew record that TakeChanges
    // puts directly after it.
    QString renamedFrom;
    // The extensions whose registration failed, for IsImportableFile.
    QString ignoredExt;
    // Guards lastFileName, which LastFileName() may read while the thread writes it; mutable
    // because that method is const.
    mutable std::mutex lastLock;
    QString lastFileName;
    // DwDirList in comparable form.
    QStringList dirList;
};

TDirWatchThread::TDirWatchThread(TBackgroundImpOwner& owner, TDirWatch& watch, const QString& fileExtList)
    : TCustomBackgroundImpThread(owner), w(std::make_unique<Private>(watch, fileExtList))
{
    for (const QString& entry : Config().DwDirList)
        w->dirList << DirWatchComparableFolder(entry);
    const QString& events = Config().DwHandledEvents;
    // The dots delimit each number, so ".11." does not match ".1.". Neighbours may share a dot:
    // ".1.4." switches on both additions and renames.
    w->handleAdded = events.contains(QLatin1String(".1."));
    w->handleRenamed = events.contains(QLatin1String(".4.")) || events.contains(QLatin1String(".5."));
}

TDirWatchThread::~TDirWatchThread() = default;

void TDirWatchThread::run()
{
    WriteLog(QStringLiteral("TDirWatchThread.Execute: Begin"));
    while (!Terminated()) {
        // The wake-up is the importer's stop request.
        if (!w->watch.WaitForChanges()) {
            Terminate();
            break;
        }
        // A pause holds the notifications until the work may go on.
        if (!WaitForWork())
            break;
        try {
            // No value means there is nothing to report. After a queue overflow the vector may be
            // empty, and then just the heading line is logged.
            if (const auto records = w->watch.TakeChanges())
                HandleDirWatchEvent(*records);
        } catch (const std::exception& error) {
            logError(*this, QStringLiteral("TDirWatchThread.Execute: ") + ErrorMessageOf(error));
        }
    }
    WriteLog(QStringLiteral("TDirWatchThread.Execute: End"));
}

void TDirWatchThread::HandleDirWatchEvent(const std::vector<TDirWatchRecord>& records)
{
    WriteLog(QStringLiteral("TDirWatchThread.HandleDirWatchEvent:"));
    for (const TDirWatchRecord& record : records) {
        // Record names are relative to the watched folder and are appended directly, so Folder()
        // has to end with "/".
        const QString name = w->watch.Folder() + record.name;
        switch (record.action) {
        case dwaAdded:
            // On a watched local folder an added record for an ordinary new file comes after its
            // writer has closed it; later writes arrive as dwaModified and are not imported.
            if (w->handleAdded)
                HandleFile(name, QString());
            else
                WriteLog(QStringLiteral("  cmdAdded ignored: ") + name);
            break;
        case dwaRemoved:
            WriteLog(QStringLiteral("  cmdDeleted ignored: ") + name);
            break;
        case dwaModified:
            WriteLog(QStringLiteral("  cmdModified ignored: ") + name);
            break;
        case dwaRenamedOld:
            // Nothing is handed over yet. For "a.tmp" renamed to "a.pdf", this record stores
            // "a.tmp" and the next one hands over "a.pdf", so the records must be handled in
            // order.
            w->renamedFrom = name;
            break;
        case dwaRenamedNew:
            if (w->handleRenamed)
                HandleFile(name, w->renamedFrom);
            else
                WriteLog(QStringLiteral("  cmdRenamed ignored: ") + name);
            break;
        }
    }
}

void TDirWatchThread::HandleFile(const QString& fileName, const QString& renamedFrom)
{
    if (!renamedFrom.isEmpty())
        WriteLog(QStringLiteral("  ") + fileName + QStringLiteral(" renamed from ") + renamedFrom);
    try {
        if (!ShouldHandleFile(fileName)) {
            WriteLog(QStringLiteral("  ignoriert: ") + fileName);
            return;
        }
        TImportProfile* profile = DirSettings().FindItemForFile(fileName);
        {
            // The lock covers just the assignment, not the building of the item. The name is noted
            // before the hand-over, so a repeated notification is dropped whatever the outcome of
            // that step.
            const std::lock_guard lock(w->lastLock);
            w->lastFileName = fileName;
        }
        // The qualification is needed because this class's own HandleFile hides the base method.
        TCustomBackgroundImpThread::HandleFile(fileName, ipsDirWatch, profile);
    } catch (const std::exception& error) {
        logError(*this, QStringLiteral("TDirWatchThread.HandleFile: ") + fileName + QStringLiteral(": ")
                            + ErrorMessageOf(error));
    }
}

bool TDirWatchThread::ShouldHandleFile(const QString& fileName)
{
    // One file is handed over once in a row, however many notifications it causes.
    if (fileName == LastFileName())
        return false;
    const TConfiguration& config = Config();
    QString reason;
    if (!IsImportableFile(config, fileName, w->fileExtList, config.DwOnlyOwnerFiles, w->ignoredExt, reason))
        return false;
    const QString comparable = DirWatchComparableName(fileName);
    // The folder list counts only together with sub-trees; when it is empty, files in any
    // sub-folder pass this step.
    if (config.DwSubTrees && !w->dirList.isEmpty()) {
        // The part kept includes its final "/", and the entries end with "/" too, so the prefix
        // test matches whole folder names.
        const QString folder = comparable.left(comparable.lastIndexOf(u'/') + 1);
        if (std::none_of(w->dirList.cbegin(), w->dirList.cend(),
                         [&](const QString& entry) { return folder.startsWith(entry); }))
            return false;
    }
    const int index = Owner().DirWatchIgnoreIndex(fileName);
    WriteLog(QStringLiteral("IgnoreList.IndexOf(") + fileName + QStringLiteral(") = ") + QString::number(index));
    return index < 0;
}

QString TDirWatchThread::LastFileName() const
{
    const std::lock_guard lock(w->lastLock);
    return w->lastFileName;
}

// ---------------------------------------------------------------- TImportDirThread

struct TImportDirThread::Private {
    quint32 interval = 0;
    bool dirImp = false;
    bool faxImp = false;
    // The break event: set to end the wait for the interval early, reset by the wait it ends.
    std::mutex breakLock;
    std::condition_variable breakEvent;
    bool breakSignalled = false;

    void waitForInterval()
    {
        // A signal given before the wait begins is not lost, because the predicate is tested
        // first. It also keeps a spurious wake-up from cutting the interval short.
        std::unique_lock lock(breakLock);
        breakEvent.wait_for(lock, std::chrono::milliseconds(interval), [this] { return breakSignalled; });
        breakSignalled = false;
    }
};

TImportDirThread::TImportDirThread(TBackgroundImpOwner& owner) : TCustomBackgroundImpThread(owner), p(std::make_unique<Private>())
{
    WriteLog(QStringLiteral("TImportDirThread.Create: Begin"));
    // A negative setting becomes 0 before the cast; as an unsigned number it would turn into a
    // wait of weeks.
    p->interval = quint32(std::max(0, Config().ImpDirInterval));
    p->dirImp = DirSettings().AutoImportDirsExists();
    const TImportFaxSetting& fax = DirSettings().FaxItem();
    // Decided once, for the archive open at construction. The automatic profiles, by contrast, are
    // checked against the open archive again in each pass.
    p->faxImp = fax.IsActive(owner.OpenedArchiveFileName(), true) && fax.Mode() == imAuto;
    WriteLog(QStringLiteral("TImportDirThread.Create: End, DirImp = ") + BackgroundImpBool(p->dirImp)
             + QStringLiteral(", Fax = ") + BackgroundImpBool(p->faxImp));
}

TImportDirThread::~TImportDirThread() = default;

void TImportDirThread::Terminate()
{
    WriteLog(QStringLiteral("TImportDirThread.Terminate"));
    // The stop flag goes up before the break event. In the other order the loop could wake, find
    // itself not terminated, run another pass and then wait out a full interval.
    TCustomBackgroundImpThread::Terminate();
    {
        const std::lock_guard lock(p->breakLock);
        p->breakSignalled = true;
    }
    p->breakEvent.notify_all();
}

bool TImportDirThread::DirImp() const
{
    return p->dirImp;
}

bool TImportDirThread::FaxImp() const
{
    return p->faxImp;
}

quint32 TImportDirThread::Interval() const
{
    return p->interval;
}

void TImportDirThread::run()
{
    WriteLog(QStringLiteral("TImportDirThread.Execute: Begin"));
    // The entries of the pass before: a file whose line was there is not handed over again,
    // unless it was held then because it was still being written.
    QSet<QString> lastEntries;
    QSet<QString> lastHeld;
    while (!Terminated()) {
        QSet<QString> current;
        QSet<QString> held;
        p->waitForInterval();
        // The result can be ignored because Terminated() is tested next; that test also covers a
        // stop that ended the interval early.
        WaitForWork();
        if (Terminated()) {
            WriteLog(QStringLiteral("TImportDirThread.Execute: WaitForSingleObject<>WAIT_TIMEOUT"));
            break;
        }
        WriteLog(QStringLiteral("TImportDirThread.Execute: WaitForSingleObject=WAIT_TIMEOUT"));
        // Lists one folder (the mask's) and hands over its new files that the filter accepts. A
        // folder that cannot be listed keeps the lines of the pass before, so that its files
        // are not handed over again once it can.
        const auto poll = [&](const QString& mask, const std::function<bool(const QString&)>& accepts, TImpSource source,
                              TCustomImportSetting* setting) {
            const QString folder = mask.left(mask.lastIndexOf(u'/') + 1);
            try {
                QStringList entries;
                ListFolderEntries(mask, entries);
                const bool remote = DirWatchPollingInterval(folder).has_value();
                for (const QString& entry : std::as_const(entries)) {
                    const QString file = fileOfEntry(entry);
                    // A rejected file is not recorded, so it counts as new if the filter accepts
                    // it in a later pass.
                    if (accepts && !accepts(file))
                        continue;
                    // Recorded before the checks below, so that held files are also known to the
                    // next pass.
                    current.insert(entry);
                    if (lastEntries.contains(entry) && !lastHeld.contains(entry))
                        continue;
                    // Another computer's writes show only as a line that changes from pass to
                    // pass; a local writer holds the file open.
                    if (remote ? !lastHeld.contains(entry) : IsFileLocked(file, false)) {
                        held.insert(entry);
                        continue;
                    }
                    HandleFile(file, source, setting);
                }
            } catch (const std::exception& error) {
                logError(*this, QStringLiteral("TImportDirThread.Execute: ") + ErrorMessageOf(error));
                for (const QString& entry : std::as_const(lastEntries)) {
                    // The second condition leaves out files in deeper folders, which belong to a
                    // listing of their own.
                    if (entry.startsWith(folder) && !entry.mid(folder.size()).contains(u'/')) {
                        current.insert(entry);
                        if (lastHeld.contains(entry))
                            held.insert(entry);
                    }
                }
            }
        };
        if (p->faxImp) {
            WriteLog(QStringLiteral("TImportDirThread.Execute: Fax..."));
            TImportFaxSetting& fax = DirSettings().FaxItem();
            // The empty function stands for no filter, so each file matching the fax mask is
            // accepted.
            poll(fax.FileMask(), {}, ipsFax, &fax);
        }
        if (p->dirImp) {
            WriteLog(QStringLiteral("TImportDirThread.Execute: DirImp..."));
            // Read once per pass, so that the profiles of one pass are judged against the same
            // archive.
            const QString archive = Owner().OpenedArchiveFileName();
            TImportProfiles& profiles = DirSettings();
            for (int i = 0; i < profiles.Count(); ++i) {
                TImportProfile& profile = profiles.Items(i);
                try {
                    // A profile skipped here adds no lines to `current`. Once it is active again,
                    // for instance after another archive is opened, the files in its folders count
                    // as new.
                    if (profile.Mode() != imAuto || !profile.IsActive(archive, true))
                        continue;
                } catch (const std::exception& error) {
                    logError(*this, QStringLiteral("TImportDirThread.Execute: ") + ErrorMessageOf(error));
                    continue;
                }
                for (const QString& folder : profile.PathList())
                    poll(WithTrailingSlash(folder) + QStringLiteral("*.*"),
                         [&profile](const QString& file) { return profile.AcceptsFile(file); }, ipsAutoImpDir, &profile);
            }
        }
        // The sets are replaced rather than merged, so a file that disappears is forgotten and
        // counts as new if it returns, even with the same line.
        lastEntries = std::move(current);
        lastHeld = std::move(held);
    }
    WriteLog(QStringLiteral("TImportDirThread.Execute: End"));
}

}  // namespace zv
