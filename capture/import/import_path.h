#pragma once

// The folder import: the logic of the dialog "Dokumentdateien importieren" without its widgets.
// The user names a folder and file masks; the search walks the folder (optionally its
// sub-folders), tests every matching file with the general import test and, when asked, against
// the archive's duplicates, and lists the candidates with a check mark each. Dropped files and
// file lists copied to the clipboard join the list. The ticked files go to an import queue of
// the dialog's own, which imports them as a folder import; every import writes the log file
// "Logs/ImpFiles.log" of the common files folder. The form (form_import_path.h) shows this
// state and hands its controls' actions here.
//
// Thread rule: main thread only. Long loops process pending events through the view, so that
// the cancel buttons, drops and the clipboard keep working.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <QHash>
#include <QString>
#include <QStringList>

#include "foundation/res_text.h"

namespace zv {

class TConfiguration;
class TImporter;
class WaitCursor;

ZV_RESTEXT(rsImpPathCaption, "Dokumentdateien importieren");
ZV_RESTEXT(rsImpPathEditPathHint, "Suche beginnt in|Stammverzeichnis in dem die Suche beginnt");
ZV_RESTEXT(rsImpPathMask, "&Dateimaske");
ZV_RESTEXT(rsImpPathSubDirs, "&Unterverzeichnisse einbeziehen");
ZV_RESTEXT(rsImpPathSearchHint, "Suche nach Dokumenten starten");
ZV_RESTEXT(rsImpPathCancelSearchHint, "Suche abbrechen");
ZV_RESTEXT(rsImpPathClipboardGroup, "1b. Und/oder Zwischenablage überwachen");
ZV_RESTEXT(rsImpPathClipboardInfo,
           "Aktivieren Sie bitte folgende Option und wechseln Sie in den <a href=\"explorer\">Windows-Explorer</a>. "
           "Markieren Sie dort die gewünschten Dateien und drücken Sie Strg+C, um diese zu übernehmen.");
ZV_RESTEXT(rsImpPathOptionsGroup, "2. Bei Bedarf die Optionen anpassen");
ZV_RESTEXT(rsImpPathOnlyNew, "Nur &neue Dateien importieren");
ZV_RESTEXT(rsImpPathOnlyNewHint, "Prüft vor Import, ob eine identische Datei bereits im Archiv ist");
ZV_RESTEXT(rsImpPathDefaultFieldsHint, "Feldwerte für Dokumente");
ZV_RESTEXT(rsImpPathProgressHint, "Fortschritt der Bearbeitung");
ZV_RESTEXT(rsImpPathImportTip,
           "Tipp: Sie können Dokumentdateien beispielsweise auch per <a href=\"520\">Drag&&Drop</a> in die "
           "Dokumententabelle <a href=\"2140\">importieren</a>.");
ZV_RESTEXT(rsImpPathFileList,
           "Liste der zu importierenden Dateien. Entfernen Sie die Markierung vor einer Datei, wenn Sie diese nicht "
           "importieren möchten.");
ZV_RESTEXT(rsImpPathImportSilence, "Ohne Rückfrage importieren...");
ZV_RESTEXT(rsImpPathDirectory, "Verzeichnis");
ZV_RESTEXT(rsImpPathOptions, "Optionen");
ZV_RESTEXT(rsImpPathImport, "Importieren");
ZV_RESTEXT(rsImpPathImportFiles, "Dateien importieren");
ZV_RESTEXT(rsImpPathImportFile, "Datei importieren");
ZV_RESTEXT(rsImpPathImportCount, "Import von %d Dateien");
ZV_RESTEXT(rsImpPathSearch, "Suchen");
ZV_RESTEXT(rsImpPathCancel, "&Abbrechen");
ZV_RESTEXT(rsImpPathClose, "&Schließen");
ZV_RESTEXT(rsImpPathCloseHint, "Fenster schließen");
ZV_RESTEXT(rsImpPathHelp, "&Hilfe");
ZV_RESTEXT(rsImpPathHelpHint, "Hilfeüberblick");
ZV_RESTEXT(rsImpPathBrowse, "Durchsuchen...");
ZV_RESTEXT(rsImpPathBrowseHint, "Verzeichnis wählen");
ZV_RESTEXT(rsImpPathWatched, "überwachtes Verzeichnis");
ZV_RESTEXT(rsImpPathWatchedHint, "Dokument aus überwachtem Verzeichnis importieren");
ZV_RESTEXT(rsImpPathSearchGroup, "Verzeichnis durchsuchen");
ZV_RESTEXT(rsImpPathClipboardWatch, "Zwischenablage überwachen");
ZV_RESTEXT(rsImpPathRun, "%s ausführen");
ZV_RESTEXT(rsImpPathExplorer, "Explorer");
ZV_RESTEXT(rsImpPathHelpTopic, "Hilfethema");
ZV_RESTEXT(rsImpPathRightMouse, "Rechte Maustaste öffnet das lokale Menü");
ZV_RESTEXT(rsImpPathClearList, "&Liste leeren");
ZV_RESTEXT(rsImpPathInformation, "Information");
ZV_RESTEXT(rsImpPathFileCount, "Dateianzahl");
ZV_RESTEXT(rsImpPathSelectAll, "&Alles markieren");
ZV_RESTEXT(rsImpPathUnselect, "&Markierungen aufheben");
ZV_RESTEXT(rsImpPathSorted, "Liste &sortieren");
ZV_RESTEXT(rsImpPathSortedHint, "Sortiert die Liste in alphabetischer Reihenfolge");
ZV_RESTEXT(rsImpPathChoose, "%s wählen");
ZV_RESTEXT(rsImpPathImportFolder, "Importverzeichnis");
ZV_RESTEXT(rsImpPathList, "Liste");
ZV_RESTEXT(rsImpPathReallyDelete, "%s wirklich löschen?");
ZV_RESTEXT(rsImpPathListInfo, "%.0n Dateien\r\n%.0n für Import gewählt");
ZV_RESTEXT(rsImpPathSpeedUp1, "Auswahllisten (Projekt u.a.) werden während des Imports nicht aktualisiert,");
ZV_RESTEXT(rsImpPathSpeedUp2, "weil [Import] SpeedUp=1 in der admin.ini aktiviert ist.");
ZV_RESTEXT(rsImpPathBlockchainTitle, "Blockchain-Revision");
ZV_RESTEXT(rsImpPathBlockchainAsk,
           "Die automatische Speicherung auf der Blockchain ist aktiv. Soll diese auch für den folgenden Massenimport "
           "aktiviert bleiben?");
ZV_RESTEXT(rsImpPathDeactivated, "%s wurde deaktiviert.");
ZV_RESTEXT(rsImpPathBlockchain, "Blockchain");
ZV_RESTEXT(rsImpPathSilenceAsk,
           "Möchten Sie das Verzeichnis nach Dateien durchsuchen und den Import ohne weitere Rückfrage ausführen?");
ZV_RESTEXT(rsImpPathSpeedHint1, "Zur Beschleunigung kann während der Suche ");
ZV_RESTEXT(rsImpPathSpeedHint2, " deaktiviert werden. Vor Import wieder aktiveren!");
ZV_RESTEXT(rsImpPathFound, "%d Dateien gefunden");
ZV_RESTEXT(rsImpPathEllipsis, "...");
ZV_RESTEXT(rsImpPathIgnoredTypes, "Ignorierte Dateitypen");
ZV_RESTEXT(rsImpPathNoDocType, "Es ist kein geeigneter Dokumenttyp registriert.");
ZV_RESTEXT(rsImpPathFiltered, "%d Dateien für Import gefiltert.");
ZV_RESTEXT(rsImpPathIgnoredFiles, "Ignorierte Dateien: ");
ZV_RESTEXT(rsImpPathWalk, "%0:.0n von %1:.0n Dateien aus %2:.0n Verzeichnissen gefiltert");
ZV_RESTEXT(rsImpPathNotInWatched, "Nicht im überwachten Pfad");
ZV_RESTEXT(rsImpPathAlreadyThere, "Bereits vorhanden");
ZV_RESTEXT(rsImpPathNoDuplicateTitle, "Keine Dublettenvermeidung");
ZV_RESTEXT(rsImpPathNotActive, "%s ist nicht aktiviert.");
ZV_RESTEXT(rsImpPathStarted, "Datei-Import gestartet, Verzeichnis ");
ZV_RESTEXT(rsImpPathStartedLog, ", Logdatei: ");
ZV_RESTEXT(rsImpPathHandedOver, "%d Dateien an Importschnittstelle übergeben...");
ZV_RESTEXT(rsImpPathImporting, "%d Dateien importieren");
ZV_RESTEXT(rsImpPathCurrentFile, "akt. Datei");
ZV_RESTEXT(rsImpPathUserCancel, "Abbruch durch Benutzer");
ZV_RESTEXT(rsImpPathCreated, "%0:s \"%1:s\" erstellt.");
ZV_RESTEXT(rsImpPathLogFile, "Logdatei");
ZV_RESTEXT(rsImpPathImported, "%d Dateien importiert.");
ZV_RESTEXT(rsImpPathNotImported,
           "Nicht importierte Dateien sind entweder nicht mehr vorhanden oder, bei der Option \"%s\", bereits im "
           "Archiv enthalten.");
ZV_RESTEXT(rsImpPathOpenedArchive, "geöffnetes Archiv");
ZV_RESTEXT(rsImpPathProfile, "Importprofil");
ZV_RESTEXT(rsImpPathNotFoundTitle, "Nicht gefunden");

// Help topics of the dialog.
inline constexpr int kImpPathHelp = 2150;
inline constexpr int kImpPathListInfoHelp = 2148;
inline constexpr int kImpPathNoDuplicateHelp = 2154;
inline constexpr int kImpPathNotFoundHelp = 2160;
inline constexpr int kImpPathBlockchainHelp = 2711;

// One file of the list: its path, its check mark, and whether it is enabled (an imported file is
// unticked and disabled).
struct TImportPathEntry {
    QString fileName;
    bool checked = false;
    bool enabled = true;
};

// What a change of the logic concerns, so that the form refreshes only that part.
enum class TImportPathPart {
    Messages,  // the message lines or whether they show
    Files,     // the whole file list (entries, selection, sorting) or whether the panel shows
    Progress,  // the bar: position, maximum, moving or paused
    Controls,  // running state, enabled controls, the path and options, the import group
};

// What the logic shows through; the form implements it, tests record it.
class IImportPathView {
public:
    virtual ~IImportPathView() = default;

