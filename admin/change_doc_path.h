#pragma once

// The document path rewrite: the file names stored in the document records of the archive's
// current result set, and in the version records of those documents, get a new folder prefix
// in place of an old one; each document file can be copied or moved to its new place at the
// same time. The dialog is admin/form_change_doc_path.h; the run lives here, so that it runs
// without a screen.
//
// Thread rule: main thread only.

#include <QString>

#include "foundation/res_text.h"

namespace zv {

class TArchiveDB;
class TDataSet;

ZV_RESTEXT(rsChangeDocPathCaption, "Verzeichnisse ändern");
ZV_RESTEXT(rsChangeDocPathInfo,
           "Mit dieser Funktion können Sie die Verzeichnisse der Dokumentdateien ändern. Die Funktion ändert nur "
           "die Einträge innerhalb der aktuellen Suche.\nKlicken Sie für weitere Informationen auf %s. Sie "
           "benötigen Administratorrechte.");
ZV_RESTEXT(rsChangeDocPathOld, "&Bestehender Pfadeintrag");
ZV_RESTEXT(rsChangeDocPathOldHint, "Verzeichnisse, die geändert werden sollen");
ZV_RESTEXT(rsChangeDocPathNew, "&Ändern in");
ZV_RESTEXT(rsChangeDocPathNewHint, "Neues Verzeichnis");
ZV_RESTEXT(rsChangeDocPathFileOp, "Dateien &kopieren");
ZV_RESTEXT(rsChangeDocPathNoCopy, "nicht kopieren");
ZV_RESTEXT(rsChangeDocPathCopy, "in das neue Verzeichnis kopieren");
ZV_RESTEXT(rsChangeDocPathMove, "in das neue Verzeichnis verschieben");
ZV_RESTEXT(rsChangeDocPathFileOpHint, "Dokumentdateien kopieren oder verschieben");
ZV_RESTEXT(rsChangeDocPathProgressHint, "Status der Bearbeitung");
ZV_RESTEXT(rsChangeDocPathExecute, "S&tarten");
ZV_RESTEXT(rsChangeDocPathExecuteHint, "Änderungen ausführen");
ZV_RESTEXT(rsChangeDocPathClose, "&Schließen");
ZV_RESTEXT(rsChangeDocPathCloseHint, "Fenster schließen");
ZV_RESTEXT(rsChangeDocPathHelp, "&Hilfe");
ZV_RESTEXT(rsChangeDocPathHelpHint, "Hilfeüberblick");
ZV_RESTEXT(rsChangeDocPathPickOld, "Verzeichnis wählen");
ZV_RESTEXT(rsChangeDocPathPickNew, "Zielverzeichnis wählen");
ZV_RESTEXT(rsChangeDocPathTrailing, "Eine Pfadangabe endet mit \"/\", die andere nicht.");
ZV_RESTEXT(rsChangeDocPathEmpty, "\"%s\" ist leer");
ZV_RESTEXT(rsChangeDocPathInvalid, "Ungültiges Zeichen in \"%s\".");
ZV_RESTEXT(rsChangeDocPathWarnings, "Warnung(en)");
ZV_RESTEXT(rsChangeDocPathContinue, "Möchten Sie trotzdem fortfahren?");
ZV_RESTEXT(rsChangeDocPathSamePath,
           "\"%s\" und \"%s\" verweisen auf denselben physikalischen Pfad. Die Dokumentdateien werden nicht kopiert "
           "oder verschoben.");
ZV_RESTEXT(rsChangeDocPathProtocol, "%s: %s \"%s\" %s \"%s\"");
ZV_RESTEXT(rsChangeDocPathFrom, "von");
ZV_RESTEXT(rsChangeDocPathTo, "nach");
ZV_RESTEXT(rsChangeDocPathDocTitle, "Dokument");
ZV_RESTEXT(rsChangeDocPathVersTitle, "Version");
ZV_RESTEXT(rsChangeDocPathVersWord, "Dokumentversion");
ZV_RESTEXT(rsChangeDocPathQuestion, "\"%0:s\"\n umbenennen in \n\"%1:s\"?");
ZV_RESTEXT(rsChangeDocPathCopyFailed, "\"%0:s\" konnte nicht nach \"%1:s\" kopiert werden.");
ZV_RESTEXT(rsChangeDocPathSummary1, "Änderung der Verzeichnisse abgeschlossen. %0:d Datensätze durchlaufen, davon wurden:");
ZV_RESTEXT(rsChangeDocPathSummary2, "  %1:d Datensätze geändert und");
ZV_RESTEXT(rsChangeDocPathSummary3, "  %2:d Dateien kopiert.");
ZV_RESTEXT(rsChangeDocPathSummary4, "  %3:d Dateien konnten nicht kopiert werden.");

inline constexpr int kChangeDocPathHelpContext = 5400;
inline constexpr int kChangeDocPathQuestionHelpContext = 5401;

// What to do with the document files: the item index of the dialog's list.
enum TDocFileOperation { dfoNoCopy = 0, dfoCopy = 1, dfoMove = 2 };

// What the run shows while it goes; the dialog implements it. Every call may be left empty.
class IChangeDocPathView {
public:
    virtual ~IChangeDocPathView() = default;
    // Enables or disables the path fields, their browse buttons and the file-operation list.
    virtual void UpdateControls(bool enable) = 0;
    // The run starts (hourglass, count line shown, close and start buttons disabled) or ends.
    virtual void SetRunning(bool running) = 0;
    virtual void SetProgress(int position, int maximum) = 0;
    // The progress shows the paused state while a question is open.
    virtual void SetProgressPaused(bool paused) = 0;
    virtual void SetRecNoText(const QString& text) = 0;
    // Lets the window process pending events between documents.
    virtual void ProcessMessages() = 0;
    // The file operation was set back to "nicht kopieren".
    virtual void FileOperationChanged(int operation) = 0;
};

class TChangeDocPath {
public:
    TChangeDocPath(TArchiveDB& archive, IChangeDocPathView* view = nullptr);

