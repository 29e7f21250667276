#include "capture/import/dir_watch.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <map>
#include <utility>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QSet>

#include "foundation/files/file_paths.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

constexpr int kNetworkPollingMs = 2000;
// FUSE file systems (sshfs, rclone, ...) mostly serve other computers' files.
constexpr unsigned long kFuseMagic = 0x65735546;

constexpr uint32_t kFolderMask = IN_CREATE | IN_CLOSE_WRITE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR
                                 | IN_EXCL_UNLINK;

TDirWatchPollingProbe& installedProbe()
{
    static TDirWatchPollingProbe probe;
    return probe;
}

bool onFuse(const QString& folder)
{
    struct statfs info {};
    return statfs(QFile::encodeName(folder).constData(), &info) == 0
           && static_cast<unsigned long>(info.f_type) == kFuseMagic;
}

// What tells whether a file listed on a network folder is still growing.
struct FileState {
    qint64 size = -1;
    qint64 modified = 0;

    bool operator==(const FileState&) const = default;
};

// Whether a name that appeared without being opened for writing is complete at once: a link
// (hard or symbolic) or a special file, which no writer fills.
bool appearedComplete(const QString& path)
{
    struct stat info {};
    if (lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return !S_ISREG(info.st_mode) || info.st_nlink > 1;
}

// One event as inotify reported it.
struct RawEvent {
    int wd;
    uint32_t mask;
    uint32_t cookie;
    QString name;
};

QStringList sorted(const QSet<QString>& names)
{
    QStringList list(names.cbegin(), names.cend());
    list.sort();
    return list;
}

}  // namespace

TDirWatchPollingProbe InstallDirWatchPollingProbe(TDirWatchPollingProbe probe)
{
    return std::exchange(installedProbe(), std::move(probe));
}

std::optional<int> DirWatchPollingInterval(const QString& folder)
{
    if (const TDirWatchPollingProbe& probe = installedProbe())
        return probe(folder);
    if (IsNetworkDrive(folder) || onFuse(folder))
        return kNetworkPollingMs;
    return std::nullopt;
}

struct TDirWatch::Private {
    Private() = default;
    Private(const Private&) = delete;
    Private& operator=(const Private&) = delete;
    // The descriptors go with the object, also when its constructor raises.
    ~Private()
    {
        if (inotifyFd >= 0)
            close(inotifyFd);
        if (wakeFd >= 0)
            close(wakeFd);
    }

    QString folder;
    bool subTrees = false;
    std::optional<int> pollingMs;
    int inotifyFd = -1;
    int wakeFd = -1;
    // The watched folders by watch descriptor: relative to the folder, with trailing "/"; empty
    // for the folder itself.
    std::map<int, QString> folders;
    // Files created and not yet closed after writing.
    QSet<QString> unclosed;
    // Polling: the files reported as there (found by the first listing, or found twice in a
    // row unchanged), and the new ones found by the last listing with their size and write time,
    // not reported yet: another computer may still be writing them.
    QSet<QString> listing;
    std::map<QString, FileState> fresh;

    // Watches the folder and, with subTrees, the folders below it. Raises for the watched folder
    // itself and for the user's limit when `raise`; otherwise a folder that cannot be watched is
    // left out (one that vanished meanwhile or is not readable), the limit written to the error
    // log.
    void addTree(const QString& relative, bool raise);
    void removeTree(const QString& relative);
    // A folder made in the watched tree: watched, and the files already in it reported.
    void folderCreated(const QString& relative, std::vector<TDirWatchRecord>& records);
    std::map<QString, FileState> list() const;
    // Renames the watched folders and the unclosed files below `from` to below `to` (both
    // relative, with trailing "/").
    void folderRenamed(const QString& from, const QString& to);
    std::vector<RawEvent> readEvents() const;
};

