#include "database/application/appl_upgrade.h"

#include <QDir>
#include <QFileInfo>

#include "database/column_types.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dataaccess/sqlite_backup.h"
#include "database/dataaccess/data_types.h"
#include "foundation/common_helpers.h"
#include "foundation/platform/accounts.h"
#include "foundation/settings/admin_mode.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/task_message_dlg.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// Also the base of the index into `kProgressMax`, whose first entry belongs to this version.
constexpr int kFirstConvertibleVersion = 6;

// Progress maxima of versions 6 to 10.
constexpr int kProgressMax[] = {25, 16, 10, 7, 7};

void raiseInvalidOldVersion()
{
    throw EZeError(QStringLiteral("TApplDatabase.ConvertOldDB invalid OldDBVersion"));
}

// The number before the first "." of a text; 0 when it is none.

TApplUpgradeStep bare(TApplUpgradeAction what, const char* table)
{
    TApplUpgradeStep step;
    step.action = what;
    step.table = QString::fromLatin1(table);
    return step;
}

TApplUpgradeStep addColumn(const char* table, const char* column, int fieldType, int size = 0)
{
    TApplUpgradeStep step = bare(TApplUpgradeAction::AddColumn, table);
    step.column = QString::fromLatin1(column);
    step.fieldType = fieldType;
    step.size = size;
    return step;
}

TApplUpgradeStep dropColumn(const char* table, const char* column)
{
    TApplUpgradeStep step = bare(TApplUpgradeAction::DropColumn, table);
    step.column = QString::fromLatin1(column);
    return step;
}

TApplUpgradeStep update(const char* table, const char* sql, QVariantList params)
{
    TApplUpgradeStep step = bare(TApplUpgradeAction::Update, table);
    step.sql = QString::fromLatin1(sql);
    step.params = std::move(params);
    return step;
}

// A step without a statement of its own; the hook of `RunApplUpgradeSteps` carries it out. With
// `progressStep` false it runs without moving the progress display.
TApplUpgradeStep action(TApplUpgradeAction what, const char* table = "", bool progressStep = true)
{
    TApplUpgradeStep step = bare(what, table);
    step.progressStep = progressStep;
    return step;
}

}  // namespace

