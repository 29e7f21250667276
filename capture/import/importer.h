#pragma once

// The import queue: the single entry through which files, e-mail files, web addresses, internal
// notes, faxes and scanned files become archive documents. Callers add items and ask the queue
// to run; it runs on the main thread, one item at a time, inside the archive's import bracket,
// each item through the pipeline of its class (import_item.h, import_item_kinds.h). Background
// import threads never touch the queue: they put finished items on the locked wait list, and a
// one-second timer on the main thread moves them into the queue and runs it.
//
// One program-wide importer (Importer) serves the program; the folder import dialog and mail
// merge make their own.
//
// The importer also owns the two background import threads (background_import.h), which it
// starts, pauses and stops as the configuration says.
//
// Thread rule: main thread only, except where a comment says "any thread": the wait list, which
// background threads fill under its lock, the ignore list they read, and the open archive's
// name they ask for.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <QString>
#include <QStringList>

#include "capture/import/background_import.h"
#include "capture/import/import_item.h"
#include "forms/importer_access.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"
#include "foundation/settings/configuration.h"
#include "foundation/thread_string_list.h"

class QTimer;

namespace zv {

class IProgressWindow;
class TApplDatabase;
class TArchiveDB;
class TCustomImportSetting;
class TDynamicPopupMenu;
class TImportEMail;
class TImportFile;
class TImportBatch;
class TImportNote;
class TImportProfile;
class TPreparedTextPool;

ZV_RESTEXT(rsImpProgressTitle, "Importiere Dokumente...");
ZV_RESTEXT(rsImpConfirmDeleteFile, "Soll die Datei \"%s\" gelöscht werden?");
ZV_RESTEXT(rsImpItemNotFound, "%s wurde nicht gefunden.");
ZV_RESTEXT(rsImpEntry, "Eintrag");
ZV_RESTEXT(rsImpCannotLock, "Fehler: %s konnte nicht gesperrt werden!");
ZV_RESTEXT(rsImpWaitList, "Importwarteliste");
ZV_RESTEXT(rsDwError, "Verzeichnisüberwachung");
ZV_RESTEXT(rsDwFolderNotFound, "Das Verzeichnis \"%s\" wurde nicht gefunden.");

// How Execute treats all items of its run. As a dialog mode: iomItem lets each item decide,
// iomAlways shows the properties dialog for every item, iomNever for none. As a duplicate
// mode: iomItem lets each item decide and asks about a duplicate, iomAlways tests every file
// and skips duplicates without asking, iomNever tests nothing.

class TImporter;

// Progress of Execute and AddItems: the source shown, the maximum and the position. Execute
// reports an imported item with maximum and position -2.
using TImpProgressEvent = std::function<void(TImporter& sender, const QString& sourceInfo, int max, int pos)>;

// The work-folder file a local copy of the web address is saved to, before it is made unique:
// the page's file name (UrlToPageFileName) cleaned by CleanFileNameKeepExt, so that no "/", "\"
// or ".." of an encoded address leads out of the work folder.
QString LocalCopyFileName(const QString& address);

// The folder the directory watch watches: DwPathCmd expanded by the macro language (with
// DwMyFiles the user's documents folder), doubled "/" collapsed and "/" added.
QString DirWatchFolder(const TConfiguration& config);

// The text of a source kind in item lists ("abgelegte Datei", "Verzeichnisüberwachung", ...).
QString ImpSourceText(TImpSource source);

class TImporter : public TBackgroundImpOwner {
public:
    // An empty queue, its timer stopped, the two choice menus built and the background
    // configuration read (no thread starts).
    TImporter();
    // Stops the timer and the background import and frees every queued and waiting item.
    ~TImporter() override;
    TImporter(const TImporter&) = delete;
    TImporter& operator=(const TImporter&) = delete;

    // The archive the items are imported into; by default (null) the central data module's.
    void SetArchive(TArchiveDB* archive);
    TArchiveDB* Archive() const override;
    // The archive's application database, or the data module's while there is no archive.
    TApplDatabase* ApplDatabase() const override;

    // ---- adding items

