#pragma once

// Synchronising the open archive with one of its synchronous copies: the choices of the dialog
// "Synchronisieren" and their storage in admin.ini [Synchronize], the checks before a run, the
// run itself around TArchiveDB::Synchronize (background import stopped, the document grid
// detached, the copy opened and closed again, the document query put back), and its log
// "Logs/SyncDB.log". The dialog is admin/form_db_match.h; everything it does lives here, so that
// it runs without a screen.
//
// Thread rule: main thread only.

#include <memory>

#include <QString>
#include <QStringList>

#include "archive/sync_progress.h"
#include "foundation/res_text.h"

namespace zv {

class TArchiveDB;
class TCustomZeDatabase;
class TDataSource;

ZV_RESTEXT(rsDbMatchCaption, "Synchronisieren");
ZV_RESTEXT(rsDbMatchOpenedDB, "Die aktuelle Suche des geöffneten &Archivs:");
ZV_RESTEXT(rsDbMatchSyncDB, "&Synchronisieren mit:");
ZV_RESTEXT(rsDbMatchData, "Daten&priorität");
ZV_RESTEXT(rsDbMatchDataHint, "Datenbankfelder: wählen Sie bitte, welche Attribute gültig sind");
ZV_RESTEXT(rsDbMatchDataMain, "Daten des geöffneten Archivs");
ZV_RESTEXT(rsDbMatchDataSync, "Daten des Synchronarchivs");
ZV_RESTEXT(rsDbMatchFile, "Gültige &Dokumentdatei");
ZV_RESTEXT(rsDbMatchFileHint, "Dateien: wählen Sie bitte, welche Dokumentdateien gültig sind");
ZV_RESTEXT(rsDbMatchFileAsk, "Einzeln fragen");
ZV_RESTEXT(rsDbMatchFileNewest, "Die neuere Datei");
ZV_RESTEXT(rsDbMatchFileMain, "Datei des geöffneten Archivs");
ZV_RESTEXT(rsDbMatchFileSync, "Datei des Synchronarchivs");
ZV_RESTEXT(rsDbMatchSyncMode, "S&ynchronisieren");
ZV_RESTEXT(rsDbMatchSyncModeBoth, "beide Archive");
ZV_RESTEXT(rsDbMatchSyncModeMain, "nur das geöffnete Archiv");
ZV_RESTEXT(rsDbMatchSyncModeSync, "nur das Synchronarchiv");
ZV_RESTEXT(rsDbMatchLogFile, "&Logdatei erstellen");
ZV_RESTEXT(rsDbMatchLogFileHint, "Protokolliert die Synchronisierung");
ZV_RESTEXT(rsDbMatchBackupFile, "Sicherungs&kopien erstellen");
ZV_RESTEXT(rsDbMatchBackupFileHint, "Vor dem Überschreiben sichern");
ZV_RESTEXT(rsDbMatchSyncTodos, "Täti&gkeiten synchronisieren");
ZV_RESTEXT(rsDbMatchSyncTodosHint, "auch die Aufgaben abgleichen");
ZV_RESTEXT(rsDbMatchProgressHint, "Status der Bearbeitung");
ZV_RESTEXT(rsDbMatchSubject, "Datensynchronisierung");
ZV_RESTEXT(rsDbMatchExecute, "S&tarten");
ZV_RESTEXT(rsDbMatchExecuteHint, "%s ausführen");
ZV_RESTEXT(rsDbMatchCancel, "S&topp");
ZV_RESTEXT(rsDbMatchCancelHint, "%s abbrechen");
ZV_RESTEXT(rsDbMatchClose, "&Schließen");
ZV_RESTEXT(rsDbMatchCloseHint, "Fenster schließen");
ZV_RESTEXT(rsDbMatchHelp, "&Hilfe");
ZV_RESTEXT(rsDbMatchHelpHint, "Hilfeüberblick");
ZV_RESTEXT(rsDbMatchOpenTitle, "Synchron-Datenbank wählen");
ZV_RESTEXT(rsDbMatchOpenFilter, "Dokumentarchive|*.rir;*.zesl;*.zeen;*.zecs");
ZV_RESTEXT(rsDbMatchWithItself, "Das Archiv \"%s\" kann nicht mit sich selbst synchronisiert werden.");
ZV_RESTEXT(rsDbMatchCheckSettings, "Prüfen Sie bitte die Einstellungen \"%0:s\" und \"%1:s\". Sind diese korrekt?");
ZV_RESTEXT(rsDbMatchBackupTitle, "Sicherungskopie");
ZV_RESTEXT(rsDbMatchDeactivated, "%s wurde deaktiviert.");
ZV_RESTEXT(rsDbMatchContinueAnyway, "Möchten Sie trotzdem fortfahren?");
ZV_RESTEXT(rsDbMatchNoSynchronArchive, "\"%0:s\" ist kein Synchronarchiv von \"%1:s\".");
ZV_RESTEXT(rsDbMatchMoreInfoHelp, "Klicken Sie für weitere Informationen bitte auf \"Hilfe\".");
ZV_RESTEXT(rsDbMatchErrorLogLine, "%s: \"%s\" %s \"%s\", %s: \"%s\"");
ZV_RESTEXT(rsDbMatchWith, "mit");
ZV_RESTEXT(rsDbMatchLogFileWord, "Logdatei");
ZV_RESTEXT(rsDbMatchNoLogFile, "(keine)");
ZV_RESTEXT(rsDbMatchDirWatchTitle, "Verzeichnisüberwachung");
ZV_RESTEXT(rsDbMatchDirWatchStop, "Die Verzeichnisüberwachung wird während der Synchronisierung angehalten.");
ZV_RESTEXT(rsDbMatchLogOpenedArchive, "geöffnetes Archiv");
ZV_RESTEXT(rsDbMatchLogSyncArchive, "Synchronarchiv");
ZV_RESTEXT(rsDbMatchLogOptions, "Optionen");
ZV_RESTEXT(rsDbMatchLogBackup, "Sicherungskopien erstellen");
ZV_RESTEXT(rsDbMatchLogYes, "ja");
ZV_RESTEXT(rsDbMatchLogNo, "nein");
ZV_RESTEXT(rsDbMatchLogGuidNote,
           "Hinweis: Angaben, wie z.B. {CEBD897B-3D7B-48C2-86BE-7A0BD4F38AF1} sind globale ID-Nummern der Dokumente");

inline constexpr int kDbMatchHelpContext = 5600;
inline constexpr int kDbMatchNoSynchronArchiveHelpContext = 5603;
inline constexpr int kDbMatchExecuteHelpContext = 5604;
inline constexpr int kDbMatchOpenedDBHelpContext = 5621;
inline constexpr int kDbMatchSyncDBHelpContext = 5622;
inline constexpr int kDbMatchDataHelpContext = 5623;
inline constexpr int kDbMatchFileHelpContext = 5624;
inline constexpr int kDbMatchBackupHelpContext = 5625;
inline constexpr int kDbMatchLogFileHelpContext = 5630;

// The name under which the directory-watch notice can be switched off for good.
inline constexpr const char* kDbMatchDirWatchStopDialog = "TFormDbMatch.BtnExecuteClick-DirWatchStop";

// The dialog's choices, as kept in admin.ini [Synchronize]. A list index of -1 is no selection.
struct TDbMatchSettings {
    int dataPriority = -1;  // TSyncDataPriority
    int filePriority = -1;  // TSyncFilePriority
    bool backupFile = true;
    bool syncTodo = true;   // kept only; it does not reach the run
    int syncMode = -1;      // kept only; it does not reach the run
    bool logFile = false;
};

// The item texts of the three lists, in the order of their indexes.
QStringList DbMatchDataItems();
QStringList DbMatchFileItems();
QStringList DbMatchSyncModeItems();

// The settings of admin.ini [Synchronize] when the file exists, else the defaults (no list
// selected). "BackupFile" is not read: backups start switched on for every run. A file that
// cannot be read counts as empty.
TDbMatchSettings LoadDbMatchSettings(const QString& adminIniFileName);
// Writes all six keys of [Synchronize] and saves the file at once, only when it exists. Raises
// EIniFileError when the file cannot be written.
void SaveDbMatchSettings(const QString& adminIniFileName, const TDbMatchSettings& settings);

// Start may be pressed: syncDB names an existing file other than the open archive's, and both
// priorities are chosen.
bool DbMatchCanExecute(const QString& openedDB, const QString& syncDB, int dataPriority, int filePriority);

// True unless the data priority and the file priority point at different archives; then only
// when the user confirms the settings (Yes, No, Help).
bool DbMatchCheckPriorities(int dataPriority, int filePriority);

// What the run shows while it goes; the dialog implements it. The progress is the dialog's bar.
class IDbMatchView : public ISyncProgress {
public:
    // A run starts (Start hidden, Stop shown, wait cursor, repainted) or ends (the reverse, bar
    // back at 0).
    virtual void SetRunning(bool running) = 0;
    // The bar shows the paused state while the Stop question is open.
    virtual void SetProgressPaused(bool paused) = 0;
    // Shows the log window with the caption and lines, maximised and modal.
    virtual void ShowLog(const QString& caption, const QStringList& lines, const QString& fileName) = 0;
};

// The program around a run: the background import and the document grid's data source. The
// default (CreateModuleDbMatchSurroundings) reaches the program's importer and the central data
// module; tests install a recording one.
class IDbMatchSurroundings {
public:
    virtual ~IDbMatchSurroundings() = default;
    // The directory watch of the background import runs.
    virtual bool DirWatchActive() = 0;
    virtual void BackgroundImportStop() = 0;
    virtual void BackgroundImportStart() = 0;
    // The data source of the document grid; null when there is none.
    virtual TDataSource* DocumentDataSource() = 0;
};

// The program's importer (nothing while none exists) and the data module's DataSourceDoc.
std::unique_ptr<IDbMatchSurroundings> CreateModuleDbMatchSurroundings();

// What one run is asked to do.
struct TDbMatchRun {
    QString syncDB;
    int dataPriority = 0;
    int filePriority = 0;
    bool backupFile = true;
    bool logFile = false;
};

class TDbMatch {
public:
    // The open archive (not owned), the view (may be null) and the surroundings (null: the
    // program's). Keeps the document query's SQL text to put it back after every run.
    TDbMatch(TArchiveDB& openArchive, IDbMatchView* view, std::unique_ptr<IDbMatchSurroundings> surroundings = {});
    ~TDbMatch();
    TDbMatch(const TDbMatch&) = delete;
    TDbMatch& operator=(const TDbMatch&) = delete;

