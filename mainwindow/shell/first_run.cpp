/*
 * Decides which database files a run opens, gathers the macro parameters, builds the standard
 * first-run names, tests the common files folder and creates a missing database. The names travel
 * in one struct, from which the access check takes both its folder and its test file. No state is
 * kept between calls: what changes is the configuration passed in, the folder's access rights and
 * the files on disk. A creation that fails is cleaned up before the caller learns of it.
 */
#include "mainwindow/shell/first_run.h"

#include <QFile>
#include <QFileInfo>

#include "database/custom_ze_database.h"
#include "database/db_engines.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_paths.h"
#include "foundation/files/file_security.h"
#include "foundation/platform/accounts.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "mainwindow/databases/open_databases.h"

namespace zv {

namespace {

// The last opened file when it may be taken: OpenLastDB set, the file there and of its kind.
QString lastOpenedOr(const TConfiguration& config, const QString& lastOpened, bool (*ofKind)(const QString&),
                     const QString& fallBack)
{
    // An empty name, or a file moved or deleted since the last run, leads to `fallBack`, which is
    // returned without a check of its own; the chosen file may therefore not exist.
    if (config.OpenLastDB && !lastOpened.isEmpty() && QFileInfo::exists(lastOpened) && ofKind(lastOpened))
        return lastOpened;
    return fallBack;
}

// Closes the object of a failed creation and removes what it made of the file.
void discardHalfMade(TCustomZeDatabase& database, const QString& fileName)
{
    // Closing comes first because Windows refuses to delete a file that is still held open. An
    // error here is only logged: CreateMissingDatabase also calls this from its catch block, where
    // a new exception would replace the one being passed on.
    try {
        database.Close();
    } catch (const std::exception& e) {
        WriteErrorLog(ErrorMessageOf(e));
    }
    // The first entry is the database itself, the others are the side files SQLite keeps next to
    // it; a journal left behind could be applied to a new database of the same name.
    for (const QString& suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFileInfo(fileName + suffix).isFile() && !QFile::remove(fileName + suffix))
            WriteErrorLog(QStringLiteral("Datei \"%1\" konnte nicht gelöscht werden.").arg(fileName + suffix));
    }
}

}  // namespace

TStartupFiles ChooseStartupFiles(TConfiguration& config, const QStringList& params)
{
    const bool sync = config.UsingSynchronFiles;
    // Has to precede the choice of the contact file below, which reads DefaultContactDB as its
    // fallback.
    if (!sync && config.DefaultContactDB.isEmpty())
        config.DefaultContactDB = config.DataPathArchives() + LoadResString(rsOdbContacts) + QStringLiteral(".crmsl");
    TStartupFiles files;
    files.ApplDB = lastOpenedOr(config, config.LastOpenedApplDB, &IsApplDBFileName,
                                sync ? config.SyncApplDatabase : config.DefaultApplDatabase);
    files.Archive = lastOpenedOr(config, config.LastOpenedDocDB, &IsArchiveFileName,
                                 sync ? config.SyncDocDatabase : config.DefaultDocDatabase);
    files.ContactDB = lastOpenedOr(config, config.LastOpenedContactDB, &IsContactDBFileName,
                                   sync ? config.SyncContactDatabase : config.DefaultContactDB);
    for (const QString& param : params) {
        if (!QFileInfo(param).isFile())
            continue;
        if (IsApplDBFileName(param))
            files.ApplDB = param;
        else if (IsArchiveFileName(param))
            files.Archive = param;
        else if (IsContactDBFileName(param))
            files.ContactDB = param;
    }
    return files;
}

QString CollectMacroLine(const QStringList& params)
{
    QString line;
    for (const QString& param : params) {
        // The blank goes before each part, so "{a}" and "{b}" give " {a} {b}" with a leading
        // blank.
        if (param.startsWith(u'{'))
            line += u' ' + param;
    }
    return line;
}

TFirstRunNames FirstRunNames(const TConfiguration& config)
{
    TFirstRunNames names;
    names.CommonFiles = config.CommonFilesPath;
    names.Archives = config.DataPathArchives();
    // The parts are joined without a separator, so CommonFilesPath must end with one: "D:/Common/"
    // gives "D:/Common/Layouts/".
    names.Layouts = names.CommonFiles + QStringLiteral("Layouts/");
    names.Exchange = names.CommonFiles + QStringLiteral("DataExchange");
    names.Macros = names.CommonFiles + QStringLiteral("Macro");
    names.Archive = names.Archives + LoadResString(rsFirstRunArchiveName) + QStringLiteral(".zesl");
    names.ApplDB = names.Archives + QStringLiteral("appl.aplsl");
    names.ContactDB = names.Archives + LoadResString(rsOdbContacts) + QStringLiteral(".crmsl");
    // The computer's name keeps stations that test the same network folder at the same time from
    // using one another's file.
    names.WriteTestFile = QStringLiteral("~test") + CleanFileName(GetWinComputerName(), true) + QStringLiteral(".txt");
    return names;
}

void CheckCommonFilesAccess(const TFirstRunNames& names, QWidget* owner)
{
    const QString folder = names.CommonFiles;
    const QString rights = SafeFormat(LoadResString(rsFirstRunAccessRights), {QStringLiteral("Zevara"), folder});
    for (;;) {
        const bool remote = GetPathDriveType(folder) == DRIVE_REMOTE;
        if (!remote) {
            try {
                GrantEveryoneAccess(folder);
            } catch (const std::exception& e) {
                WriteErrorLog(ErrorMessageOf(e));
            }
        }
        if (!TestFolderWriteAccess(folder, true, names.WriteTestFile)) {
            const int answer = ShowTaskMessageDlg(
                owner, LoadResString(rsFirstRunAdministrator),
                LoadResString(rsFirstRunNoAccess) + u'\n' + rights, {}, {}, TMsgDlgType::mtWarning,
                {TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbIgnore, TMsgDlgBtn::mbHelp}, {}, TMsgDlgBtn::mbRetry,
                kHelpFirstRunAccess);
            // Any other answer starts the round again, including the attempt to grant access on a
            // local drive.
            if (answer == mrIgnore)
                return;
            continue;
        }
        if (remote)
            ShowTaskMessageDlg(owner, LoadResString(rsFirstRunAdministrator), rights, {}, {},
                               TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, {},
                               TMsgDlgBtn::mbOK, kHelpFirstRunAccess);
        return;
    }
}

bool CreateMissingDatabase(TCustomZeDatabase& database, const QString& fileName, const std::function<bool()>& create)
{
    bool made = false;
    try {
        made = create();
    } catch (...) {
        discardHalfMade(database, fileName);
        throw;
    }
    if (!made)
        discardHalfMade(database, fileName);
    return made;
}

}  // namespace zv