    // Each Add operation first asks the admission event "OnImporterAddItem" (only when event
    // scripting is allowed) with the source name, the source kind's ordinal and the field values
    // (a QStringList*, null for none, which the script may change); a refusal gives null.
    // `fieldValues`: name=value lines, null for none.

    // A file item with the profile that claims the file.
    TImportFile* AddFile(const QString& fileName, TImpSource impSource, const QStringList* fieldValues);
    // A file of mail merge (source ipsInternal) with the profile given.
    TImportFile* AddMailMerge(const QString& fileName, TImportProfile* profile);
    // A fax file with the fax profile.
    TImportFile* AddFax(const QString& fileName, const QStringList* fieldValues);
    // An e-mail file with the profile that claims it.
    TImportEMail* AddEMail(const QString& fileName, TImpSource impSource, const QStringList* fieldValues);
    // A scanned file with its scan profile, which the scanned-file item owns (the admission
    // test with the source ipsScanProfile, whatever impSource says).
    TCustomImportItem* AddScanProfile(const QString& tmpFileName, TImpSource impSource,
        const QStringList* fieldValues, std::unique_ptr<TCustomImportSetting> profile);
    // The scanned files of a ScanSnap Manager file list, each as a scanned-file item with a fresh
    // copy of the scan profile last activated for ScanSnap; a list file with the extension
    // ".ini" is deleted once all its files are queued (it stays when anything raises before).
    // Only files in the ScanSnap destination folder or the save folder of the ScanSnap
    // configuration file are taken; any other entry is skipped with an error-log line, an empty
    // one without. Raises EZeError for a ".ini" file that is no file list (nothing queued).
    void AddScanSnapProfile(const QString& pfuFileListIni, TImpSource impSource, const QStringList* fieldValues);
    // A web address or Internet shortcut file. Unless the source is a folder run, the user
    // chooses (once per `lastPopupItemTag`, -1 = not yet asked) between managing the link
    // (a web-address item) and a local copy in the work folder (queued by AddFile, named after
    // the page; nothing for an empty page). Help or cancel raise EUserCancel. A link that is no
    // web address raises ""%s" ist keine URL."; download failures raise.
    TCustomImportItem* AddURL(const QString& sourceName, TImpSource impSource, const QStringList* fieldValues,
        int& lastPopupItemTag);
    // A new internal note.
    TImportNote* AddNote(TImpSource impSource, const QStringList* fieldValues);
    // Appends an item made elsewhere (the parts of a split stack), without the admission test.
    TCustomImportItem* AppendItem(std::unique_ptr<TCustomImportItem> item) override;
    // SplitImportItemStack of the item, whose parts come to this queue.
    bool SplitItemStack(TCustomImportItem& item) override;
    // Queues names of files, folders and shortcuts: shortcuts resolved, each folder through the
    // folder choice (asked once), web shortcuts through the address choice (asked once), e-mail
    // files as e-mail items, ScanSnap file lists through AddScanSnapProfile, everything else as
    // files; names that are neither files nor folders
    // are dropped. `fileNames` is rewritten with the expanded names. EUserCancel (a choice's help
    // or cancel) empties the whole queue and ends quietly; other errors raise.
    void AddItems(QStringList& fileNames, TImpSource impSource, const QStringList* fieldValues,
        const TImpProgressEvent& onProgress);

    // ---- running