// Only the part before the first dot has to be a number: "12.3.1" gives 12, while "abc" and an
// empty text give 0.
int MajorVersionNumber(const QString& version)
{
    bool ok = false;
    const int n = version.section(QLatin1Char('.'), 0, 0).trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Here the whole text has to be an integer, unlike in `MajorVersionNumber`: "9" gives 9, but "9.1"
// gives 0, which `IsUnknownApplDBVersion` reports as unknown.
int ApplDBVersionFromOption(const QString& optionValue)
{
    bool ok = false;
    const int n = optionValue.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Derives the database version from the presence of the `nextvers` column and the major number of
// a version text. Without the column the answer is 6. With it, an empty text or "10.2" gives 7,
// "12.1" gives 8, "14.0" gives 9, and "15.0" gives 0 for unknown.
int ApplDBVersionFromLayout(bool hasNextVers, const QString& versionLong)
{
    int layout = 6;
    if (hasNextVers) {
        layout = 7;
        // The column proves at least layout 7, so a lower or unreadable number in the text cannot
        // push the result below that.
        if (!versionLong.trimmed().isEmpty())
            layout = std::max(layout, MajorVersionNumber(versionLong));
    }
    if (layout == 6)
        return 6;
    if (layout <= 10)
        return 7;
    if (layout <= 12)
        return 8;
    if (layout <= 14)
        return 9;
    return 0;
}

// 0 is what the version readers return when they find no usable number. A number above
// `kApplDBVersion` is a layout this program has no steps for.
bool IsUnknownApplDBVersion(int version)
{
    return version == 0 || version > kApplDBVersion;
}

QString UnknownApplDBVersionWarning(const QString& fileName, bool germanResources)
{
    // The German resources have a sentence of their own for this case; otherwise the text is put
    // together from a general "not determined" message and the word for version.
    const QString text = germanResources
                             ? LoadResString(rsUnknownApplDBVersion)
                             : SafeFormat(LoadResString(rsNotDetermined), {LoadResString(rsVersionWord)});
    return text + QLatin1Char('\n') + fileName;
}

QString ConvertOldDBQuestionText(const QString& databaseKind, const QString& fileName,
                                 const QString& programVersionShort, bool adminPasswordRequired)
{
    // The values fill the placeholders by position, so their order has to match the resource text.
    // The button captions lose their accelerator marks because they are quoted here in running
    // text.
    QString text = SafeFormat(LoadResString(rsConvertOldDBQuestion),
                              {databaseKind, fileName, programVersionShort,
                               StripAccelerators(LoadResString(rsUpdateButton)),
                               StripAccelerators(LoadResString(rsMsgDlgCancel))});
    if (adminPasswordRequired)
        text += QLatin1Char('\n') + LoadResString(rsAdminRightsRequired);
    return text;
}

// Returning normally means consent. Every refusal leaves by `EZeError`, so a caller can start the
// conversion right after the call without testing a result.
void ConfirmConvertOldDB(const QString& databaseKind, const QString& fileName)
{
    const bool adminRequired = AdminPasswordRequired();
    // There may be no configuration object; the dialog then gets an empty extra text.
    const TConfiguration* config = Configuration();
    const int answer = ShowTaskMessageDlg(
        nullptr, LoadResString(rsConvertOldDBTitle),
        ConvertOldDBQuestionText(databaseKind, fileName, ProcessIdentity().ProgramVersionShort, adminRequired),
        QString(), config ? config->ErrorMessageEx : QString(),
        adminRequired ? TMsgDlgType::mtCustom : TMsgDlgType::mtWarning,
        {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbHelp},
        {StripAccelerators(LoadResString(rsUpdateButton))}, TMsgDlgBtn::mbCancel, kConvertOldDBHelpContext);
    // The order of the tests matters: the password is requested only after the user has chosen to
    // update, and only where one is required. Cancelling the dialog and failing the password check
    // end in the same error.
    if (answer != mrOk || (adminRequired && !AskAdminPassword(QString(), true)))
        throw EZeError(SafeFormat(LoadResString(rserrOutdatedDBFormat), {fileName}));
}

// Doubles as the check for a convertible version, and `ApplUpgradeSteps` calls it for that purpose
// alone.
int ConvertOldDBProgressMax(int oldVersion)
{
    // The two bounds also guard the array access below: version 8 reads index 8 - 6 = 2, which is
    // 10. Raising `kApplDBVersion` needs a further entry in `kProgressMax`, or the new last old
    // version would read past its end.
    if (oldVersion < kFirstConvertibleVersion || oldVersion >= kApplDBVersion)
        raiseInvalidOldVersion();
    return kProgressMax[oldVersion - kFirstConvertibleVersion];
}

// A short name for the step, which `RunApplUpgradeSteps` puts into the error text on server
// engines. An added column reads "ADD appl.notes"; an update shows its statement with the
// parameter names, not the values.
QString TApplUpgradeStep::Describe() const
{
    switch (action) {
    case TApplUpgradeAction::AddColumn:
        return QStringLiteral("ADD %1.%2").arg(table, column);
    case TApplUpgradeAction::DropColumn:
        return QStringLiteral("DROP %1.%2").arg(table, column);
    case TApplUpgradeAction::Update:
        return sql;
    case TApplUpgradeAction::UpgradeOptionTable:
        return QStringLiteral("UpgradeOptionTable");
    case TApplUpgradeAction::CreateTable:
        return QStringLiteral("CREATE %1").arg(table);
    case TApplUpgradeAction::ImportUserResources:
        return QStringLiteral("users.itm");
    case TApplUpgradeAction::CopyTodos:
        return QStringLiteral("Upd_CopyTodoToScheduler");
    case TApplUpgradeAction::WriteInfoOptions:
        return QStringLiteral("WriteDBInfoOptions");
    }
    return {};
}

// The conditions are cumulative: an older version passes through the blocks of the later ones too.
// Version 9, for example, skips the column changes and gets `dblist`, `resource`, the user import,
// `scheduler` and the info options.
QList<TApplUpgradeStep> ApplUpgradeSteps(int oldVersion)
{
    ConvertOldDBProgressMax(oldVersion);  // refuses an unknown version
    const int v = oldVersion;
    QList<TApplUpgradeStep> steps;
    if (v == 6) {
        steps << addColumn("appl", "webhandling", ftSmallint);
        for (const char* table : {"appl", "applcmd", "fileext", "template"})
            steps << addColumn(table, "nextvers", ftWideString, 20);
        steps << dropColumn("appl", "usera");
        steps << addColumn("applcmd", "cmdtype", ftWideString, 1);
        steps << addColumn("applcmd", "macrolang", ftWideString, 30);
        // The three updates fold two old flags into `cmdtype`: `defaultcmd` T gives D; F with
        // `execmacro` F gives C; F with `execmacro` T gives M and the macro language ZeAPI. The
        // cases exclude each other, so no row is changed twice. They need the new columns from
        // above and the old ones that are dropped below.
        steps << update("applcmd", "UPDATE applcmd SET cmdtype=:parType WHERE defaultcmd=:parDef",
                        {QStringLiteral("D"), QStringLiteral("T")});
        steps << update("applcmd",
                        "UPDATE applcmd SET cmdtype=:parType WHERE (defaultcmd=:parDef AND execmacro=:parMacro)",
                        {QStringLiteral("C"), QStringLiteral("F"), QStringLiteral("F")});
        steps << update("applcmd",
                        "UPDATE applcmd SET cmdtype=:parType, macrolang=:parLang WHERE "
                        "(defaultcmd=:parDef AND execmacro=:parMacro)",
                        {QStringLiteral("M"), QStringLiteral("ZeAPI"), QStringLiteral("F"), QStringLiteral("T")});
        // These columns may go only now, since the updates above still read `defaultcmd` and
        // `execmacro`.
        for (const char* column : {"defaultcmd", "execmacro", "usera1"})
            steps << dropColumn("applcmd", column);
    }
    if (v <= 7)
        steps << action(TApplUpgradeAction::UpgradeOptionTable, "", false);
    // Applies to versions 6 to 8. The update replaces the stored `docpreview` code A with K and
    // leaves other values alone.
    if (v <= 8) {
        steps << dropColumn("appl", "docpreviewexe");
        steps << addColumn("appl", "notes", ftWideString, 250);
        steps << update("appl", "UPDATE appl SET docpreview=:parNew WHERE docpreview=:parOld",
                        {QStringLiteral("K"), QStringLiteral("A")});
    }
    if (v <= 9)
        steps << action(TApplUpgradeAction::CreateTable, "dblist");
    // From here on the steps apply to every convertible version. The table has to exist before the
    // user import that follows can fill it.
    steps << action(TApplUpgradeAction::CreateTable, "resource");
    steps << action(TApplUpgradeAction::ImportUserResources, "resource");
    steps << action(TApplUpgradeAction::CreateTable, "scheduler");
    // Old to-dos are copied for version 10 alone, and after `scheduler` and `resource` have been
    // created, the tables that new entries go into.
    if (v == 10)
        steps << action(TApplUpgradeAction::CopyTodos, "todo");
    // Stays last, so that a run stopped by an error does not get as far as writing the info
    // options.
    steps << action(TApplUpgradeAction::WriteInfoOptions);
    return steps;
}

// An empty result is a signal, not an error: `RunApplUpgradeSteps` then passes the step to the
// hook. A new action without a statement belongs in the group that returns empty text.
QString ApplUpgradeStepSql(const TApplUpgradeStep& step, TDBDriver driver)
{
    switch (step.action) {
    case TApplUpgradeAction::AddColumn:
        return SqlAlterTableAdd(step.table, step.column, SqlColumnType(step.fieldType, step.size, driver));
    case TApplUpgradeAction::DropColumn:
        return SqlAlterTableDrop(step.table, step.column, driver);
    case TApplUpgradeAction::Update:
        return step.sql;
    case TApplUpgradeAction::UpgradeOptionTable:
    case TApplUpgradeAction::CreateTable:
    case TApplUpgradeAction::ImportUserResources:
    case TApplUpgradeAction::CopyTodos:
    case TApplUpgradeAction::WriteInfoOptions:
        return {};
    }
    return {};
}

// Runs the steps for `oldVersion` in list order and raises on the first error. An unsuitable
// version is refused before a transaction is opened.
void RunApplUpgradeSteps(TFDConnection& connection, TDBDriver driver, int oldVersion, const QString& fileName,
                         const TApplUpgradeHooks& hooks)
{
    const QList<TApplUpgradeStep> steps = ApplUpgradeSteps(oldVersion);
    // Only Firebird needs schema changes committed before later statements see them.
    const bool commitSchemaSteps = driver == dbdFBSrv;
    const bool serverEngine = driver != dbdSQLite;
    // Remembers the step in progress for the error text. It is a pointer into `steps`, which
    // therefore has to outlive the loop. If the final commit fails, it still names the last step.
    const TApplUpgradeStep* current = nullptr;
    connection.StartTransaction();
    try {
        for (const TApplUpgradeStep& step : steps) {
            current = &step;
            const QString sql = ApplUpgradeStepSql(step, driver);
            if (sql.isEmpty()) {
                // Without a hook the step is passed over silently, yet it still counts for the
                // progress.
                if (hooks.runStep)
                    hooks.runStep(step);
            } else {
                connection.ExecSQL(sql, step.params);
            }
            const bool schema = step.action == TApplUpgradeAction::AddColumn
                                || step.action == TApplUpgradeAction::DropColumn
                                || step.action == TApplUpgradeAction::CreateTable;
            // Covers tables created by the hook as well. A new transaction starts at once, so the
            // next step has one to run in. The price is that a later rollback on Firebird goes
            // back only to the last schema step, not to the start.
            if (schema && commitSchemaSteps) {
                connection.Commit();
                connection.StartTransaction();
            }
            if (step.progressStep && hooks.progressStep)
                hooks.progressStep();
        }
        connection.Commit();
    } catch (const EZeError& e) {
        // The error may come from a failed commit or start, when no transaction is open, so this
        // is tested first.
        if (connection.InTransaction())
            connection.Rollback();
        // On SQLite the original error goes on unchanged. On the servers it is wrapped in a
        // message that says the database may be partly converted and names the file and the step.
        if (!serverEngine || !current)
            throw;
        throw EZeError(PartlyConvertedMessage(fileName, current->Describe(), e.message()));
    }
}

// Only the last extension is removed: "/data/appl.v1.db" gives "/data/appl.v1" plus the suffix, in
// the same folder.
QString ApplUpgradeBackupName(const QString& fileName)
{
    const QFileInfo file(fileName);
    return file.dir().filePath(file.completeBaseName() + QLatin1String(kApplUpgradeBackupSuffix));
}

// Returns the full name of the copy, so the caller can mention or restore it. `key` is the
// password of the source file.
QString BackupApplFileBeforeUpgrade(const QString& fileName, const QString& key)
{
    TFDSQLiteBackup backup;
    backup.Database = fileName;
    backup.Password = key;
    backup.DestDatabase = ApplUpgradeBackupName(fileName);
    backup.Backup();
    return backup.DestDatabase;
}

// The type is tested before the priority, so a call with high priority gets the colour for calls.
// The texts have to equal the loaded resource texts exactly, including case. The result -1 stands
// for no colour and ends up as NULL in the new row.
int TodoLabelColorFromOld(const QString& todoType, const QString& priority)
{
    if (todoType == LoadResString(rsTodoTypeCall))
        return kTodoColorCall;
    if (todoType == LoadResString(rsTodoTypeMeeting))
        return kTodoColorMeeting;
    if (priority == LoadResString(rsTodoPriorityHigh))
        return kTodoColorHigh;
    return -1;
}

int CopyOldTodos(TFDConnection& connection, const QUuid& senderGuid, TDatabaseCategory senderCategory,
                 const QDateTime& now, const std::function<void(const TTodoArgs&)>& addTodo)
{
    constexpr int kDefaultPeriodMinutes = 30;
    TFDQuery query(&connection);
    query.Open(QStringLiteral("SELECT * FROM todo"));
    // An absent column reads as empty text, so the comparisons below simply do not match.
    auto text = [&query](const char* name) {
        TField* field = query.FindField(QString::fromLatin1(name));
        return field ? field->AsString() : QString();
    };
    int copied = 0;
    for (; !query.Eof(); query.Next()) {
        if (text("state").trimmed() != QLatin1String("1"))
            continue;
        // The try block sits inside the loop so that one unreadable or refused row costs only
        // itself; the remaining rows are still copied.
        try {
            TTodoArgs args;
            TField* field = query.FindField(QStringLiteral("dbguid"));
            args.dbGuid = field ? field->AsGuid() : senderGuid;
            field = query.FindField(QStringLiteral("fkguid"));
            // Without `fkguid` the record is known by its integer `docid`, which is converted into
            // the GUID form that the scheduler uses.
            args.fkGuid = field ? field->AsGuid() : DocIDToGuid(query.FieldByName(QStringLiteral("docid")).AsInteger());
            field = query.FindField(QStringLiteral("rowguid"));
            args.rowGuid = field ? field->AsGuid() : QUuid::createUuid();
            field = query.FindField(QStringLiteral("dbcategory"));
            args.category = field ? EnumFromStoredOrdinal<TDatabaseCategory>(field->AsInteger(), dbcatNone)
                                  : senderCategory;
            field = query.FindField(QStringLiteral("duration"));
            // A `duration` column is taken as minutes. Otherwise the text in `period` is parsed,
            // with 30 minutes as the default.
            args.duration = field ? field->AsInteger() : ParseTimeSpanMinutes(text("period"), kDefaultPeriodMinutes);
            args.labelColor = TodoLabelColorFromOld(text("todotype"), text("priority"));
            args.caption = text("todoname");
            args.message = text("notes");
            args.userName = text("username");
            args.start = query.FieldByName(QStringLiteral("tododate")).AsDateTime();
            args.reminderDate = query.FieldByName(QStringLiteral("hintdate")).AsDateTime();
            field = query.FindField(QStringLiteral("createdate"));
            args.createDate = field ? field->AsDateTime() : now;
            args.reminder = text("hintpopup").compare(QLatin1String("T"), Qt::CaseInsensitive) == 0;
            addTodo(args);
            // Reached only when `addTodo` did not raise, so refused rows are missing from the
            // returned count.
            ++copied;
        } catch (const EZeError& e) {
            // The user gets one message for each row that failed, and the error is not passed on
            // to the caller.
            ShowErrorMessage(TodoNotCopiedMessage(text("todoname"), e.message()));
        }
    }
    query.Close();
    return copied;
}

// Names the to-do in quotes, followed by the cause on a line of its own.
QString TodoNotCopiedMessage(const QString& todoName, const QString& errorText)
{
    const QString what = LoadResString(rsTodoWord) + QStringLiteral(" \"") + todoName + QLatin1Char('"');
    return SafeFormat(LoadResString(rserrNotSaved), {what}) + QLatin1Char('\n') + errorText;
}

QString PartlyConvertedMessage(const QString& fileName, const QString& step, const QString& errorText)
{
    return SafeFormat(LoadResString(rserrPartlyConverted), {fileName, step, errorText});
}

}  // namespace zv
