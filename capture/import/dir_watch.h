#pragma once

// The change notifications of one watched folder, as the directory watch thread reads them:
// inotify on local file systems, a listing of the folder at an interval on network folders,
// where inotify does not see what other computers write. Each change becomes a record with one
// of the five actions the watch handles. A file that is created in the folder is reported as
// added only once its writer has closed it, so that the import never takes a half-written file;
// a file moved into the folder is complete and reported at once.
//
// Thread rule: the object is made and freed on the main thread; WaitForChanges and TakeChanges
// belong to the watch thread; Wake may be called on any thread.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QString>

#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsDwInotifyLimit, "Zu viele überwachte Verzeichnisse (fs.inotify.max_user_watches)");

// The kinds of change a record reports.
enum TDirWatchAction {
    dwaAdded = 1,       // a new file (closed after writing, or moved in)
    dwaRemoved = 2,     // deleted, or moved out of the watched folders
    dwaModified = 3,    // an existing file written and closed
    dwaRenamedOld = 4,  // a rename inside the watched folders: the old name ...
    dwaRenamedNew = 5,  // ... directly followed by the new one
};

// One change: the action and the file's name relative to the watched folder ("a.pdf",
// "Unterordner/b.pdf").
struct TDirWatchRecord {
    TDirWatchAction action;
    QString name;

    bool operator==(const TDirWatchRecord&) const = default;
};

// The interval in milliseconds at which a folder that inotify cannot serve is listed; none for
// a folder inotify serves.
using TDirWatchPollingProbe = std::function<std::optional<int>(const QString& folder)>;
// Installs the probe and returns the previous one. Without one: 2,000 ms for a folder on a
// network file system (NFS, SMB/CIFS and the others statfs names, FUSE), none otherwise.
TDirWatchPollingProbe InstallDirWatchPollingProbe(TDirWatchPollingProbe probe);
// The installed probe's answer for the folder.
std::optional<int> DirWatchPollingInterval(const QString& folder);

class TDirWatch {
public:
    // Watches the folder (an existing one, with trailing "/"), with `subTrees` every folder
    // below it too, also those made later. Raises EZeError with the system's reason when the
    // folder cannot be watched; when the reason is the user's inotify limit, with
    // rsDwInotifyLimit.
    TDirWatch(const QString& folder, bool subTrees);
    ~TDirWatch();
    TDirWatch(const TDirWatch&) = delete;
    TDirWatch& operator=(const TDirWatch&) = delete;

    // The folder, with trailing "/".
    const QString& Folder() const;
    // Whether the folder is listed at an interval instead of watched through inotify.
    bool Polled() const;

    // Waits until the folder reports changes (with polling: until the interval has passed).
    // False once Wake was called: the watch is to end.
    bool WaitForChanges();
    // The records of the changes read since the last call, in the order they happened. An empty
    // list when notifications were lost (the kernel's queue overflowed); none when nothing that
    // is reported changed (a file still open for writing, a folder).
    std::optional<std::vector<TDirWatchRecord>> TakeChanges();
    // Ends the waiting WaitForChanges, and every later one, with false. Any thread.
    void Wake();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace zv