    // Imports the queue (or only `item`) and returns the number imported. Not re-entrant: a call
    // while one runs, or while paused (which starts the timer), returns 0. The event
    // "OnImporterExecute" (when event scripting is allowed) may refuse the run. An item's EAbort
    // is silent; any other error beeps and offers OK (logged with the source) or Retry (the item
    // runs again). Returns 0 at once without an archive. The archive's import bracket of the run
    // is closed whatever happens: an error of closing it raises after a clean run; after a run
    // that raised, the run's own error does.
    // Before the first item, files that a killed run journalled without storing their records
    // are removed (TImportBatch::RecoverJournals). The items are written in batches (see
    // SetBatchLimits), committed also at the end and before any dialog waits for the user; a
    // commit the engine refuses shows its message through the central error routine, leaves
    // that batch's items unimported (their moved sources in place), empties the queue and ends
    // the run.
    int Execute(TCustomImportItem* item, TImpOptionMode showDlgMode, TImpOptionMode onlyNewFilesMode,
        const TImpProgressEvent& onProgress);
    // A run writes in batches (import_batch.h) of at most `maxItems` items or `maxMs`
    // milliseconds; 250 items and 2 seconds unless changed.
    void SetBatchLimits(int maxItems, int maxMs);
    // Starts the one-second timer, which runs the queue when it may; a running timer keeps its
    // tick.
    void ExecuteAsSoonAsReady();
    // A running Execute or AddItems with a progress event stops after its next progress call.
    void CancelExecuting();
    // Whether the queue may run now: not paused, the main window ready and active, the archive's
    // document query browsing and showing the document table.
    bool CanExecuteNow() const;
    // The timer's work: runs the queue when it may, then moves the wait list into the queue
    // (without waiting for its lock) and runs again.
    void ExecTimerTimer();
    bool ExecTimerEnabled() const;

    // ---- the queue

    int ItemCount() const override { return int(m_items.size()); }
    TCustomImportItem* Items(int index) const;
    // Frees the item and removes it.
    void DeleteItem(int index);
    // Raises EZeError "Eintrag wurde nicht gefunden." when the item is not queued.
    void DeleteItem(TCustomImportItem* item);
    void ClearItemList();
    // One line per queued item: its source name, with " (" + its source kind's text + ")" when
    // infoEx.
    void GetItemList(QStringList& list, bool infoEx) const override;
    int GetItemCount() const override { return ItemCount(); }

    // ---- the wait list of the background threads

    // Entries: the file name as the thread saw it, with the item attached.
    TThreadStringList<TCustomImportItem>& ItemWaitList() { return m_itemWaitList; }
    // The length, under the lock.
    int WaitListCount() const { return m_itemWaitList.Count(); }
    // Frees every waiting item, under the lock.
    void ClearItemWaitList() { m_itemWaitList.Clear(); }
    // Appends the item under the name to the wait list and has the main thread start the timer,
    // without waiting for it. Any thread.
    void AddWaitingItem(const QString& name, std::unique_ptr<TCustomImportItem> item) override;
    // As GetItemList for the wait list, which it does not wait for: when the lock is busy the list
    // gets the line "Fehler: Importwarteliste konnte nicht gesperrt werden!".
    void GetItemWaitList(QStringList& list, bool infoEx);

    // ---- state of the run

    bool Paused() const { return m_paused; }
    void SetPaused(bool paused) { m_paused = paused; }
    // Items ask no duplicate question and show no JBIG2 or field-capture error.
    bool Silent() const override { return m_silent; }
    void SetSilent(bool silent) { m_silent = silent; }
    // The main window's grid shows the document table; the timer runs the queue only then. A new
    // importer takes it from the installed main window (false without one). The main window
    // switches it around every opening and closing of an archive, so setting it also notes the
    // open archive (ArchiveOpenedOrClosed).
    bool MainFormReady() const { return m_mainFormReady; }
    void SetMainFormReady(bool ready);
    bool Executing() const { return m_executing; }
    // Items imported by the running or last Execute.
    int ExecutedCount() const { return m_executedCount; }
    // The number of the current item in the running Execute, from 1 (attempts are counted).
    quint32 ExecItemNum() const override { return m_execItemNum; }
    TImpOptionMode ShowDlgMode() const override { return m_showDlgMode; }
    TImpOptionMode OnlyNewFilesMode() const override { return m_onlyNewFilesMode; }
    void SetOnlyNewFilesMode(TImpOptionMode mode) override { m_onlyNewFilesMode = mode; }
    // Field values stored by the dialog's "A&lle OK", applied to the later items of the run that
    // are imported without dialog; cleared when Execute starts.
    QStringList& ModifiedFields() override { return m_modifiedFields; }
    // Shows or hides the progress window of the running Execute, when there is one.
    void SetProgressVisible(bool visible) override;
    TImportBatch* OpenBatch() override;
    bool CommitBatch() override;
    void ResumeBatch() override;
    std::shared_ptr<TPreparedTextEntry> ClaimPreparedText(const QString& fileName) override;
    // The texts extracted ahead for the queued file items; null until the first is queued.
    // While items wait, the text of every file that the full-text index will read is extracted
    // on a pool of QThread::idealThreadCount() threads; deleting an item drops its text, and
    // emptying the queue waits until no extraction runs any more.
    TPreparedTextPool* PreparedTexts() const { return m_preparedTexts.get(); }

