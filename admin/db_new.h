#pragma once

// The new-database wizard's rules without widgets: the kinds and engines, the file extensions,
// the page order, the checks of the engine and file pages, the connection parameters, and the
// creation of a new archive, application database or contact database.
//
// Thread rule: main thread only.

#include <QList>
#include <QString>
#include <QStringList>

#include "database/db_driver.h"
#include "database/dataaccess/fd_params.h"
#include "foundation/res_text.h"

namespace zv {

class TArchiveDB;
class TApplDatabase;
class TContactDB;
class IApplDatabase;

ZV_RESTEXT(rsDbNewCaption, "Neue Datenbank");
ZV_RESTEXT(rsDbNewKindArchive, "Dokumentarchiv");
ZV_RESTEXT(rsDbNewKindSynchron, "Synchrones Dokumentarchiv");
ZV_RESTEXT(rsDbNewKindAuditor, "Archiv zur Prüfungsvorlage");
ZV_RESTEXT(rsDbNewKindApplDB, "Anwendungsdatenbank");
ZV_RESTEXT(rsDbNewKindContactDB, "Kontaktdatenbank");
ZV_RESTEXT(rsDbNewFilterArchives, "Dokumentarchive (*%0:s)|*%0:s");
ZV_RESTEXT(rsDbNewFilterApplDBs, "Anwendungsdatenbanken (*%0:s)|*%0:s");
ZV_RESTEXT(rsDbNewFilterContactDBs, "Kontaktdatenbanken (*%0:s)|*%0:s");
ZV_RESTEXT(rsDbNewSaveDlgTitle, "Datenbank-Dateiname");
ZV_RESTEXT(rsDbNewAlreadyExists, "\"%s\" ist bereits vorhanden.");
ZV_RESTEXT(rsDbNewDirAlreadyExists, "Das Verzeichnis \"%s\" ist bereits vorhanden.");
ZV_RESTEXT(rsDbNewOtherFileName, "Geben Sie bitte einen anderen Dateinamen ein.");
ZV_RESTEXT(rsDbNewDriverNotFound, "%s wurde nicht gefunden.");
ZV_RESTEXT(rsDbNewDriver, "Treiber");
ZV_RESTEXT(rsDbNewCharsRemoved, "Ungültige Zeichen in \"%s\" wurden entfernt.");
ZV_RESTEXT(rsDbNewServerNameWarning,
           "Vermeiden Sie Sonderzeichen und Bindestriche im Datenbanknamen des SQL-Servers sowie Zahlen am Anfang "
           "oder stellen Sie sicher, dass der Datenbankname \"%s\" für diesen Server zulässig ist.");
ZV_RESTEXT(rsDbNewFirebirdFullPath,
           "Firebird erfordert einen vollständigen Datenbanknamen mit Dateipfad. Die Datei muss (aus Server-Sicht) "
           "auf einem lokalen Datenträger gespeichert werden.");
ZV_RESTEXT(rsDbNewPrivacyTitle, "Datenschutz");
ZV_RESTEXT(rsDbNewPrivacy, "Beachten Sie bitte, dass das Passwort eingesehen werden kann.");
ZV_RESTEXT(rsDbNewEncryptTitle, "Verschlüsseln");
ZV_RESTEXT(rsDbNewEncryptForget, "Wenn Sie das Kennwort vergessen, können Sie nicht mehr auf die Daten zugreifen.");
ZV_RESTEXT(rsDbNewEncryptFiles,
           "Beachten Sie, dass nur die Datenbank verschlüsselt ist. In Dateien gespeicherte Dokumente können ohne "
           "Kennwort eingesehen werden.");
ZV_RESTEXT(rsDbNewDatabaseLabel, "Date&nbank");
ZV_RESTEXT(rsDbNewCopyQuestion,
           "Sie beabsichtigen, eine komplette Kopie des Archivs \"%0:s\" zu erstellen. Alternativ können Sie auch "
           "eine Dateikopie von \"%0:s\" erstellen. Dies wäre deutlich schneller.");
ZV_RESTEXT(rsDbNewContinueAnyway, "Möchten Sie trotzdem fortfahren?");
ZV_RESTEXT(rsDbNewBusyTitle, "Beschäftigt");
ZV_RESTEXT(rsDbNewBusyIndex, "Eine Aktualisierung des Gesamtindex läuft noch im Hintergrund.");
ZV_RESTEXT(rsDbNewBusyFunction, "Die Funktion \"%s\" kann jetzt nicht ausgeführt werden.");
ZV_RESTEXT(rsDbNewCopyData, "Datensätze &kopieren");
ZV_RESTEXT(rsDbNewGuidProtocol, "DBGuid %s: %s => %s");
ZV_RESTEXT(rsDbNewGuidChanged, "geändert");
ZV_RESTEXT(rsDbNewRenamedTo, "Datenbank wurde in \"%s\" umbenannt.");
ZV_RESTEXT(rsDbNewRenameFailed, "\"%0:s\" konnte nicht in \"%1:s\" umbenannt werden.");
ZV_RESTEXT(rsDbNewFullTextTitle, "Volltextindex");
ZV_RESTEXT(rsDbNewCreated, "%0:s \"%1:s\" erstellt.");
ZV_RESTEXT(rsDbNewCreatedDetails,
           "Klicken Sie anschließend auf \"%0:s\" oder, wenn Sie eine weitere Datenbank erstellen möchten, bitte auf "
           "\"%1:s\".");
ZV_RESTEXT(rsDbNewLogFile, "Logdatei");
ZV_RESTEXT(rsDbNewArchiveDB, "Archivdatenbank");
ZV_RESTEXT(rsDbNewApplDB, "Anwendungsdatenbank");
ZV_RESTEXT(rsDbNewContactDB, "Kontaktdatenbank");
ZV_RESTEXT(rsDbNewClose, "&Schließen");
ZV_RESTEXT(rsDbNewPrev, "&Zurück");
ZV_RESTEXT(rsDbNewDirWatchTitle, "Verzeichnisüberwachung");
ZV_RESTEXT(rsDbNewDirWatchStop, "Die Verzeichnisüberwachung wird während der Synchronisierung angehalten.");
ZV_RESTEXT(rsDbNewRegistryError,
           "Fehler beim Speichern in Registrierdatenbank (%s). Vermutlich besitzen Sie nicht die erforderlichen "
           "Zugriffsrechte. Melden Sie sich ggf. als Windows-Administrator an, um die Einstellungen zu speichern.");
ZV_RESTEXT(rsDbNewSynchronArchive, "Synchronarchiv");
ZV_RESTEXT(rsDbNewFilesNotCopied, "%d Dateien wurden nicht kopiert, weil die Datei nicht gefunden wurde.");
ZV_RESTEXT(rsDbNewNotCopied, "\"%s\" konnte nicht kopiert werden.");
ZV_RESTEXT(rsDbNewMenuPath4, "(siehe Menü \"%s | %s | %s | %s\")");
ZV_RESTEXT(rsDbNewDone, "Fertig");
ZV_RESTEXT(rsDbNewDocuments, "Dokumente");
ZV_RESTEXT(rsDbNewLocal, "Lokal");
ZV_RESTEXT(rsDbNewAuditorComment, "Zevara Ixa - Prüfungsarchiv");
ZV_RESTEXT(rsDbNewCommonFiles, "Gemeinsame Dateien");

// Which kind of database the wizard created (an archive and a synchronous archive are both
// dbtZeArchive).
enum TDBType { dbtNone, dbtApplDB, dbtZeArchive, dbtContactDB };

// The kinds of the first page, by list index.
enum TDbNewKind : int { dnkArchive = 0, dnkSynchronArchive = 1, dnkApplDB = 2, dnkContactDB = 3 };

// The wizard's pages, by page index.
enum TDbNewPage : int { dnpMain = 0, dnpDriver = 1, dnpFileName = 2, dnpParams = 3, dnpFinish = 4 };

inline constexpr int kDbNewEngineCount = 5;
inline constexpr int kDbNewHelpContext = 12000;
inline constexpr int kDbNewAuditorHelpContext = 2309;
inline constexpr int kDbNewCopyHelpContext = 12001;
inline constexpr int kDbNewPrivacyHelpContext = 12002;
inline constexpr int kDbNewEncryptHelpContext = 12052;
inline constexpr int kDbNewBusyHelpContext = 4509;
inline constexpr int kDbNewFullTextHelpContext = 4506;

// ---------------------------------------------------------------- engines and extensions

// The engine of a driver-box index (0 SQLite, 1 MS Access, 2 Firebird, 3 MS SQL Server,
// 4 MySQL); dbdUnknown for any other index.
TDBDriver DbNewDriverOfIndex(int index);
// The data-access driver id of the index ("SQLite", "MSAcc", "FB", "MSSQL", "MySQL"); empty else.
QString DbNewDriverIdOfIndex(int index);
// The driver box's item text: the engine's display name, preceded by the not-found mark and
// ": " when the data-access layer does not list the driver.
QString DbNewDriverItemText(int index, bool listed);
// Whether the item text carries the not-found mark.
bool DbNewDriverItemMissing(const QString& itemText);
// Whether the data-access layer has the driver of the index (MS Access never on this system).
bool DbNewDriverListed(int index);
bool DbNewIsServerDriver(TDBDriver driver);
bool DbNewIsFileDriver(TDBDriver driver);

// The extension (with dot) of a kind's file on an engine; SQLite encryption counts only for
// archives and contact databases. Empty for an unknown engine or kind.
QString DbNewFileExt(int kind, TDBDriver driver, bool encrypted);
// The save dialog's filter for the kind with the extension.
QString DbNewSaveFilter(int kind, const QString& ext);

// ---------------------------------------------------------------- page order

// The pages still ahead and those behind (most recent first), and the page shown.
class TDbNewPages {
public:
    int Active() const { return m_active; }
    const QList<int>& Pages() const { return m_pages; }
    const QList<int>& PrevPages() const { return m_prevPages; }
    void SetPages(const QList<int>& pages) { m_pages = pages; }