    TArchiveDB& OpenArchive() const { return m_open; }
    // The synchronous archive's object: opened for a run, closed afterwards, reused.
    TArchiveDB& SyncArchive() const { return *m_sync; }
    // The document query's SQL text when the object was made.
    const QString& TmpSQL() const { return FTmpSQL; }

    // The open archive's database file, and the copy last synchronised from this computer (the
    // option "LastSyncDB-" + computer name; empty when absent).
    QString OpenedDBFileName() const;
    QString LastSyncDB() const;

    // A file chosen in the file dialog: false, with the error shown, when it is the open
    // archive's own file.
    bool AcceptChosenFile(const QString& fileName) const;

    // The run, with the checks before it. False when a check or the user ended it before the
    // synchronisation started. The open archive's errors during the run pass on after the
    // background import was started again, the grid given back, the copy closed, the document
    // query put back and the log saved (and shown when showLog); a failure while putting things
    // back after such an error only reaches the error log.
    bool Execute(const TDbMatchRun& run, bool showLog = true);
    // The Stop button: asks "Möchten Sie wirklich abbrechen?" with the bar paused; Yes stops the
    // run after the current document.
    void CancelMatch();
    // A run goes on.
    bool Running() const { return m_running; }

    // The log file of the last run, or "(keine)" without a log.
    const QString& LogFile() const { return m_logFile; }
    // The log window's caption and lines of the last run with a log.
    const QString& LogCaption() const { return m_logCaption; }
    const QStringList& LogLines() const { return m_logLines; }

    // The synchronous archive's command-string conversion: every macro token expanded.
    static void ZeArchiveSyncConvertCmdStr(TCustomZeDatabase* sender, const QString& src, QString& value);

private:
    class Run;

    void StartLog(const TDbMatchRun& run);
    void FinishLog(bool showLog);
    void RestoreDocQuerySQL();

    TArchiveDB& m_open;
    IDbMatchView* m_view;
    std::unique_ptr<IDbMatchSurroundings> m_surroundings;
    std::unique_ptr<TArchiveDB> m_sync;
    QString FTmpSQL;
    QString m_logFile;
    QString m_logCaption;
    QStringList m_logLines;
    bool m_logOn = false;
    bool m_running = false;
};

}  // namespace zv
