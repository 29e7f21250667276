#pragma once

// The two background import threads that feed an importer's wait list without the user: the
// directory watch, woken by the change notifications of one folder (dir_watch.h), and the
// folder polling, which lists the folders of the automatic import profiles and the fax folder
// at an interval. The importer makes, starts, pauses and stops them (importer.h). A thread
// never touches a database or a window: a new file becomes an import item on the thread, the
// item goes onto the importer's locked wait list, and the main thread imports it.
//
// Each thread has its own import profiles, read from import.ini when it is made; an item holds
// its profile in shared ownership, so that it stays valid after the thread is freed.
//
// Thread rule: the threads are made, started, paused, stopped and freed on the main thread;
// everything else here runs on the thread itself, unless its comment says otherwise.

#include <memory>
#include <vector>

#include <QString>
#include <QStringList>
#include <QThread>

#include "capture/import/dir_watch.h"
#include "capture/import/import_item.h"
#include "foundation/ixa_types.h"
#include "foundation/settings/configuration.h"

namespace zv {

class TCustomImportSetting;
class TImportProfiles;

// The name of the debug log in the common files folder.
inline constexpr char kBackgroundImpLogName[] = "BackgroundImpThread.log";

// Writes a line of the background import's debug log, only when `developerMode`: to the info
// window (handed to the main thread, not waited for) and appended to "BackgroundImpThread.log"
// directly in the configuration's common files folder, in the error log's form; appends of
// every thread and of the error log are serialised. Errors are not reported. Any thread.
void WriteBackgroundImpLog(const TConfiguration& config, bool developerMode, const QString& line);

// "-1" for true and "0" for false, as the debug lines write Booleans.
QString BackgroundImpBool(bool value);

// Adds one line per file matching the mask (a folder and a name with wildcards; hidden files
// included, folders not): the mask's folder + the name + "|" + three decimal numbers separated
// by blanks: the last-write time packed as the file search packs it (DOS date in the high and
// DOS time in the low 16 bits, local time), and the low and high signed 32-bit halves of the
// birth time as a Windows file time (100 ns steps since 1601), "0 0" where the file system keeps
// none. The line is the file's identity for one polling pass. Any thread.
void ListFolderEntries(const QString& mask, QStringList& list);

// A folder (with or without trailing "/") in the form the background import compares folders:
// cleaned and absolute, the part that exists canonical; with trailing "/". Any thread.
QString DirWatchComparableFolder(const QString& folder);
// A file name in that form: its folder's comparable form + the name (a link keeps its own
// name). Names that reach one file through links, ".." or doubled "/" compare equal. Any thread.
QString DirWatchComparableName(const QString& fileName);

// What the threads need of the importer that owns them; the importer implements it.
class TBackgroundImpOwner : public TImportItemOwner {
public:
    // Appends the item under the name to the wait list and has the main thread start the
    // import timer, without waiting for it. Any thread.
    virtual void AddWaitingItem(const QString& name, std::unique_ptr<TCustomImportItem> item) = 0;
    // The position of the file on the ignore list, -1 when it is not on it; the names compare in
    // their comparable form (DirWatchComparableName). Any thread.
    virtual int DirWatchIgnoreIndex(const QString& fileName) const = 0;
    // The open archive's file name as the main thread last noted it. Any thread.
    virtual QString OpenedArchiveFileName() const = 0;
};

// What both threads share.
class TCustomBackgroundImpThread : public QThread {
public:
    // Made on the main thread, not started: the configuration of this moment, its own import
    // profiles read from import.ini, the developer mode, and work allowed. Raises what reading
    // the profiles raises.
    explicit TCustomBackgroundImpThread(TBackgroundImpOwner& owner);
    ~TCustomBackgroundImpThread() override;

    // Asks the thread to end; a paused thread is released for it. Any thread.
    virtual void Terminate();
    bool Terminated() const;
    // Pauses the thread before its next piece of work, and lets it go on. Any thread.
    void SuspendWork();
    void ResumeWork();