void TDirWatch::Private::addTree(const QString& relative, bool raise)
{
    const QString path = folder + relative;
    const int wd = inotify_add_watch(inotifyFd, QFile::encodeName(path).constData(), kFolderMask);
    if (wd < 0) {
        const int error = errno;
        const QString reason = error == ENOSPC ? LoadResString(rsDwInotifyLimit) : GetSystemErrorText(error);
        if (raise && (relative.isEmpty() || error == ENOSPC))
            throw EZeError(reason);
        if (error == ENOSPC)
            WriteErrorLog(reason + QStringLiteral(": ") + path);
        return;
    }
    folders[wd] = relative;
    if (!subTrees)
        return;
    QDirIterator it(path, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    while (it.hasNext()) {
        it.next();
        addTree(relative + it.fileName() + u'/', raise);
    }
}

void TDirWatch::Private::removeTree(const QString& relative)
{
    for (auto it = folders.begin(); it != folders.end();) {
        if (it->second.startsWith(relative)) {
            inotify_rm_watch(inotifyFd, it->first);
            it = folders.erase(it);
        } else {
            ++it;
        }
    }
}

void TDirWatch::Private::folderCreated(const QString& relative, std::vector<TDirWatchRecord>& records)
{
    addTree(relative, false);
    // What was written into the folder before its watch stood has no notification of its own.
    QDirIterator it(folder + relative, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString name = file.mid(folder.size());
        if (IsFileLocked(file, false))
            unclosed.insert(name);
        else
            records.push_back({dwaAdded, name});
    }
}

std::map<QString, FileState> TDirWatch::Private::list() const
{
    std::map<QString, FileState> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    subTrees ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        files[path.mid(folder.size())] = {info.size(), info.lastModified().toMSecsSinceEpoch()};
    }
    return files;
}

void TDirWatch::Private::folderRenamed(const QString& from, const QString& to)
{
    for (auto& [wd, relative] : folders) {
        if (relative.startsWith(from))
            relative = to + relative.mid(from.size());
    }
    QSet<QString> renamed;
    for (const QString& name : std::as_const(unclosed))
        renamed.insert(name.startsWith(from) ? to + name.mid(from.size()) : name);
    unclosed = std::move(renamed);
}

