#pragma once

// Database maintenance: compacting the file databases, making the data of the archive and the
// application database consistent (counters, version counts, the list of registered
// databases), refreshing the file attributes of every document and version, and rebuilding the
// contact recognition index. It works on the three databases the main window has open. The
// dialog is admin/form_db_repair.h; the run lives here, so that it runs without a screen.
//
// Thread rule: main thread only.

#include <QString>
#include <QStringList>

#include "foundation/res_text.h"

namespace zv {

class TApplDatabase;
class TArchiveDB;
class TContactDB;
class TCustomZeDatabase;

ZV_RESTEXT(rsDbRepairCaption, "Datenbankpflege");
ZV_RESTEXT(rsDbRepairCompress, "Datenbank &komprimieren");
ZV_RESTEXT(rsDbRepairCompressHint, "Datenbankpflege");
ZV_RESTEXT(rsDbRepairIntegrity, "Daten-&Integrität sicherstellen");
ZV_RESTEXT(rsDbRepairIntegrityHint, "Datenbankfehler bereinigen");
ZV_RESTEXT(rsDbRepairUpdateFileAttributes, "&Volltextindex und Dateiattribute aktualisieren");
ZV_RESTEXT(rsDbRepairUpdateFileAttributesHint, "Aktualisiert dateiabhängige Attribute im Archiv");
ZV_RESTEXT(rsDbRepairUpdateContactRecog, "&Index für Kontakterkennung");
ZV_RESTEXT(rsDbRepairUpdateContactRecogHint, "Aktualisiert den Kontakt-Index für die Standard-Belegerkennung");
ZV_RESTEXT(rsDbRepairExecute, "S&tarten");
ZV_RESTEXT(rsDbRepairExecuteHint, "Datenbankpflege starten");
ZV_RESTEXT(rsDbRepairStop, "S&topp");
ZV_RESTEXT(rsDbRepairStopHint, "Abbrechen");
ZV_RESTEXT(rsDbRepairClose, "&Schließen");
ZV_RESTEXT(rsDbRepairCloseHint, "Fenster schließen");
ZV_RESTEXT(rsDbRepairHelp, "&Hilfe");
ZV_RESTEXT(rsDbRepairHelpHint, "Hilfeüberblick");
ZV_RESTEXT(rsDbRepairProgressHint, "Status der Bearbeitung");
ZV_RESTEXT(rsDbRepairStarted, "Datenbankpflege gestartet");
ZV_RESTEXT(rsDbRepairDone, "fertig");
ZV_RESTEXT(rsDbRepairPhrasesNotIndexed1, " Phrasen wurden nicht indexiert. Beachten Sie bitte, dass die ");
ZV_RESTEXT(rsDbRepairPhrasesNotIndexed2, "Phrasen eindeutig sein müssen und nicht zu mehreren Kontakten gehören dürfen.");
ZV_RESTEXT(rsDbRepairDatabaseError, "Datenbankfehler");
ZV_RESTEXT(rsDbRepairSQLiteDamaged, "Die SQLite-Datenbank \"%s\" ist beschädigt.");
ZV_RESTEXT(rsDbRepairErrors, "Fehler");
ZV_RESTEXT(rsDbRepairAccessNotAvailable,
           "Die Komprimierung von MS Access-Datenbanken ist auf diesem System nicht verfügbar.");
ZV_RESTEXT(rsDbRepairBackupFailed, "Sicherungskopie \"%s\" konnte nicht erstellt werden.");
// The main window's question before it closes the archive for its compaction.
ZV_RESTEXT(rsDbRepairClosingDatabase, "Datenbank wird geschlossen");

inline constexpr int kDbRepairHelpContext = 5500;
inline constexpr int kDbRepairCompressHelpContext = 5510;
inline constexpr int kDbRepairFileAttributesHelpContext = 5511;
inline constexpr int kDbRepairIntegrityHelpContext = 5512;
inline constexpr int kDbRepairContactRecogHelpContext = 5513;

// The record limit of document queries while the dialog is shown: every row.
inline constexpr int kDbRepairDocMaxRecords = 2147483647;

// The four runs the user ticks.
struct TDbRepairOptions {
    bool compress = false;
    bool integrity = false;
    bool fileAttributes = false;
    bool contactRecog = false;
};

// Which controls can be used for the ticked options.
struct TDbRepairEnabled {
    bool execute = false;
    bool compress = false;
    bool integrity = false;
    bool fileAttributes = false;
    bool contactRecog = false;
};

// What the run shows while it goes; the dialog implements it.
class IDbRepairView {
public:
    virtual ~IDbRepairView() = default;
    // The run starts (progress label emptied and shown, Close disabled, Stop shown but disabled,
    // Start hidden, wait cursor) or ends (the reverse).
    virtual void SetRunning(bool running) = 0;
    virtual void SetStopEnabled(bool enabled) = 0;
    virtual void SetProgress(int position, int maximum) = 0;
    // The bar shows the paused state while the Stop question is open.
    virtual void SetProgressPaused(bool paused) = 0;
    virtual void SetLabel(const QString& text) = 0;
    // The file name shortened to the progress label's width.
    virtual QString ShortenedFileName(const QString& fileName) = 0;
    // Lets pending window messages run (the Stop button among them).
    virtual void ProcessMessages() = 0;
};

class TDbRepair {
public:
    explicit TDbRepair(IDbRepairView* view = nullptr);

