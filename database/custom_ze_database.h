#pragma once

#include <functional>
#include <memory>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include "database/dataaccess/dataset.h"
#include "database/db_driver.h"
#include "foundation/ixa_types.h"
#include "foundation/res_text.h"

namespace zv {

class IProgressWindow;
class TCustomZeDatabase;

ZV_RESTEXT(rsDbDatabaseLogin, "Datenbank-Anmeldung");
ZV_RESTEXT(rsDbLoginPrompt, "Kennwort für \"%s\":");
// Asks for the password of a database in the login dialog ("Datenbank-Anmeldung", "Kennwort für
// "<file name>":"); false when the user cancelled or entered nothing.
bool AskDatabasePassword(const QString& databaseName, QString& password);

ZV_RESTEXT(rsDbNotFound, "\"%s\" wurde nicht gefunden.");
ZV_RESTEXT(rsDbInternalError, "Interner Fehler.");
ZV_RESTEXT(rsDbAccessFileNoConversion,
           "Für das verwendete Datenbankformat kann die Zugriffsdatei nicht automatisch konvertiert werden. "
           "Erstellen Sie diese bitte mit der Funktion \"Datei | Neues Archiv\".");
ZV_RESTEXT(rsDbAccessFileConverted,
           "Die Zugriffsdatei für SQL-Server (*.zecs oder *.aplcs) wurde in das neue Format konvertiert.");
ZV_RESTEXT(rsDbUpdate, "Update");
ZV_RESTEXT(rsDatabaseNotConnected, "Die Datenbank ist nicht verbunden.");
ZV_RESTEXT(rsDbOSAuthentFailed,
           "Die Anmeldung mit dem Benutzerkonto des Betriebssystems (OSAuthent=Yes) ist hier nur mit Kerberos "
           "über FreeTDS möglich: es wird ein gültiges Kerberos-Ticket (kinit) für den SQL-Server benötigt. "
           "Tragen Sie sonst in der Zugriffsdatei OSAuthent=No mit Benutzername und Kennwort ein.");
ZV_RESTEXT(rsDbConnectFailedPattern, "Verbindung zu %s konnte nicht hergestellt werden.");
ZV_RESTEXT(rsDbOpenFailedPattern, "Datenbank \"%s\" konnte nicht geöffnet werden.");
ZV_RESTEXT(rsDbDriverHint,
           "Vermutlich ist der erforderliche Treiber nicht vorhanden. Bitte installieren Sie den %0:s-Treiber "
           "für %1:s Bit.");
ZV_RESTEXT(rsDbDriverPackage, "Unter Linux enthält ihn das Paket \"%s\".");
ZV_RESTEXT(rsDbDriverLink, "<a href=\"%s\">Zur Download- und Supportseite</a>");
ZV_RESTEXT(rsDbMissingDriver, "Fehlender Treiber");
ZV_RESTEXT(rsDbErrorMessage, "Fehlermeldung");
// The characters an option value ("optvalue" of "dboption") holds.
inline constexpr int kOptionValueSize = 254;

ZV_RESTEXT(rsDbValueNotSaved, "%s konnte nicht vollständig gespeichert werden.");
ZV_RESTEXT(rsDbFieldMaxChars, "Das Datenfeld %0:s kann maximal %1:d Zeichen aufnehmen.");
ZV_RESTEXT(rsDbFieldLengthFailed,
           "Fehler bei Änderung der Feldlänge. Bitte korrigieren Sie mit Hilfe der Datenbanksoftware die Länge "
           "des Datenfeldes \"%0:s\" in Tabelle \"%1:s\" auf %2:d Zeichen.");
ZV_RESTEXT(rsDbBadDateOption, "Der Wert \"%0:s\" der Option \"%1:s\" ist kein gültiges Datum.");
ZV_RESTEXT(rsDbNotAGuid, "\"%s\" ist keine gültige GUID.");
ZV_RESTEXT(rsDbTable, "Tabelle");
ZV_RESTEXT(rsDbNotPresent, "nicht vorhanden");

// Schema versions of the three kinds of database, stored as option DBVersion.
inline constexpr quint8 kArchiveDBVersion = 16;
inline constexpr quint8 kApplDBVersion = 11;
inline constexpr quint8 kContactDBVersion = 1;

// How a query of a database object is run: chosen automatically, opened, executed.
enum TSqlExecuteMode { semAuto, semOpen, semExecSQL };

// Events of the database objects; the central data module installs handlers for them.
using TZeDBSenderEvent = std::function<void(TCustomZeDatabase* sender)>;
// A text for the status bar or for a hint balloon near the main window.
using TZeDBNotifyEvent = std::function<void(TCustomZeDatabase* sender, const QString& param)>;
// Expands the macro tokens of `src` into `value`.
using TGetValueExNotifyEvent = std::function<void(TCustomZeDatabase* sender, const QString& src, QString& value)>;
// Stores `value` under `name` (a private macro variable); `stored` says whether there was a place
// to store it.
using TSetNamedValueEvent =
    std::function<void(TCustomZeDatabase* sender, const QString& name, const QString& value, bool& stored)>;
// Whether the named user action is protected for the current user.
using TGetBoolValueExNotifyEvent = std::function<void(TCustomZeDatabase* sender, const QString& src, bool& value)>;
// Runs a script event (isEventScripting) or a command with parameters; scriptResult false vetoes.
using TZeDBExecuteCommandEvent =
    std::function<void(TCustomZeDatabase* sender, bool isEventScripting, const QString& eventOrCmd,
                       const QVariantList& params, bool& scriptResult)>;
// Around the execution of a query of a derived class.
using TExecuteQueryNotifyEvent =
    std::function<void(TCustomZeDatabase* sender, TDataSet* dataSet, TSqlExecuteMode execMode)>;

// The base of every database object: one connection to one database, a SQLite file or a server
// database reached through an access file. It knows its engine and file, connects and opens,
// reads the database's GUID and read-only switch at open, keeps the options table, hands out
// queries, tables and commands on its connection, and reports to the user interface only through
// its events. Used on the main thread only; worker threads build their own connections from
// Connection()'s parameters and the login values.
class TCustomZeDatabase : public QObject {
public:
    explicit TCustomZeDatabase(QObject* owner = nullptr);
    ~TCustomZeDatabase() override;