    // The choice menus of AddURL and of folders in AddItems.
    TDynamicPopupMenu& PopupDroppedFolder() { return *m_popupDroppedFolder; }
    TDynamicPopupMenu& PopupDroppedURL() { return *m_popupDroppedURL; }

    // ---- background import

    // Re-reads which background imports are configured (see DirWatch); stops and starts the
    // threads when asked or when that changed.
    void ConfigurationChanged(bool restartThreads);
    // Starts the background import that is configured (the threads running before are stopped):
    // the watched folder is DwPathCmd expanded by the macro language (with DwMyFiles the user's
    // documents folder), doubled "/" collapsed and "/" added; with DirWatch its watch and the
    // watch thread; with DirImp or FaxImp the polling thread. While the background import is
    // suspended the threads wait until it is resumed. A watched folder that does not exist or
    // cannot be watched is shown through the central error routine ("Verzeichnisüberwachung: "
    // and the reason); the polling thread starts all the same.
    void BackgrdImpStart();
    // Ends and frees both threads and closes the watch. A registration a thread waits for is
    // answered "not registered" first, so that stopping never waits on a thread that waits on
    // the main thread.
    void BackgrdImpStop();
    // Counted pause of both threads: only the first suspension pauses them and only the
    // resumption back to 0 lets them go on; a paused thread finishes the file at hand first.
    void BackgrdImpSuspend();
    void BackgrdImpResume();
    // Puts a file the program itself writes into the watched folder on the ignore list (newest
    // first, at most DwMaxFileListCount names, the oldest dropped; entries only age out): only
    // while DirWatchActive, with DwMaxFileListCount above 0 and for a file in or below the
    // watched folder.
    void AddDirWatchIgnoreFile(const QString& fileName) override;
    // The ignore list, newest first, each name in its comparable form (DirWatchComparableName).
    // Any thread.
    QStringList DirWatchIgnoreFiles() const;
    // The position of the file on the ignore list, -1 when it is not on it. Any thread.
    int DirWatchIgnoreIndex(const QString& fileName) const override;
    // The watched folder of the last BackgrdImpStart, with trailing "/".
    const QString& DwPath() const { return m_dwPath; }
    // The watch thread runs and the background import is not suspended.
    bool DirWatchActive() const;
    // The polling thread exists.
    bool ImpDirThreadExists() const { return m_impDirThread != nullptr; }
    // Which background imports are configured: the directory watch (DirWatch, and this computer
    // among DwAcceptors when that is not empty), automatic import folders (a profile of the
    // program's list in mode imAuto active here), the fax folder (the fax setting active for the
    // open archive and automatic).
    bool DirWatch() const { return m_dirWatch; }
    bool DirImp() const { return m_dirImp; }
    bool FaxImp() const { return m_faxImp; }
    // The open archive's file name as the main thread last noted it; empty while none is open.
    // Any thread.
    QString OpenedArchiveFileName() const override;
    // Notes the file name of the archive (empty when none is open), which the polling thread
    // tests its profiles against; to be called whenever an archive opens or closes.
    void ArchiveOpenedOrClosed();
    // The dialog caption and help context of an import profile, and a fax setting's
    // AllowCancel; nothing for another setting or none.
    TImportSettingFacts ImportSettingFacts(const TCustomImportSetting* setting) const override;
    // PdfApi::GetPageCount of the file.
    int PdfPageCount(const QString& fileName) const override;
    // ImpFileMove of the program's import profile for the file (FindItemForFile); none when the
    // profiles cannot be read.
    std::optional<TImpFileOperation> FileOperationForFile(const QString& fileName) const override;

private:
    // The admission test of every Add operation and of the timer.
    bool DoImporterAddItemEvent(const QString& sourceName, TImpSource impSource, QStringList* fieldValues);
    template <typename Item> Item* append(std::unique_ptr<Item> item);
    // Queues the extraction ahead of a file item's text, when the index will read it.
    void prepareText(const TCustomImportItem& item);
    void dropText(const TCustomImportItem& item);
    // Before a dialog of the run waits for the user: the open batch is committed. Raises
    // EImportBatchFailed when that fails.
    void beforeUserWait();
    // A batch that could not be stored: its items are not counted and the run stops.
    void batchFailed(const QString& failure);
    void AddFolder(const QString& folder, QStringList& files, int& lastPopupItemTag);
    // Execute's loop over the queue.
    void runItems(TCustomImportItem* item, const TImpProgressEvent& onProgress);
    // The end of Execute's run: the state reset, the progress window freed and the archive's
    // import bracket closed, which may raise.
    void endRun(TArchiveDB& archive);
    void deleteTempFilesOfQueue();
    void readBackgroundConfiguration();
    // Makes the directory watch of m_dwPath and its thread, or shows why it cannot be.
    void startDirWatch(const TConfiguration& config);
    // A line of the background import's debug log.
    void backgroundLog(const QString& line) const;
    void buildMenus();