    // Inputs.
    QString FOldPath;
    QString FNewPath;
    int FFileOperation = dfoMove;
    // The dialog's caption, with the table view caption the opener added.
    QString FCaption;

    // Run state, reset at the start of every run.
    int FRecExecuted = 0;
    int FRecChanged = 0;
    int FVersChanged = 0;
    int FCopyOk = 0;
    int FCopyError = 0;
    bool FOkForAll = false;

    // Reads and writes [Options] OldPath, NewPath and FileOperation (default 2) of the dialog's
    // settings file. Saving raises the INI file's error.
    void LoadSettings(const QString& fileName);
    void SaveSettings(const QString& fileName) const;

    // Both path texts are non-empty and differ (case counts).
    static bool ExecuteEnabled(const QString& oldPath, const QString& newPath);

    // The names of the two fields in the messages, without their "&".
    static QString OldFieldName();
    static QString NewFieldName();

    // The administrator check: while an administrator password is required, asks to log in and
    // runs the main window's login on yes. True when no password is required afterwards.
    bool CheckAdminRights();
    // The input checks: raises ""%s" ist leer" for an empty path text; the warnings and the
    // same-folder information ask whether to go on (the latter sets the operation to
    // "nicht kopieren" on OK). True to go on.
    bool CheckInput();
    // BtnExecuteClick: the administrator check, the input checks and the run.
    void Execute();
    // The run over the archive's current result set, with its end steps and summary. An error
    // ends it after the end steps and is raised again; what was posted stays posted. A record
    // whose post fails keeps its old name and its file stays (or goes back) there.
    void Run();

    // Copies or moves one document file for a record in edit; false when it failed: the source
    // is missing, a file already exists under the new name (it is never replaced; both write the
    // error-log line), or the copy or move failed.
    bool TransferDocFile(const QString& storedName, const QString& newName);

private:
    enum class TTransfer { Failed, Untouched, Copied, Moved };
    TTransfer transfer(const QString& storedName, const QString& newName);
    // Posts the record in edit. When that raises, the edit is cancelled and the transfer undone
    // (a copy deleted, a moved file moved back, counted as not copied) before the error goes
    // on; after a move that was posted, the emptied old folder is removed when the
    // configuration asks for it.
    void postChange(TDataSet& dataSet, TTransfer done, const QString& storedName, const QString& newName);
    void undoTransfer(TTransfer done, const QString& storedName, const QString& newName);

    void ChangeDocPaths();
    // The question for a document or a version: mrYes, mrNo, mrCancel or mrAll.
    int ask(const QString& title, const QString& prefix, const QString& storedName, const QString& newName);
    // False when the run was cancelled.
    bool changeVersions();

    TArchiveDB& m_archive;
    IChangeDocPathView* m_view;
    int m_progressMax = 0;
    int m_progressPos = 0;
};

}  // namespace zv