    // ---- identity and state

    // The database file or access file.
    const QString& DBFileName() const { return m_dbFileName; }
    // Changes the file; nothing when equal. Raises EDatabaseError while connected.
    void SetDatabaseName(const QString& fileName);
    void SetDBFileName(const QString& fileName) { SetDatabaseName(fileName); }
    // The folder of DBFileName with trailing "/".
    const QString& DBFilePath() const { return m_dbFilePath; }
    // The database's GUID, read at Open.
    const QUuid& DBGuid() const { return m_dbGuid; }
    // Gives the open database another GUID: the stored option and the identity in memory.
    void ReplaceDBGuid(const QUuid& guid);
    // The schema version read at Open; 0 before.
    quint8 DBVersion() const { return m_dbVersion; }
    TDatabaseCategory DatabaseCategory() const { return m_category; }
    // The engine, set at every connect.
    TDBDriver DBDriver() const { return m_driver; }
    // "FireDAC <DriverID> (<engine name>)"; raises for a connection without a known engine.
    QString DriverInfo() const;
    // The database is shown read-only: auditor mode, or option ReadOnly = "T".
    bool ReadOnlyMode() const { return m_readOnlyMode; }
    // The last connect failed because the engine's driver is missing.
    bool FiredacDriverMissing() const { return m_driverMissing; }
    // How GUID columns are stored: ftString on Firebird and MySQL, ftGuid elsewhere.
    TFieldType GuidType() const { return m_guidType; }
    // The user name and password entered at the last login; cleared at Close and every connect.
    const QString& LoginUserName() const { return m_loginUserName; }
    const QString& LoginPassword() const { return m_loginPassword; }
    bool DBImportRunning() const { return m_importRunning; }

    // File kinds of the own file.
    bool IsAccessDatabase() const;
    bool IsSQLiteDatabase() const;
    bool IsSqlServerBased() const;
    bool IsEncrypted() const;
    static bool IsSQLiteFileName(const QString& fileName);

    TFDConnection& Connection() { return *m_connection; }
    const TFDConnection& Connection() const { return *m_connection; }
    bool GetConnected() const;
    // Connect(true) or Disconnect; nothing when the state is already the wanted one.
    void SetConnected(bool connected);

    // ---- lifecycle