    virtual void ImportPathChanged(TImportPathPart part) { (void)part; }
    // One entry was added at the index, or changed.
    virtual void FileEntryAdded(int index) { (void)index; }
    virtual void FileEntryChanged(int index) { (void)index; }
    // Processes pending events during long loops; by default the application's.
    virtual void ProcessPendingEvents();
};

class TImportPath {
public:
    enum class TRunState { Idle, Searching, Importing };

    // Creates the dialog's state without widgets: an importer of its own and the
    // settings read from `settingsFileName` ([Options]). The view may be null (nothing shown).
    TImportPath(const QString& settingsFileName, IImportPathView* view);
    // Writes the settings unless the run came from the command line; puts back the blockchain
    // value (EndDialog).
    ~TImportPath();
    TImportPath(const TImportPath&) = delete;
    TImportPath& operator=(const TImportPath&) = delete;

    // ---- showing and ending

    // The dialog is shown: its blockchain auto-store value is kept, the speed-up lines added.
    void Show();
    // The dialog ends: the configuration's blockchain auto-store value kept at Show is put back.
    // Called again, it does nothing more.
    void EndDialog();
    // Writes [Options] of the settings file in its order. Raises when it cannot be written.
    void WriteSettings();

    // ---- path and options

    QString EditPathText() const { return m_editPath; }
    // A typed folder; the watched folder is no longer chosen.
    void SetEditPathText(const QString& text);
    QString EditMask() const { return m_editMask; }
    void SetEditMask(const QString& mask) { m_editMask = mask; }
    bool SubDirs() const { return m_subDirs; }
    void SetSubDirs(bool on) { m_subDirs = on; }
    bool OnlyNewFiles() const { return m_onlyNewFiles; }
    void SetOnlyNewFiles(bool on) { m_onlyNewFiles = on; }
    // The watched folder of the directory watch is searched (FSearchDirWatchPath).
    bool SearchDirWatchPath() const { return m_searchDirWatchPath; }
    // Chooses the watched folder: the path reads "überwachtes Verzeichnis: " and the expanded
    // watch path, sub-folders as the watch has them, only new files ticked.
    void SelectDirWatchPath();
    // Lets the user choose a folder ("Importverzeichnis wählen"), starting at the typed one; an
    // existing folder chosen becomes the path with a trailing "/".
    void BrowsePath();
    // The search may start: the watched folder is chosen or the path is an existing folder.
    bool SearchEnabled() const;