    // The three databases the main window has open; none is owned, any may be null.
    void SetDatabases(TApplDatabase* applDatabase, TArchiveDB* docArchive, TContactDB* contactDB);
    TApplDatabase* ApplDatabase() const { return FApplDatabase; }
    TArchiveDB* DocArchive() const { return FDocArchive; }
    TContactDB* ContactDB() const { return FContactDB; }

    // The enabled states of the controls for the ticked options: compaction never together with
    // the other three.
    TDbRepairEnabled EnabledStates(const TDbRepairOptions& options) const;
    // The progress maximum of a run of the options, from the tables' row counts.
    int ProgressMaximum(const TDbRepairOptions& options);

    // The dialog is shown: the configuration's DocMaxRecords is kept and lifted to every row.
    void BeginShow();
    // The dialog closes: the kept DocMaxRecords goes back.
    void EndShow();

    // The run. True when it requested the archive's compaction (the dialog then closes with OK
    // and the main window compacts the closed archive). A stop by the user, or a document query
    // of the refresh that fails (the archive has shown it), ends it early; an error ends it after
    // the document query was restored (and a database closed for its compaction opened again,
    // with the login password it had) and is raised again.
    bool Execute(const TDbRepairOptions& options);
    // The Stop button: asks ConfirmCancel with the bar paused; Yes stops the run at the next row.
    void Stop();
    // Lets pending messages run and tells whether the user stopped the run.
    bool IsUserCancel();
    // Advances the progress bar.
    void StepProgress(int delta);
    int ProgressPosition() const { return m_position; }
    int ProgressMax() const { return m_maximum; }
    void SetProgress(int position, int maximum);

    // Compacting an MS Access file needs the Access database engine, which this system lacks:
    // always raises EZeError saying so.
    void ExecuteCompressAccess(const QString& dbFile);
    // Optimises, checks and compacts a closed SQLite file (password empty for a plain one): a
    // ".~" backup first, for an archive the full-text tables' optimise command, then the
    // integrity check; a damaged file is reported ("Datenbankfehler") and left as it is, a sound
    // one is analysed and swept. Raises EZeError for a missing file or a backup that cannot be
    // made, and the engine's error for a file that does not open or a check that stops for
    // another reason than damage; none of these is shown here.
    void ExecuteCompressSQLite(const QString& dbFile, const QString& password, bool isArchive);
    // The messages of the last integrity check.
    const QStringList& ValidateMessages() const { return FFDValidateMsg; }

    // The archive compaction was requested in this dialog; it is not offered again.
    bool FCompressExecuted = false;
    bool FUserCancel = false;

private:
    class Run;
    friend class Run;

    bool fileDatabase(TCustomZeDatabase* database) const;
    void setLabel(const QString& text);

    IDbRepairView* m_view;
    TApplDatabase* FApplDatabase = nullptr;
    TArchiveDB* FDocArchive = nullptr;
    TContactDB* FContactDB = nullptr;
    int FDocMaxRecords = 0;
    bool m_shown = false;
    QStringList FFDValidateMsg;
    int m_position = 0;
    int m_maximum = 0;
};

}  // namespace zv