    // Connects and reads version, read-only mode, GUID and the open message. Derived classes run
    // this first and then open their own tables.
    virtual void Open();
    // Open with a known login password (an empty one: Open): the login prompt is not shown. A
    // key that does not fit asks as Open does.
    void OpenWithPassword(const QString& password);
    // Clears the login password and disconnects.
    virtual void Close();
    // Lets the next Connect create a missing SQLite file; any other connect opens an existing
    // file only, so that a mistyped name or a vanished share never leaves an empty database.
    void AllowFileCreationOnNextConnect() { m_createFileOnConnect = true; }
    // Connects; nothing when connected. Raises EDatabaseError "Die Datei ... wurde nicht
    // gefunden." for a missing file (when checked), EDBDriverMissing after the driver dialog,
    // EAbort when the login is cancelled, and passes other connection errors on.
    void Connect(bool checkFileExists);
    // Disconnects; fires AfterCloseConnection.
    void Disconnect();
    // Closes the connection and opens it again with the same login, so that it sees a changed
    // layout; an encrypted file keeps the key it was opened with. Connection errors pass on.
    void Reconnect();

    void BeginDBImport() { m_importRunning = true; }
    virtual void EndDBImport() { m_importRunning = false; }

    // Fires OnWriteStatusBar; a leading "!" asks the main window for emphasis.
    void DoWriteStatusBar(const QString& text);

    // ---- components on the connection (fetching all rows, counting fetched rows)

    std::unique_ptr<TFDQuery> CreateFDQuery();
    std::unique_ptr<TFDTable> CreateFDTable(const QString& tableName);
    std::unique_ptr<TFDCommand> CreateFDCommand();

    // ---- options table "dboption"

    // The option's value; empty when the row is missing. Names longer than 100 characters are
    // cut. `query` may be null (a temporary query is used). Database errors pass on.
    QString ReadOption(const QString& optionName, TFDQuery* query = nullptr);
    // Inserts or updates the option. A value longer than its column is reported through the
    // error routine and cut.
    void WriteOption(const QString& optionName, const QString& value, TFDQuery* query = nullptr);
    // A date-time option in the locale's text form; an invalid QDateTime for a missing one.
    // Raises EZeError for a text that is no date.
    QDateTime ReadOptionDT(const QString& optionName, TFDQuery* query = nullptr);
    void WriteOptionDT(const QString& optionName, const QDateTime& value, TFDQuery* query = nullptr);
    // Creates "dboption"; with writeInfo also the information rows.
    void CreateOptionTable(bool writeInfo);
    // Writes DBVersion (by category), IsRIR, ProgramName, VersionLong, TableCreated when asked,
    // and a GUID when none exists.
    void WriteDBInfoOptions(bool tableCreated);
    // Brings an old options table to the current layout, one progress step per statement. A
    // failed widening of "optname" is reported and skipped, with the table kept under its name.
    void UpgradeOptionTable(IProgressWindow* progress);
    // The GUID of a database file, opened and closed again by a temporary object.
    static QUuid GetDBGuid(const QString& fileName);

    // ---- metadata and SQL helpers

    // "dbo." + name on MS SQL Server, else the name.
    QString FullyQualifiedTableName(const QString& tableName) const;
    // The database's own tables.
    QStringList GetTableNames();
    // The user's stored procedures (Firebird, MS SQL Server, MySQL); empty elsewhere.
    QStringList GetStoredProcedureNames();
    // A printable report of every table and its fields.
    void GetTableAndFieldInfo(QStringList& lines);
    // False when not connected; else whether the table exists (without case).
    bool TableExists(const QString& tableName);
    bool FieldExists(const QString& tableName, const QString& fieldName);
    // Whether the query's SQL text has a WHERE part.
    static bool QueryIsFiltered(const TFDQuery& query);
    // Drops the table; false on any error.
    bool DropTable(const QString& tableName);
    // The field's text of every row of the table, optionally distinct and with a condition.
    void GetColumnValues(const QString& tableName, const QString& fieldName, QStringList& values,
                         const QString& where = {}, bool distinct = false);
    // The field's text of every row of a dataset; its current row is kept.
    void GetColumnValues(TDataSet& dataSet, const QString& fieldName, QStringList& values);
    // The number of rows whose field equals the value.
    int GetRecordCountForValue(const QString& tableName, const QString& fieldName, const QVariant& value,
                               TFieldType fieldType);
    // The longest stored text of a column; 0 for none.
    int GetFieldMaxLength(const QString& tableName, const QString& fieldName);
    // A report of the longest text of every field of a table.
    QStringList GetFieldMaxSizeList(const QString& tableName);
    // The pattern for one GUID value in SQL text, by engine and GUID type.
    QString FormatGuidSearchStrTemplate() const;
    // A GUID literal (with "field=" in front when a field is given). Raises EZeError when
    // `guidText` is not a GUID.
    QString FormatGuidSearchStr(const QString& fieldName, const QString& guidText) const;
    // Trims texts and normalises one-character flags of a record being edited.
    void NormalizeRecordValues(TDataSet& dataSet, bool trimText, bool normalizeFlags);
    // Post-error handler: retries after cutting too long texts; logs the failure.
    void DefaultOnPostError(TDataSet& dataSet, EDatabaseError& error, TDataAction& action);