std::vector<RawEvent> TDirWatch::Private::readEvents() const
{
    std::vector<RawEvent> events;
    // Everything queued is read at once, so that the two halves of a rename, which the kernel
    // queues together, are seen together.
    alignas(inotify_event) char buffer[64 * 1024];
    for (;;) {
        const ssize_t count = read(inotifyFd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        for (const char* p = buffer; p < buffer + count;) {
            const auto* event = reinterpret_cast<const inotify_event*>(p);
            events.push_back({event->wd, event->mask, event->cookie,
                              event->len > 0 ? QFile::decodeName(event->name) : QString()});
            p += sizeof(inotify_event) + event->len;
        }
    }
    return events;
}

TDirWatch::TDirWatch(const QString& folder, bool subTrees) : d(std::make_unique<Private>())
{
    d->folder = folder;
    d->subTrees = subTrees;
    d->pollingMs = DirWatchPollingInterval(folder);
    d->wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (d->wakeFd < 0)
        throw EZeError(GetSystemErrorText(errno));
    if (d->pollingMs) {
        if (!QFileInfo(folder).isDir())
            throw EZeError(GetSystemErrorText(ENOENT));
        for (const auto& [name, state] : d->list())
            d->listing.insert(name);
        return;
    }
    d->inotifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (d->inotifyFd < 0)
        throw EZeError(GetSystemErrorText(errno));
    d->addTree(QString(), true);
}

TDirWatch::~TDirWatch() = default;

const QString& TDirWatch::Folder() const
{
    return d->folder;
}

bool TDirWatch::Polled() const
{
    return d->pollingMs.has_value();
}

bool TDirWatch::WaitForChanges()
{
    pollfd fds[2] = {{d->wakeFd, POLLIN, 0}, {d->inotifyFd, POLLIN, 0}};
    const nfds_t count = d->pollingMs ? 1 : 2;
    for (;;) {
        const int ready = poll(fds, count, d->pollingMs ? *d->pollingMs : -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0) {
            WriteErrorLog(QStringLiteral("TDirWatch.WaitForChanges: ") + GetSystemErrorText(errno));
            return false;
        }
        return (fds[0].revents & POLLIN) == 0;
    }
}

std::optional<std::vector<TDirWatchRecord>> TDirWatch::TakeChanges()
{
    std::vector<TDirWatchRecord> records;
    if (d->pollingMs) {
        const std::map<QString, FileState> now = d->list();
        // A rename shows as the old name gone and the new one added. A new file is added once
        // two listings in a row found it with the same size and write time: the writes of
        // another computer hold no lock here that would tell that it is still being written.
        QSet<QString> gone;
        for (const QString& name : std::as_const(d->listing)) {
            if (!now.contains(name))
                gone.insert(name);
        }
        for (const QString& name : sorted(gone)) {
            d->listing.remove(name);
            records.push_back({dwaRemoved, name});
        }
        std::map<QString, FileState> fresh;
        for (const auto& [name, state] : now) {
            if (d->listing.contains(name))
                continue;
            const auto before = d->fresh.find(name);
            if (before != d->fresh.end() && before->second == state) {
                d->listing.insert(name);
                records.push_back({dwaAdded, name});
            } else {
                fresh[name] = state;
            }
        }
        d->fresh = std::move(fresh);
        return records.empty() ? std::nullopt : std::optional(std::move(records));
    }

    std::vector<RawEvent> events = d->readEvents();
    std::vector<bool> done(events.size(), false);
    bool lost = false;
    for (size_t i = 0; i < events.size(); ++i) {
        if (done[i])
            continue;
        const RawEvent& event = events[i];
        if (event.mask & IN_Q_OVERFLOW) {
            // The files still being written stay noted: their closes are reported as additions.
            lost = true;
            continue;
        }
        if (event.mask & IN_IGNORED) {
            d->folders.erase(event.wd);
            continue;
        }
        const auto folder = d->folders.find(event.wd);
        if (folder == d->folders.end())
            continue;
        const QString name = folder->second + event.name;
        if (event.mask & IN_ISDIR) {
            // Folders are no records; with sub-trees their watches follow them.
            if (!d->subTrees)
                continue;
            if (event.mask & IN_MOVED_FROM) {
                // A folder renamed inside the tree keeps its watches, under the new name.
                const auto partner = std::find_if(events.begin() + qsizetype(i) + 1, events.end(), [&](const RawEvent& e) {
                    return (e.mask & IN_MOVED_TO) && e.cookie == event.cookie;
                });
                const auto partnerFolder = partner == events.end() ? d->folders.end() : d->folders.find(partner->wd);
                if (partnerFolder != d->folders.end()) {
                    done[size_t(partner - events.begin())] = true;
                    d->folderRenamed(name + u'/', partnerFolder->second + partner->name + u'/');
                } else {
                    d->removeTree(name + u'/');
                }
            } else if (event.mask & IN_DELETE)
                d->removeTree(name + u'/');
            else if (event.mask & IN_CREATE)
                d->folderCreated(name + u'/', records);
            else if (event.mask & IN_MOVED_TO)
                d->addTree(name + u'/', false);
            continue;
        }
        if (event.mask & IN_CREATE) {
            // A link or a special file is complete as it appears; a file is reported once its
            // writer has closed it.
            if (appearedComplete(d->folder + name))
                records.push_back({dwaAdded, name});
            else
                d->unclosed.insert(name);
        } else if (event.mask & IN_CLOSE_WRITE) {
            records.push_back({d->unclosed.remove(name) ? dwaAdded : dwaModified, name});
        } else if (event.mask & IN_DELETE) {
            d->unclosed.remove(name);
            records.push_back({dwaRemoved, name});
        } else if (event.mask & IN_MOVED_FROM) {
            const auto partner = std::find_if(events.begin() + qsizetype(i) + 1, events.end(), [&](const RawEvent& e) {
                return (e.mask & IN_MOVED_TO) && e.cookie == event.cookie;
            });
            const auto partnerFolder = partner == events.end() ? d->folders.end() : d->folders.find(partner->wd);
            if (partnerFolder == d->folders.end()) {
                d->unclosed.remove(name);
                records.push_back({dwaRemoved, name});
                continue;
            }
            done[size_t(partner - events.begin())] = true;
            const QString newName = partnerFolder->second + partner->name;
            // A file renamed while its writer still holds it is reported once it is closed.
            if (d->unclosed.remove(name)) {
                d->unclosed.insert(newName);
            } else {
                records.push_back({dwaRenamedOld, name});
                records.push_back({dwaRenamedNew, newName});
            }
        } else if (event.mask & IN_MOVED_TO) {
            records.push_back({dwaAdded, name});
        }
    }
    if (records.empty() && !lost)
        return std::nullopt;
    return records;
}

void TDirWatch::Wake()
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(d->wakeFd, &one, sizeof one);
}

}  // namespace zv