    // ---- search and import

    // The search: the blockchain question, with `silentCommand` the question whether to import
    // without further questions, the search and, when silent or from the command line and not
    // cancelled, the import. Raises "Das Verzeichnis "%s" wurde nicht gefunden." for a missing
    // folder and what the import raises; the running state is left first.
    void ExecuteSearch(bool silentCommand);
    // The import: imports the ticked entries. Raises what the log file or the import raises;
    // the running state is left first.
    void ExecuteImport();
    // Whether the file may be listed; `reason` names a refusal. Never raises.
    bool CheckFile(const QString& fileName, QString& reason);
    // The command-line run without the window: the path, sub-folders and only new files set; an existing
    // folder searched and imported without a dialog per file, a missing one reported ("Nicht
    // gefunden", help 2160). The settings are not written afterwards.
    void RunFromCommandLine(const QString& path);

    // The user's cancel (BtnCancelClick): ConfirmCancel, and on Yes the run stops; `import`
    // tells the importer to stop too.
    void Cancel(bool import);
    // Processes pending events, then whether the user cancelled; with `report` a cancel adds
    // "Abbruch durch Benutzer".
    bool CheckUserCancel(bool report);

    // ---- the list

    // Adds a file (a shortcut by its target); an entry of the same path is enabled again.
    void AddFileToList(const QString& fileName, bool checked, bool select, bool showPanel);
    // The import group: BtnExecute enabled with a ticked entry, its header text.
    void UpdateImportHeader();
    // Dropped files: each accepted one added ticked and selected, each refused one beeps.
    void DropFiles(const QStringList& fileNames);
    // The clipboard watch: on loads the registered extensions.
    void SetClipboardWatch(bool on);
    bool ClipboardWatch() const { return m_clipboardWatch; }
    // A file list on the clipboard while the watch is on: every existing file that passes
    // CheckFile is added ticked and selected, every other path beeps.
    void ClipboardFiles(const QStringList& paths);
    void SetEntryChecked(int index, bool checked);
    void SetSelectedEntry(int index);
    // Asks "Liste wirklich löschen?"; Yes empties the list.
    void ClearList();
    // "%.0n Dateien\r\n%.0n für Import gewählt" titled "Liste".
    void ShowListInfo() const;
    // Ticks or unticks every entry.
    void CheckAll(bool checked);
    void SetSorted(bool sorted);
    bool Sorted() const { return m_sorted; }

