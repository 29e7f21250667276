#pragma once

#include <functional>

#include <QDateTime>
#include <QList>
#include <QUuid>
#include <QString>
#include <QVariantList>

#include "database/application/appl_scheduler.h"
#include "database/custom_ze_database.h"
#include "database/db_driver.h"
#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsApplDatabase, "Anwendungsdatenbank");
ZV_RESTEXT(rsConvertOldDBQuestion,
           "Die %0:s \"%1:s\" wird jetzt in das neue Format der Version %2:s konvertiert.\r"
           "Klicken Sie bitte auf %3:s, um fortzufahren oder auf %4:s, wenn Sie die Datenbank jetzt "
           "nicht konvertieren möchten.\r\r"
           "Erstellen Sie vorher bitte eine Sicherungskopie der Datenbank, falls dies noch nicht geschehen ist.");
ZV_RESTEXT(rsConvertOldDBTitle, "Neues Datenbankformat.");
ZV_RESTEXT(rsUpdateButton, "&Update");
ZV_RESTEXT(rsAdminRightsRequired, "Für diese Funktion benötigen Sie Administrator-Rechte.");
ZV_RESTEXT(rserrOutdatedDBFormat, "Datenbank \"%s\" hat veraltetes Format.");
ZV_RESTEXT(rsUpdatingProgress, "Aktualisiere");
ZV_RESTEXT(rsUpdatingCaption, "Update: aktualisiere %s...");
ZV_RESTEXT(rsUnknownApplDBVersion,
           "Diese Anwendungsdatenbank wurde mit einer unbekannten (ev. neueren) Ixa-Version erstellt. "
           "Es ist möglich, dass die Daten nicht kompatibel sind. Datei:");
ZV_RESTEXT(rsNotDetermined, "%s konnte nicht ermittelt werden.");
ZV_RESTEXT(rsVersionWord, "Version");
ZV_RESTEXT(rsTodoWord, "Aufgabe");
ZV_RESTEXT(rserrNotSaved, "%s konnte nicht gespeichert werden.");
ZV_RESTEXT(rsTodoTypeCall, "Anruf");
ZV_RESTEXT(rsTodoTypeMeeting, "Besprechung");
ZV_RESTEXT(rsTodoPriorityHigh, "Hoch");
ZV_RESTEXT(rserrPartlyConverted,
           "Die Datenbank \"%0:s\" ist möglicherweise teilweise konvertiert. Fehler im Schritt \"%1:s\":\n%2:s");

// The help context of the conversion question.
inline constexpr int kConvertOldDBHelpContext = 501;

// Extension of the copy an SQLite file gets before it is converted ("<name>.~aplsl").
inline constexpr char kApplUpgradeBackupSuffix[] = ".~aplsl";

// Label colours of to-dos copied from the old to-do table.
inline constexpr int kTodoColorCall = 7661308;     // $74E6FC
inline constexpr int kTodoColorMeeting = 6610596;  // $64DEA4
inline constexpr int kTodoColorHigh = 8689404;     // $8496FC

// The schema version of a file that has no "DBVersion" option, from what its layout shows:
// without the column appl.nextvers it is 6; with it the major part of "VersionLong" (the
// program version that last wrote the file) decides: none or below 11 gives 7, 11 and 12 give
// 8, 13 and 14 give 9, anything higher 0 (unknown).
int ApplDBVersionFromLayout(bool hasNextVers, const QString& versionLong);

// The main number of a program version ("13.2.1" gives 13); 0 when it has none.
int MajorVersionNumber(const QString& version);

// The stored "DBVersion" option as a number: 0 when it is no number.
int ApplDBVersionFromOption(const QString& optionValue);

// True when a version read from a file is one this program does not know (0 or above 11).
bool IsUnknownApplDBVersion(int version);

// The warning shown for an unknown version: the German or the neutral text, a line break and the
// file name.
QString UnknownApplDBVersionWarning(const QString& fileName, bool germanResources);

// The text of the conversion question for the file of the kind of database ("Anwendungsdatenbank",
// "Archivdatenbank"), the administrator line appended when an administrator password is required.
QString ConvertOldDBQuestionText(const QString& databaseKind, const QString& fileName,
                                 const QString& programVersionShort, bool adminPasswordRequired);

// Asks whether the file of the kind of database may be converted now ("Neues Datenbankformat.",
// OK captioned "Update", Cancel the default, help 501; the shield icon and the administrator
// line when an administrator password is required, else the warning icon; the administrator's
// extra error text as footer) and, where required, for the administrator password. Raises
// EZeError "Datenbank "<file>" hat veraltetes Format." unless the user agreed with the right
// password.
void ConfirmConvertOldDB(const QString& databaseKind, const QString& fileName);