    // Hands a file to the owner: the debug line "  new file: " + name; an item for the file (a
    // shortcut's target) with the source kind and the profile: a web-address item for ".url",
    // an e-mail item for ".eml", ".nws", ".msg", otherwise a file item; the item appended with
    // the name as given to the owner's wait list, and the owner's timer started on the main
    // thread. An error is written to the error log and the debug log, and the thread goes on.
    void HandleFile(const QString& sourceName, TImpSource impSource, TCustomImportSetting* setting);
    // A line of the debug log (WriteBackgroundImpLog with the thread's configuration).
    void WriteLog(const QString& line) const;

    TBackgroundImpOwner& Owner() const;
    // The thread's own import profiles and fax setting.
    TImportProfiles& DirSettings() const;
    const TConfiguration& Config() const;

protected:
    // Waits while the work is paused; false when the thread is to end.
    bool WaitForWork();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The directory watch: hands every file added to or renamed into the watched folder over once.
class TDirWatchThread : public TCustomBackgroundImpThread {
public:
    // Made on the main thread for the owner's watched folder: `watch` reports its changes (it
    // outlives the thread), `fileExtList` the registered extensions (".pdf.docx."). The handled
    // events come from the configuration's DwHandledEvents: added with ".1.", renamed with ".4."
    // or ".5.".
    TDirWatchThread(TBackgroundImpOwner& owner, TDirWatch& watch, const QString& fileExtList);
    ~TDirWatchThread() override;

    // The debug line "TDirWatchThread.HandleDirWatchEvent:", then per record: an added file
    // handed over (or "  cmdAdded ignored: "), a removed or modified one only written as
    // "  cmdDeleted ignored: " or "  cmdModified ignored: ", the old name of a rename kept and
    // the new one handed over with it (or "  cmdRenamed ignored: ").
    void HandleDirWatchEvent(const std::vector<TDirWatchRecord>& records);
    // With an old name the debug line "  <name> renamed from <old name>"; a file ShouldHandleFile
    // accepts is handed over with source kind ipsDirWatch and the profile that claims it,
    // any other gets "  ignoriert: " + name.
    void HandleFile(const QString& fileName, const QString& renamedFrom);
    // Whether the file is handed over: not the last one handed over; importable
    // (IsImportableFile with the registered extensions and DwOnlyOwnerFiles); with sub-trees
    // and a DwDirList, in or below one of its folders (a whole folder name: "Rein" does not
    // cover "Reinfall"); not on the owner's ignore list (written as
    // "IgnoreList.IndexOf(<name>) = <index>"). Names compare exactly, folders and the ignore
    // list in their comparable form.
    bool ShouldHandleFile(const QString& fileName);
    // The last name handed over.
    QString LastFileName() const;

protected:
    // Waits for the watch's changes, and after a pause, handles them, until the watch is woken
    // for the end.
    void run() override;

private:
    struct Private;
    std::unique_ptr<Private> w;
};

// The folder polling: every interval, the files of the fax folder and of the automatic import
// profiles' folders that were not there, or not so, in the pass before are handed over. A file
// still being written is held for a later pass: on a local folder one that another process
// holds open, on a network folder (one the directory watch would list, DirWatchPollingInterval)
// one that the pass before did not find with the same line.
class TImportDirThread : public TCustomBackgroundImpThread {
public:
    // Made on the main thread: the interval ImpDirInterval; the automatic folders polled when
    // the thread's profiles have an automatic one active here; the fax folder when the thread's
    // fax setting is active for the owner's open archive and automatic. Writes
    // "TImportDirThread.Create: Begin" and "TImportDirThread.Create: End, DirImp = ..., Fax = ...".
    explicit TImportDirThread(TBackgroundImpOwner& owner);
    ~TImportDirThread() override;

    // Also ends the wait for the interval at once.
    void Terminate() override;
    bool DirImp() const;
    bool FaxImp() const;
    quint32 Interval() const;

protected:
    // The passes, the first one interval after the start.
    void run() override;

private:
    struct Private;
    std::unique_ptr<Private> p;
};

}  // namespace zv