    // Shows the first page ahead: it leaves the list ahead and the page left goes to the front
    // of the list behind. The page entered, or -1 when nothing is ahead.
    int Next();
    // The page shown goes to the front of the list ahead; the first page behind is shown.
    // The page shown afterwards, or -1 when nothing is behind.
    int Prev();
    // The parameter page ahead of the finish page (once), or removed from the list ahead.
    void SetParamsPage(bool wanted);
    // After a creation: only the first page lies behind, nothing ahead.
    void ResetForNextDatabase();

private:
    int m_active = dnpMain;
    QList<int> m_pages;
    QList<int> m_prevPages;
};

// ---------------------------------------------------------------- engine page

// The database name of a SQL Server or MySQL database without its dots and blanks.
QString DbNewRemoveInvalidServerChars(const QString& name);
// A name of letters A-Z, a-z and digits only, not starting with a digit (an empty name fails).
bool DbNewIsPlainServerDatabaseName(const QString& name);
// A Firebird database name with a folder ("/" or "\").
bool DbNewIsFirebirdFullPath(const QString& name);

// The connection controls of the engine page.
struct TDbNewConnection {
    int driverIndex = 0;
    QString server;
    QString database;
    QString port;
    bool osAuthVisible = false;
    bool osAuth = false;
    QString user;
    QString password;
};

// Fills the parameters: the driver's defaults, then "OSAuthent", "Port" and the login.
void DbNewBuildConnectionParams(const TDbNewConnection& connection, TFDConnectionParams& params);

// The parameter lines "name=value" as the parameter page shows them: the value of every
// parameter whose name contains "password" (any case) masked as "******" when it is not empty.
QString DbNewMaskedParamValue();
QStringList DbNewMaskedParamLines(const TFDConnectionParams& params);
// The edited lines back: a password line still holding the mask gets the value of `previous`.
QStringList DbNewUnmaskedParamLines(const QStringList& lines, const TFDConnectionParams& previous);

// ---------------------------------------------------------------- file page

struct TDbNewFileCheck {
    bool ok = false;
    QString fileName;  // the name with the kind's extension and a folder
    QString caption;   // the caption, filled from the file name when it was empty
    QString error;     // the refusal shown when not ok
    bool errorIsWarning = false;
};

// Leaves the file page: the extension forced, a folder put in front of a bare name, the
// caption of an archive filled; refuses an existing file and, for a synchronous archive, an
// existing folder of the file's base name.
TDbNewFileCheck DbNewCheckFile(int kind, const QString& ext, const QString& fileName, const QString& caption,
                               const QString& dataPath);
// The file name that a typed caption gives: the folder + the cleaned caption + the extension.
QString DbNewFileFromCaption(const QString& folder, const QString& caption, const QString& ext);

// ---------------------------------------------------------------- desktop entries

// The Exec value of the auditor archive's desktop link: the program and the archive as
// arguments, then the auditor's switches.
QString DbNewAuditorExecLine(const QString& program, const QString& archiveFile);

// ---------------------------------------------------------------- creation

struct TDbNewOptions {
    TDBDriver driver = dbdSQLite;
    QString caption;
    QString fileName;
    TFDConnectionParams params;
    bool loginPrompt = false;
    bool copyData = false;
    bool transferDBGuid = false;
    bool auditActivate = false;
    bool sqlServerFullText = false;
    bool encrypt = false;
    QString password;
    // The creation log of an archive is shown in a message as well (debug mode).
    bool showLog = false;
};

// Creates the databases; the open databases (may be null) are the templates and sources.
class TDbNewCreator {
public:
    TDbNewCreator(TArchiveDB* openArchive, TApplDatabase* openApplDB, TContactDB* openContactDB);