// The maximum of the conversion's progress window for an old version (25, 16, 10, 7, 7 for 6
// to 10). Raises EZeError "TApplDatabase.ConvertOldDB invalid OldDBVersion" for any other.
int ConvertOldDBProgressMax(int oldVersion);

// What one step of the conversion does.
enum class TApplUpgradeAction {
    AddColumn,           // ALTER TABLE ... ADD of table.column with fieldType/size
    DropColumn,          // the engine's drop statement (refused on SQLite)
    Update,              // sql with params bound in order
    UpgradeOptionTable,  // the option table's own upgrade (it steps the progress itself)
    CreateTable,         // the table in its current layout
    ImportUserResources, // a resource row for each line of "users.itm"
    CopyTodos,           // the rows of state 1 of the old to-do table into the scheduler
    WriteInfoOptions     // the information options, DBVersion 11 among them
};

// One step of the conversion, in the order the conversion runs them.
struct TApplUpgradeStep {
    TApplUpgradeAction action = TApplUpgradeAction::Update;
    QString table;
    QString column;
    int fieldType = 0;
    int size = 0;
    QString sql;
    QVariantList params;
    bool progressStep = true;  // one progress step after it

    // A short name of the step for messages ("ADD appl.webhandling", "CREATE dblist").
    QString Describe() const;
};

// The steps that convert a file of the old version to the current one. Raises like
// ConvertOldDBProgressMax for an unknown version.
QList<TApplUpgradeStep> ApplUpgradeSteps(int oldVersion);

// The statement of a schema step on an engine (AddColumn, DropColumn); raises EZeError for a
// drop on SQLite, and an empty text for the other actions.
QString ApplUpgradeStepSql(const TApplUpgradeStep& step, TDBDriver driver);

class TFDConnection;

// What the conversion's runner leaves to the application database.
struct TApplUpgradeHooks {
    // Runs a step that is no single statement (option table, new tables, users.itm, to-dos,
    // information options). Raises on failure.
    std::function<void(const TApplUpgradeStep& step)> runStep;
    // One step of the progress window.
    std::function<void()> progressStep;
};

// Runs the conversion steps of the old version on an open connection. SQLite runs every step in
// one transaction: a refused or failed step rolls it back, the file is unchanged and the
// engine's error is raised again. Firebird commits each schema statement before the statements
// that use it, MariaDB's schema statements commit themselves: a failure there is raised as
// EZeError saying that the database (fileName) may be partly converted and naming the step.
void RunApplUpgradeSteps(TFDConnection& connection, TDBDriver driver, int oldVersion, const QString& fileName,
                         const TApplUpgradeHooks& hooks);

// The name of the copy an SQLite file gets before conversion: beside it, its name without
// extension + ".~aplsl".
QString ApplUpgradeBackupName(const QString& fileName);

// Copies the SQLite file (its key, empty for a plain file) with the online backup to
// ApplUpgradeBackupName, replacing an older copy; returns the copy's name. Raises
// EDatabaseError naming the file when it cannot be copied.
QString BackupApplFileBeforeUpgrade(const QString& fileName, const QString& key);

// The label colour a row of the old to-do table gets in the scheduler: by its type "Anruf" or
// "Besprechung", else by priority "Hoch", else -1 (none). Exact comparisons.
int TodoLabelColorFromOld(const QString& todoType, const QString& priority);

// Copies the rows of state 1 of the old table "todo" on the connection into the scheduler
// through addTodo (the other rows are skipped). Columns the old table may lack take the
// sender's values: dbguid its GUID, fkguid the GUID of docid, rowguid a new GUID, dbcategory
// its category, duration the minutes of period (30 when unreadable), createdate `now`. A row
// that cannot be copied is shown as an error and the copy goes on. The old table stays.
// Returns the number of rows copied.
int CopyOldTodos(TFDConnection& connection, const QUuid& senderGuid, TDatabaseCategory senderCategory,
                 const QDateTime& now, const std::function<void(const TTodoArgs&)>& addTodo);

// The error shown for an old to-do row that could not be copied.
QString TodoNotCopiedMessage(const QString& todoName, const QString& errorText);

// The error raised when a server conversion fails: the database may be partly converted; names
// the file, the step and the engine's error.
QString PartlyConvertedMessage(const QString& fileName, const QString& step, const QString& errorText);

}  // namespace zv