    // ---- what the form shows

    const QStringList& Messages() const { return m_messages; }
    bool MessagesVisible() const { return m_messagesVisible; }
    const std::vector<TImportPathEntry>& Entries() const { return m_entries; }
    int CheckedCount() const;
    int SelectedEntry() const { return m_selected; }
    bool PanelVisible() const { return m_panelVisible; }
    int ProgressPosition() const { return m_progressPosition; }
    int ProgressMaximum() const { return m_progressMaximum; }
    bool ProgressMarquee() const { return m_progressMarquee; }
    bool ProgressPaused() const { return m_progressPaused; }
    TRunState RunState() const { return m_runState; }
    bool ControlsEnabled() const { return m_controlsEnabled; }
    bool ExecuteEnabled() const { return m_executeEnabled; }
    // The caption of the import group ("3. " and its text).
    QString ImportHeader() const { return m_importHeader; }
    bool CmdLineExecute() const { return m_cmdLineExecute; }
    bool SilenceExecute() const { return m_silenceExecute; }

    TImporter& Importer() { return *m_importer; }
    // "Logs/ImpFiles.log" of the common files folder.
    QString LogFileName() const;
    // Waits the time while events are processed; tests replace it.
    std::function<void(int ms)> Pause;

private:
    struct Walk;