    std::vector<std::unique_ptr<TCustomImportItem>> m_items;
    TThreadStringList<TCustomImportItem> m_itemWaitList;
    mutable TThreadStringList<> m_dwIgnoreList;
    bool m_paused = false;
    bool m_silent = false;
    bool m_mainFormReady = false;
    std::unique_ptr<QTimer> m_execTimer;
    TImpOptionMode m_showDlgMode = iomItem;
    TImpOptionMode m_onlyNewFilesMode = iomItem;
    bool m_executing = false;
    quint32 m_execItemNum = 0;
    qint32 m_executedCount = 0;
    bool m_userCancel = false;
    QStringList m_modifiedFields;
    std::unique_ptr<IProgressWindow> m_formPrgrs;
    bool m_formPrgrsVisible = false;
    std::unique_ptr<TDynamicPopupMenu> m_popupDroppedFolder;
    std::unique_ptr<TDynamicPopupMenu> m_popupDroppedURL;
    qint32 m_backgrdImpPaused = 0;
    bool m_dirWatch = false;
    bool m_faxImp = false;
    bool m_dirImp = false;
    QString m_dwPath;
    // The watch outlives its thread, which reads it.
    std::unique_ptr<TDirWatch> m_dirWatchNotifier;
    std::unique_ptr<TDirWatchThread> m_dirWatchThread;
    std::unique_ptr<TImportDirThread> m_impDirThread;
    mutable std::mutex m_archiveNameLock;
    QString m_openedArchiveFileName;
    TArchiveDB* m_archive = nullptr;
    std::unique_ptr<TPreparedTextPool> m_preparedTexts;
    // The settings the extractions of one AddItems call are queued with.
    TConfigurationSnapshot m_queueSettings;
    std::unique_ptr<TImportBatch> m_batch;
    int m_batchMaxItems = 250;
    int m_batchMaxMs = 2000;
    // Items counted as imported whose records the open batch holds.
    int m_batchImported = 0;
    // A batch failed: the run ends.
    bool m_stopRun = false;
};

// The program-wide importer, made on first use (main thread).
TImporter& Importer();
// The program-wide importer, or null while none exists.
TImporter* ExistingImporter();
// Makes `importer` the program-wide one and frees the one before; it becomes the properties
// dialog's importer (null uninstalls it).
void SetImporter(std::unique_ptr<TImporter> importer);
// The program-wide importer's AddDirWatchIgnoreFile, nothing while there is none: the program
// installs it as the hook through which the archive announces the files it writes.
void AddDirWatchIgnoreFileOfImporter(const QString& fileName);
// Program end: frees the program-wide importer, then the program-wide import profiles; an error
// there only beeps.
void FinalizeImport();

} // namespace zv