    // ---- events

    TZeDBSenderEvent AfterConnect;
    TZeDBSenderEvent AfterCloseConnection;
    TExecuteQueryNotifyEvent BeforeExecuteQuery;
    TExecuteQueryNotifyEvent AfterExecuteQuery;
    TZeDBExecuteCommandEvent OnExecuteCommand;
    TGetValueExNotifyEvent OnConvertCmdStr;
    // Expands a text that came from outside (a value of an imported file): it may read values
    // and paths but never run anything.
    TGetValueExNotifyEvent OnConvertDataStr;
    // Stores a value in the private macro variable of that name as it stands, never expanding it,
    // so that a later OnConvertCmdStr reads it back; reports false where it has nowhere to store
    // it.
    TSetNamedValueEvent OnSetPrivVar;
    TGetBoolValueExNotifyEvent OnGetActionProtect;
    TZeDBNotifyEvent OnWriteStatusBar;
    TZeDBNotifyEvent OnShowHintPopup;

protected:
    // The schema version of the open database; the base has none.
    virtual quint8 ReadDBVersion() { return 0; }
    // Takes the caption an access file gives; archives and contact databases show it.
    virtual void SetCaptionFromAccessFile(const QString& caption) { Q_UNUSED(caption); }
    // Called whenever the GUID column type is set from the engine (on connecting and opening);
    // an adaptable database hands it to its protocol writer.
    virtual void GuidTypeSet() {}
    void SetDatabaseCategory(TDatabaseCategory category) { m_category = category; }
    // The schema version after a derived class converted the open database.
    void SetDBVersion(quint8 version) { m_dbVersion = version; }
    // No multi-user settings while a new database is created.
    void SetForceExclusive(bool on) { m_forceExclusive = on; }
    bool ForceExclusive() const { return m_forceExclusive; }

private:
    void SetConnectionParams();
    void setGuidTypeFromDriver();
    // The SQLite open mode of the next connect.
    QString sqliteOpenMode() const;
    void setServerConnectionParams();
    void convertAccessFile();
    void applyFiredacIni();
    void openConnection();
    bool askLogin(QString& userName, QString& password);
    void showOpenMessage(const QString& message);
    void widenFirebirdOptionName();
    QString readOptionWith(TFDQuery& query, const QString& name);
    void writeOptionWith(TFDQuery& query, const QString& name, const QString& value);

    std::unique_ptr<TFDConnection> m_connection;
    QString m_dbFileName;
    QString m_dbFilePath;
    QUuid m_dbGuid;
    quint8 m_dbVersion = 0;
    TDatabaseCategory m_category = dbcatNone;
    TDBDriver m_driver = dbdUnknown;
    TFieldType m_guidType = ftGuid;
    bool m_readOnlyMode = false;
    bool m_driverMissing = false;
    bool m_importRunning = false;
    bool m_forceExclusive = false;
    bool m_createFileOnConnect = false;
    QString m_loginUserName;
    QString m_loginPassword;
    // The password OpenWithPassword gives the next login in place of the prompt.
    QString m_givenPassword;
    bool m_passwordGiven = false;
};

// Recognises a missing engine driver in a connection error and reports it: the driver dialog
// with the Debian package and the support link, then EDBDriverMissing when `raise` (else true).
// Returns false and shows nothing for any other error.
bool HandleMissingDriverError(const EDatabaseError& error, TDBDriver driver, bool raise, const QString& fileName,
                              QObject* ownerDB = nullptr);

}  // namespace zv