    // The application databases that new archives and contact databases open with (their
    // document types and settings); without them those of the open archive.
    void SetApplDatabases(IApplDatabase* applDatabase, TApplDatabase* applDB)
    {
        m_applDatabase = applDatabase;
        m_applDBForNew = applDB;
    }

    TDBType CreatedDBType = dbtNone;
    QString CreatedDBFile;
    // The creation log of the last archive, empty when none was written.
    QString LogFileName;

    // Each true when the database was created; false when the user stopped it or the creation
    // failed (already reported). Errors of the database classes pass on after the clean-up.
    bool CreateNewArchive(const TDbNewOptions& options);
    bool CreateApplDatabase(const TDbNewOptions& options);
    bool CreateContactDatabase(const TDbNewOptions& options);
    // A synchronous copy of the open archive's current search (with auditorArchive an auditor
    // archive), with the local copy of the common files prepared first and, for an auditor
    // archive on request, a desktop link. The number of files not copied because they were
    // missing, -1 when nothing was created.
    int CreateSynchronArchive(const TDbNewOptions& options, bool auditorArchive, bool desktopLink);
    // The folder the desktop link goes to; empty: the user's desktop folder.
    QString DesktopFolder;
    // The program the desktop link starts; empty: this program.
    QString ProgramFile;

    // The closing information of a creation.
    static void ShowCreatedMessage(const QString& kindText, const QString& fileName, const QString& logFileName);

private:
    // Moves the identity of the open database to the new one.
    static void TransferDBGuid(class TAdaptableDatabase& source, class TCustomZeDatabase& target);

    TArchiveDB* m_archive;
    TApplDatabase* m_applDB;
    TContactDB* m_contactDB;
    IApplDatabase* m_applDatabase = nullptr;
    TApplDatabase* m_applDBForNew = nullptr;

    // Builds the local copy of the common files (or, when it exists, copies the layouts only).
    void PrepareLocalCommonFiles(const QString& local);
    void WriteDesktopLink();
    // Forgets a failed creation as the result and, with removeFile, takes its file away.
    void removeFailedCreation(bool removeFile);

    template <class T>
    void attachApplDatabases(T& database) const;
};

}  // namespace zv
