#include "database/db_files.h"

#include <QDir>
#include <QFileInfo>

#include "database/custom_ze_database.h"
#include "database/dataaccess/db_errors.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dataaccess/sqlite_backup.h"
#include "database/db_engines.h"
#include "database/sql_helpers.h"
#include "foundation/settings/configuration.h"
#include "foundation/files/file_paths.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

const QString kLastBackup = QStringLiteral("LastBackup");

}  // namespace

bool CreateEmptyDatabase(TCustomZeDatabase& database)
{
    if (database.IsAccessDatabase())
        throw EZeError(LoadResString(rsDbNoAccessCreate));
    if (database.IsSQLiteDatabase()) {
        database.AllowFileCreationOnNextConnect();
        return true;
    }
    if (!IsAccessFileName(database.DBFileName()))
        throw EZeError(QStringLiteral("TCustomZeDatabase.CreateEmptyDatabase: unknown DB format"));

    bool exists = false;
    try {
        database.Connect(true);
        exists = true;
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception&) {
    }
    TFDConnection& connection = database.Connection();
    const QStringList remembered = connection.Params().Text();
    const QString name = connection.Params().Database();
    if (name.isEmpty())
        throw EZeError(LoadResString(rsDbCreateFailed) + QStringLiteral(" (Name=\"\")"));
    connection.Close();
    if (exists)
        return true;

    bool result = false;
    try {
        if (DriverFromDriverName(connection.DriverName()) == dbdFBSrv) {
            connection.Params().SetValue(QStringLiteral("OpenMode"), QStringLiteral("OpenOrCreate"));
            connection.Open();
        } else {
            // The name goes into the statement's text: only a plain identifier may.
            if (!IsValidSqlName(name))
                throw EZeError(LoadResString(rsDbCreateFailed) + QStringLiteral(" (Name=\"") + name +
                               QStringLiteral("\")"));
            connection.Params().SetValue(QStringLiteral("Database"), QString());
            connection.Open();
            QString sql = QStringLiteral("CREATE DATABASE ") + name;
            if (DriverFromDriverName(connection.DriverName()) == dbdMySQL)
                sql += QStringLiteral(" CHARACTER SET utf8mb4");
            connection.ExecSQL(sql);
        }
        result = true;
    } catch (const EAbort&) {
        // Cancelled (the login): nothing to report.
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromUtf8(e.what()));
    }
    connection.Close();
    connection.Params().SetText(remembered);
    return result;
}

bool EncryptSQLite(TCustomZeDatabase& database, const QString& password)
{
    TFDConnection& connection = database.Connection();
    if (connection.DriverName().compare(u"SQLite", Qt::CaseInsensitive) != 0)
        throw EZeError(LoadResString(rsEncryptOnlySQLite));

    const QString caption = LoadResString(rsEncryptCaption);
    QString text = LoadResString(rsEncryptNow) + u' ';
    if (!password.isEmpty())
        text += LoadResString(rsEncryptRepeatHint);
    text += u'\n' + LoadResString(rsEncryptForgotten);
    const int answer = MessageDlgFull(nullptr, caption, text, QString(), QString(), TMsgDlgType::mtWarning,
                                      TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbHelp},
                                      TMsgDlgBtn::mbOK, kEncryptHelpContext);
    if (answer != mrOk)
        return false;

    QString entered = password;
    if (entered.isEmpty()) {
        entered = InputPassword(caption, LoadResString(rsEncryptNewPassword));
        if (entered.isEmpty())
            return false;
    }
    const QString repeated = InputPassword(caption, LoadResString(rsEncryptRepeatPassword));
    if (repeated.isEmpty())
        return false;
    if (repeated != entered)
        throw EZeError(LoadResString(rsEncryptRepeatInvalid));
    if (entered.isEmpty())
        throw EZeError(SafeFormat(LoadResString(rsIsEmpty), {LoadResString(rsPassword)}));

    connection.Close();
    connection.Params().SetValue(QStringLiteral("Encrypt"), QStringLiteral("aes-256"));
    connection.Params().SetValue(QStringLiteral("NewPassword"), entered);
    connection.SetLoginPrompt(false);
    connection.Open();
    connection.SetLoginPrompt(true);
    return true;
}

void AutoBackup(TCustomZeDatabase& database, TFDSQLiteBackup& backup)
{
    if (database.DBDriver() != dbdSQLite)
        return;
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime last = database.ReadOptionDT(kLastBackup);
    // A missing option reads as the zero date, so the first call always backs up.
    if (last.isValid() && last.secsTo(now) / 3600 <= 23)
        return;

    const TConfiguration* cfg = Configuration();
    const QString folder = (cfg ? cfg->DataPathArchives() : QString()) + QStringLiteral("Backup/");
    if (!cfg || !QDir().mkpath(folder))
        throw EZeError(SafeFormat(LoadResString(rsDirNotCreated), {folder}));

    const QString fileName = database.DBFileName();
    const QString base = folder + QFileInfo(fileName).fileName() + QStringLiteral(".backup");
    backup.Database = fileName;
    backup.Password = database.Connection().Params().Password();
    backup.DestDatabase = PickFreeOrOldestFile({base + u'1', base + u'2'});
    backup.WaitForLocks = true;
    backup.Backup();
    database.WriteOptionDT(kLastBackup, now);
}

}  // namespace zv