    const TConfiguration& config() const;
    TConfiguration& config();
    QString expandedWatchPath() const;
    void changed(TImportPathPart part) const;
    void addLine(const QString& line, bool log = false);
    void replaceLastLine(const QString& line);
    void setProgress(int position, int maximum);
    void enterRunning(TRunState state);
    void leaveRunning();
    void enableControls(bool enabled);
    void searchFiles();
    void findFiles(Walk& walk, const QString& folder, const QStringList& masks, bool recursive);
    void runImport();
    void importerProgress(TImporter& sender, const QString& sourceInfo, int max, int pos);
    // Empties the importer's queue, deleting the temporary files of its items.
    void dropQueue() noexcept;
    void loadFileExtList();
    void writeLogHeader();
    void appendLog(const QString& line) const;
    int indexOf(const QString& fileName) const;
    void resort();
    void addClipboardOrDropped(const QStringList& paths, bool mustExist);

    QString m_settingsFileName;
    IImportPathView* m_view;
    bool m_shown = false;
    bool m_blockchainRestored = false;
    int m_blockchainAutoStore = 0;
    std::unique_ptr<TImporter> m_importer;
    QString m_logFile;
    bool m_userCancel = false;
    bool m_silenceExecute = false;
    bool m_cmdLineExecute = false;
    QString m_ignoredExtDocType;
    QString m_fileExtList;
    // reason=count, in the order the reasons first came.
    QStringList m_ignoreInfo;
    bool m_searchDirWatchPath = false;
    // The watch's folder list in its comparable form, made once per search.
    QStringList m_comparableWatchDirs;
    // Per refusal reason of the search: its line in m_ignoreInfo and its count.
    QHash<QString, std::pair<qsizetype, int>> m_ignoreCounts;
    // The entries the search added to the list.
    int m_addedCount = 0;
    bool m_clipboardWatch = false;
    int m_dirCount = 0;
    int m_filesCount = 0;
    int m_filteredCount = 0;
    bool m_findFilesProgressing = false;

    QString m_editPath;
    QString m_editMask = QStringLiteral("*.*");
    bool m_subDirs = true;
    bool m_onlyNewFiles = true;

    QStringList m_messages;
    bool m_messagesVisible = false;
    std::vector<TImportPathEntry> m_entries;
    int m_selected = -1;
    bool m_sorted = false;
    bool m_panelVisible = false;
    int m_progressPosition = 0;
    int m_progressMaximum = 100;
    bool m_progressMarquee = false;
    bool m_progressPaused = false;
    TRunState m_runState = TRunState::Idle;
    bool m_controlsEnabled = true;
    bool m_executeEnabled = false;
    QString m_importHeader;
    std::unique_ptr<WaitCursor> m_waitCursor;
};

}  // namespace zv
