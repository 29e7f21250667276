/*
 * Holds the rules and the work behind creating a document archive, an application or contact
 * database, or a synchronous copy. The free functions turn an engine index into driver, extension
 * and connection parameters and check the chosen file name, while TDbNewPages keeps the order of
 * the pages. TDbNewCreator works from TDbNewOptions: it writes an access file where the name calls
 * for one, makes the database and reports the outcome. Its methods share CreatedDBType and
 * CreatedDBFile; the file name can change during the work, so it has to be read after the call.
 */
#include "admin/db_new.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QUuid>

#include "archive/archive_db.h"
#include "archive/contact_db.h"
#include "database/adaptable_database.h"
#include "database/application/appl_database.h"
#include "database/custom_ze_database.h"
#include "database/dataaccess/driver_availability.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "database/db_engines.h"
#include "database/db_files.h"
#include "admin/install_points.h"
#include "capture/import/importer.h"
#include "foundation/confirmations.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/desktop_entry.h"
#include "foundation/settings/ini_file.h"
#include "foundation/settings/ze_registry.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/settings/project_sub_path.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/image_lists.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// The one source of the prefix: DbNewDriverItemText puts it in front and DbNewDriverItemMissing
// looks for it, so both must use this text.
QString notFoundPrefix()
{
    return SafeFormat(LoadResString(rsDbNewDriverNotFound), {LoadResString(rsDbNewDriver)}) + QStringLiteral(": ");
}

// The folder of the file with a trailing "/".
QString folderOf(const QString& fileName)
{
    return QFileInfo(fileName).path() + u'/';
}

// Replaces what follows the last dot of the file name, or appends when there is no dot: "a.b.zeen"
// with ".zesl" gives "a.b.zesl", "docs" gives "docs.zesl". The extension brings its own dot.
QString withExt(const QString& fileName, const QString& ext)
{
    const QFileInfo info(fileName);
    // A name without a slash stays without a folder; QFileInfo::path would give "." for it and
    // turn "docs" into "./docs".
    const QString base = info.completeSuffix().isEmpty() ? info.fileName() : info.completeBaseName();
    const QString folder = fileName.contains(u'/') ? folderOf(fileName) : QString();
    return folder + base + ext;
}

// For captions quoted inside a message, where the "&" would be shown as a character.
QString strippedAccelerators(const QString& caption)
{
    QString text = caption;
    text.remove(u'&');
    return text;
}

}  // namespace

// ---------------------------------------------------------------- engines and extensions

TDBDriver DbNewDriverOfIndex(int index)
{
    // The position in this table is the engine index used throughout, and DbNewDriverIdOfIndex
    // must keep the same order. An index outside 0 to kDbNewEngineCount - 1 gives dbdUnknown,
    // which the callers test for.
    static constexpr TDBDriver drivers[kDbNewEngineCount] = {dbdSQLite, dbdAccess, dbdFBSrv, dbdMSSQL, dbdMySQL};
    return index >= 0 && index < kDbNewEngineCount ? drivers[index] : dbdUnknown;
}

// The names by which the data-access layer knows the engines, in the order of DbNewDriverOfIndex:
// index 3 is dbdMSSQL there and "MSSQL" here. An index out of range gives an empty string.
QString DbNewDriverIdOfIndex(int index)
{
    static const char* const ids[kDbNewEngineCount] = {"SQLite", "MSAcc", "FB", "MSSQL", "MySQL"};
    return index >= 0 && index < kDbNewEngineCount ? QString::fromLatin1(ids[index]) : QString();
}

// An engine that is not listed gets the "not found" prefix in front of its name, by which
// DbNewDriverItemMissing recognises it later. An unknown index gives an empty text.
QString DbNewDriverItemText(int index, bool listed)
{
    const TDBDriver driver = DbNewDriverOfIndex(index);
    if (driver == dbdUnknown)
        return {};
    // SQL Server and MySQL carry the data-access layer's names ("Microsoft SQL-Server", "MySQL
    // oder MariaDB"); the others the engine names.
    const QString name = driver == dbdMSSQL || driver == dbdMySQL
                             ? FireDACFriendlyDriverName(DbNewDriverIdOfIndex(index), false)
                             : FriendlyDriverName(driver, false);
    return listed ? name : notFoundPrefix() + name;
}

// Works on the text alone, so the item must have been built with the same language resources that
// are in force now.
bool DbNewDriverItemMissing(const QString& itemText)
{
    return itemText.startsWith(notFoundPrefix());
}

bool DbNewDriverListed(int index)
{
    return DataAccessDriverAvailable(DbNewDriverIdOfIndex(index));
}

// These engines are reached through an access file: they get server and database parameters and
// the last column of extensions in DbNewFileExt.
bool DbNewIsServerDriver(TDBDriver driver)
{
    return driver == dbdFBSrv || driver == dbdMSSQL || driver == dbdMySQL;
}

bool DbNewIsFileDriver(TDBDriver driver)
{
    return driver == dbdSQLite || driver == dbdAccess;
}

// Picks a table cell by kind and engine: an encrypted SQLite archive is row 0, column 2, hence
// ".zeen". An unknown kind or driver gives an empty string.
QString DbNewFileExt(int kind, TDBDriver driver, bool encrypted)
{
    // Columns: MS Access, SQLite, SQLite encrypted, access file of a server database.
    static const char* const exts[3][4] = {
        {".rir", ".zesl", ".zeen", ".zecs"},
        {".apl", ".aplsl", ".aplsl", ".aplcs"},
        {".crmac", ".crmsl", ".crmen", ".crmcs"},
    };
    int row = -1;
    switch (kind) {
    case dnkArchive: case dnkSynchronArchive: row = 0; break;
    case dnkApplDB: row = 1; break;
    case dnkContactDB: row = 2; break;
    default: return {};
    }
    // Encryption matters for SQLite alone. For the application database both SQLite columns hold
    // ".aplsl", so the flag does not change its extension.
    int column = -1;
    if (driver == dbdAccess)
        column = 0;
    else if (driver == dbdSQLite)
        column = encrypted ? 2 : 1;
    else if (DbNewIsServerDriver(driver))
        column = 3;
    else
        return {};
    return QString::fromLatin1(exts[row][column]);
}

QString DbNewSaveFilter(int kind, const QString& ext)
{
    // Any kind other than the application and contact database, so also the synchronous archive,
    // takes the archive pattern.
    const ResText& pattern = kind == dnkApplDB      ? rsDbNewFilterApplDBs
                             : kind == dnkContactDB ? rsDbNewFilterContactDBs
                                                    : rsDbNewFilterArchives;
    return SafeFormat(LoadResString(pattern), {ext});
}

// ---------------------------------------------------------------- page order

int TDbNewPages::Next()
{
    // m_pages holds the pages still ahead and m_prevPages those already passed, the latest first.
    // With dnpMain active and {dnpParams, dnpFinish} ahead, Next gives dnpParams and remembers
    // dnpMain; Prev then restores both lists. -1 means that nothing lies ahead and the active page
    // stays.
    if (m_pages.isEmpty())
        return -1;
    const int page = m_pages.takeFirst();
    // A queued page that is already active is dropped without entering the history; otherwise Prev
    // would lead from a page to itself.
    if (page != m_active) {
        m_prevPages.prepend(m_active);
        m_active = page;
    }
    return m_active;
}

int TDbNewPages::Prev()
{
    if (m_prevPages.isEmpty())
        return -1;
    // The page being left goes to the front of the pages ahead, so that Next returns to it.
    m_pages.prepend(m_active);
    m_active = m_prevPages.takeFirst();
    return m_active;
}

void TDbNewPages::SetParamsPage(bool wanted)
{
    // Changes just the pages still ahead; the active page and the history stay as they are.
    if (!wanted) {
        m_pages.removeAll(dnpParams);
        return;
    }
    if (m_pages.contains(dnpParams))
        return;
    // The parameters belong directly before the final page: {dnpFinish} becomes {dnpParams,
    // dnpFinish}. Without a final page they go to the end. The test above keeps repeated calls
    // from adding the page twice.
    const int finish = m_pages.indexOf(dnpFinish);
    m_pages.insert(finish < 0 ? m_pages.size() : finish, dnpParams);
}

void TDbNewPages::ResetForNextDatabase()
{
    // Leaves the active page alone but makes the main page the single step back, so that Prev
    // skips the pages of the finished database. The pages ahead have to be filled again for the
    // next one.
    m_pages.clear();
    m_prevPages = {dnpMain};
}

// ---------------------------------------------------------------- engine page

QString DbNewRemoveInvalidServerChars(const QString& name)
{
    // Takes out dots and spaces, so "My Archive 2.0" becomes "MyArchive20". Other characters stay
    // and are judged by DbNewIsPlainServerDatabaseName.
    QString cleaned = name;
    cleaned.remove(u'.');
    cleaned.remove(u' ');
    return cleaned;
}

// Accepts ASCII letters and digits with a letter first: "Archive1" passes, while "1Archive",
// "Archive_1" and an empty name do not.
bool DbNewIsPlainServerDatabaseName(const QString& name)
{
    if (name.isEmpty() || (name.at(0) >= u'0' && name.at(0) <= u'9'))
        return false;
    for (const QChar c : name) {
        // Compared by range because QChar::isLetter would also accept umlauts and other letters
        // outside ASCII.
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
        const bool digit = c >= u'0' && c <= u'9';
        if (!letter && !digit)
            return false;
    }
    return true;
}

// Both separators count, since the server may run on another platform than this program and its
// paths follow the server's rules.
bool DbNewIsFirebirdFullPath(const QString& name)
{
    return name.contains(u'/') || name.contains(u'\\');
}

// Starts from the driver's defaults and then sets the values of the page, so that an entry made by
// the user wins over a default.
void DbNewBuildConnectionParams(const TDbNewConnection& connection, TFDConnectionParams& params)
{
    const TDBDriver driver = DbNewDriverOfIndex(connection.driverIndex);
    // Without a known driver the parameters are emptied, so that those of an earlier selection do
    // not remain.
    if (driver == dbdUnknown) {
        params.Clear();
        return;
    }
    const bool server = DbNewIsServerDriver(driver);
    // Server and database names are handed over for server engines; for a file engine they are
    // passed empty even if the fields still hold text.
    SetDefaultConnectionParams(DbNewDriverIdOfIndex(connection.driverIndex), server ? connection.server : QString(),
                               server ? connection.database : QString(), params);
    if (server)
        params.SetValue(QStringLiteral("OSAuthent"), connection.osAuth ? QStringLiteral("Yes") : QStringLiteral("No"));
    // A port goes in for Firebird and MySQL; for SQL Server an entered port is left out. An empty
    // field keeps the default.
    if ((driver == dbdFBSrv || driver == dbdMySQL) && !connection.port.isEmpty())
        params.SetValue(QStringLiteral("Port"), connection.port);
    // User and password are written when the operating system login was offered and is switched
    // off. With that login in use, whatever is left in the two fields stays out of the parameters.
    if (connection.osAuthVisible && !connection.osAuth) {
        params.SetValue(QStringLiteral("User_Name"), connection.user);
        params.SetValue(QStringLiteral("Password"), connection.password);
    }
}

namespace {

// Matches part of the name in any case, so that a parameter such as "NewPassword" is masked as
// well.
bool isPasswordParam(const QString& name)
{
    return name.contains(QStringLiteral("password"), Qt::CaseInsensitive);
}

}  // namespace

// Masking and unmasking both take the text from here, since DbNewUnmaskedParamLines recognises an
// untouched password by comparing with it. The length says nothing about the real value.
QString DbNewMaskedParamValue()
{
    return QStringLiteral("******");
}

QStringList DbNewMaskedParamLines(const TFDConnectionParams& params)
{
    QStringList lines;
    for (const QString& name : params.Names()) {
        const QString value = params.Value(name);
        // An empty password is shown empty rather than masked, so the user can see that none is
        // set.
        lines << name + u'=' + (isPasswordParam(name) && !value.isEmpty() ? DbNewMaskedParamValue() : value);
    }
    return lines;
}

// The counterpart of DbNewMaskedParamLines after the user edited the lines: "Password=******" gets
// back the value from `previous`, while a password typed anew is taken as it stands. Lines without
// "=" and other parameters pass unchanged.
QStringList DbNewUnmaskedParamLines(const QStringList& lines, const TFDConnectionParams& previous)
{
    QStringList result;
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(u'=');
        // The name is trimmed for the lookup, but the result is put together from the line as
        // typed, so spaces before the "=" are kept.
        const QString name = equals < 0 ? line : line.left(equals).trimmed();
        if (equals >= 0 && isPasswordParam(name) && line.mid(equals + 1) == DbNewMaskedParamValue() &&
            previous.Contains(name))
            result << line.left(equals + 1) + previous.Value(name);
        else
            result << line;
    }
    return result;
}

// ---------------------------------------------------------------- file page

QString DbNewFileFromCaption(const QString& folder, const QString& caption, const QString& ext)
{
    // A folder with or without its trailing slash gives the same path, while an empty folder gives
    // a bare file name, which DbNewCheckFile puts into the data path.
    QString path = folder;
    if (!path.isEmpty() && !path.endsWith(u'/'))
        path += u'/';
    return path + CleanFileName(caption, true) + ext;
}

// Completes the name first and tests it afterwards, so that the test looks at the file that will
// really be made. When it is turned down, `ok` stays false and the result still carries the
// completed name and the reason.
TDbNewFileCheck DbNewCheckFile(int kind, const QString& ext, const QString& fileName, const QString& caption,
                               const QString& dataPath)
{
    TDbNewFileCheck result;
    result.fileName = withExt(fileName.trimmed(), ext);
    // A bare name such as "Post.zesl" goes into the data path; a name containing a slash is taken
    // with the folder it names.
    if (!result.fileName.contains(u'/')) {
        QString folder = dataPath;
        if (!folder.isEmpty() && !folder.endsWith(u'/'))
            folder += u'/';
        result.fileName = folder + result.fileName;
    }
    result.caption = caption;
    // Archives need a caption, so an empty one is taken from the file: "/data/Post.zesl" gives
    // "Post". For the other kinds it stays empty.
    if (caption.isEmpty() && (kind == dnkArchive || kind == dnkSynchronArchive))
        result.caption = QFileInfo(result.fileName).completeBaseName();
    if (QFileInfo::exists(result.fileName)) {
        result.error = SafeFormat(LoadResString(rsDbNewAlreadyExists), {result.fileName}) + u'\n' +
                       LoadResString(rsDbNewOtherFileName);
        return result;
    }
    // A synchronous archive also needs the folder named like it to be free: for "/data/Copy.zesl"
    // the folder "/data/Copy" must not exist. This is marked as a warning for the display but
    // stops the creation like the error above.
    if (kind == dnkSynchronArchive) {
        const QString folder = folderOf(result.fileName) + QFileInfo(result.fileName).completeBaseName();
        if (QFileInfo(folder).isDir()) {
            result.error = SafeFormat(LoadResString(rsDbNewDirAlreadyExists), {folder}) + u'\n' +
                           LoadResString(rsDbNewOtherFileName);
            result.errorIsWarning = true;
            return result;
        }
    }
    result.ok = true;
    return result;
}

// ---------------------------------------------------------------- creation

TDbNewCreator::TDbNewCreator(TArchiveDB* openArchive, TApplDatabase* openApplDB, TContactDB* openContactDB)
    : m_archive(openArchive), m_applDB(openApplDB), m_contactDB(openContactDB)
{
}

// Serves both the new archive and the new contact database. Databases set on this object come
// first, then those of the open archive; with neither, null is set.
template <class T>
void TDbNewCreator::attachApplDatabases(T& database) const
{
    IApplDatabase* applDatabase = m_applDatabase ? m_applDatabase : m_archive ? m_archive->ApplDatabase() : nullptr;
    TApplDatabase* applDB = m_applDBForNew ? m_applDBForNew : m_archive ? m_archive->ApplDB() : nullptr;
    database.SetApplDatabase(applDatabase);
    database.SetApplDB(applDB);
}

// The new database takes over the identity of the source, and the source gets a fresh one, so that
// the two do not end up with the same GUID. Both databases are written to, so both must be open.
void TDbNewCreator::TransferDBGuid(TAdaptableDatabase& source, TCustomZeDatabase& target)
{
    const QUuid oldGuid = source.DBGuid();
    target.WriteOption(QStringLiteral("GUID"), GuidToText(oldGuid));
    const QUuid newGuid = QUuid::createUuid();
    // The change is recorded in the source with the old and the new value before it takes effect.
    source.DBWriteProtocol(SafeFormat(LoadResString(rsDbNewGuidProtocol),
                                      {LoadResString(rsDbNewGuidChanged), GuidToText(oldGuid), GuidToText(newGuid)}),
                           jtDataModified);
    source.ReplaceDBGuid(newGuid);
}

// Creates the archive under a working name starting with "~" and renames it at the end, so the
// final name does not appear before the content is complete. False means that the user declined,
// the open archive was busy or the database was not created; a working file already present raises
// EZeError.
bool TDbNewCreator::CreateNewArchive(const TDbNewOptions& options)
{
    // Read once for the whole run: without a connected archive there is no template and nothing to
    // copy, even if copying was chosen.
    const bool archiveConnected = m_archive && m_archive->GetConnected();
    // 1. copy checks
    if (options.copyData && archiveConnected) {
        // Asked when source and target are files of the same engine; any answer but Yes ends the
        // run before anything is created.
        if (DbNewIsFileDriver(options.driver) && m_archive->DBDriver() == options.driver) {
            const QString question =
                SafeFormat(LoadResString(rsDbNewCopyQuestion), {m_archive->DBFileName()}) + u'\n' +
                LoadResString(rsDbNewContinueAnyway);
            if (MessageDlgText(nullptr, question, TMsgDlgType::mtConfirmation,
                               {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp}, kDbNewCopyHelpContext,
                               TMsgDlgBtn::mbYes) != mrYes)
                return false;
        }
        // CanClose serves as the test for running work, here the indexing named in the message;
        // the open archive is not closed.
        if (!m_archive->CanClose()) {
            MessageDlgTitled(nullptr, LoadResString(rsDbNewBusyTitle),
                             LoadResString(rsDbNewBusyIndex) + u'\n' +
                                 SafeFormat(LoadResString(rsDbNewBusyFunction),
                                            {strippedAccelerators(LoadResString(rsDbNewCopyData))}),
                             TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp},
                             kDbNewBusyHelpContext);
            return false;
        }
    }
    // 2.
    CreatedDBType = dbtZeArchive;
    // Set after the checks, so a run the user declined leaves the result of the previous one in
    // place.
    CreatedDBFile = options.fileName;
    LogFileName.clear();
    // 3. the working name; an encrypted archive is made plain and encrypted afterwards
    QString workFile = folderOf(CreatedDBFile) + u'~' + QFileInfo(CreatedDBFile).fileName();
    // "/data/Post.zeen" has by now become "/data/~Post.zeen" and here becomes "/data/~Post.zesl",
    // since the extension has to match the plain state of the file while it is filled.
    if (workFile.endsWith(QStringLiteral(".zeen"), Qt::CaseInsensitive))
        workFile = withExt(workFile, QStringLiteral(".zesl"));
    // A file of this name may stem from an earlier run and is not overwritten. Nothing has been
    // made at this point, so the exception needs no clean-up.
    if (QFileInfo::exists(workFile))
        throw EZeError(SafeFormat(LoadResString(rsDbNewAlreadyExists), {workFile}));
    // 4.
    QStringList log;
    // Declared outside the block because the archive object must be closed and gone before its
    // file is renamed below.
    bool created = false;
    {
        WaitCursor cursor;
        TArchiveDB archive;
        // Runs at the end of the block and also when an exception leaves it, so an import that
        // breaks off still closes the archive and leaves its log.
        const auto cleanUp = qScopeGuard([&] {
            if (archive.GetConnected())
                archive.Close();
            if (!log.isEmpty()) {
                // An empty name means that no log is to be written. The name is made unique so
                // that the logs of earlier runs survive, and LogFileName is set once the file
                // could be opened, so the final message does not link to a file that was not made.
                QString logFile = ConfigurationOrDefaults().GetGlobalLogFileName(true, QStringLiteral("CreateNewArchive"));
                if (!logFile.isEmpty()) {
                    MakeFileNameUnique(logFile);
                    QFile file(logFile);
                    if (file.open(QIODevice::WriteOnly | QIODevice::Text)) {
                        file.write(log.join(u'\n').toUtf8());
                        file.write("\n");
                        LogFileName = logFile;
                    }
                }
            }
        });
        // For a server database the working file is this access file with the connection data. It
        // has to exist before the archive gets its name and is created through it.
        if (IsAccessFileName(workFile))
            WriteAccessFile(workFile, options.caption, options.loginPrompt, options.params);
        // 5.
        attachApplDatabases(archive);
        archive.SetDatabaseName(workFile);
        // The open archive is handed over as template whenever it is connected, even if its
        // documents are not to be copied.
        created = archive.CreateNewDatabase(archiveConnected ? m_archive : nullptr);
        // 6.
        if (created) {
            // The archive is usable without the full-text index, so a failure here becomes a
            // warning and the creation goes on.
            if (options.driver == dbdMSSQL && options.sqlServerFullText) {
                try {
                    archive.ActivateMsSqlFulltextIndex(false);
                } catch (const std::exception& error) {
                    MessageDlgTitled(nullptr, LoadResString(rsDbNewFullTextTitle), QString::fromUtf8(error.what()),
                                     TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp},
                                     kDbNewFullTextHelpContext);
                }
            }
            const bool copy = archiveConnected && options.copyData;
            // Opened just when an option or documents are to be written; otherwise it stays as
            // CreateNewDatabase left it.
            if (options.auditActivate || copy)
                archive.Open();
            if (options.auditActivate)
                archive.WriteOption(QStringLiteral("WORM-Mode"), QStringLiteral("AuditProof"));
            if (copy) {
                archive.ImportDocArchive(*m_archive, &log);
                // Done after the import, so that an import ending in an exception leaves the
                // identity of the open archive unchanged.
                if (options.transferDBGuid)
                    TransferDBGuid(*m_archive, archive);
            }
            if (archive.GetConnected())
                archive.Close();
            // Encryption needs the wish, a password and a SQLite file, and it starts on a closed
            // archive. Without one of these the file stays plain.
            if (options.encrypt && !options.password.isEmpty() && archive.IsSQLiteDatabase()) {
                bool encrypted = false;
                try {
                    encrypted = EncryptSQLite(archive, options.password);
                } catch (const EZeError&) {
                    encrypted = false;
                }
                // A failed encryption does not lose the archive: "/data/Post.zeen" becomes
                // "/data/Post.zesl", so the extension tells truthfully that the file is plain.
                if (!encrypted)
                    CreatedDBFile = withExt(CreatedDBFile, QStringLiteral(".zesl"));
                if (archive.GetConnected())
                    archive.Close();
            }
            if (options.showLog)
                MessageDlgText(nullptr, QStringLiteral("Entwickler-Log:\n") + log.join(u'\n'),
                               TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        }
    }
    if (!created)
        return false;
    // 8. the final name
    if (QFileInfo::exists(CreatedDBFile)) {
        // The name can be taken although it was checked before, for instance after the fall back
        // to ".zesl" above. MakeFileNameUnique changes its argument, so the former name is kept
        // for the message.
        const QString former = CreatedDBFile;
        MakeFileNameUnique(CreatedDBFile);
        MessageDlgText(nullptr,
                       SafeFormat(LoadResString(rsDbNewAlreadyExists), {former}) + u'\n' +
                           SafeFormat(LoadResString(rsDbNewRenamedTo), {CreatedDBFile}),
                       TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
    }
    // QFile::rename does not replace an existing file. The user may retry, for example once
    // another program has released the file; otherwise the archive stays complete under its
    // working name and CreatedDBFile says so.
    while (!QFile::rename(workFile, CreatedDBFile)) {
        if (MessageDlgText(nullptr, SafeFormat(LoadResString(rsDbNewRenameFailed), {workFile, CreatedDBFile}),
                           TMsgDlgType::mtError, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbRetry}) != mrRetry) {
            CreatedDBFile = workFile;
            break;
        }
    }
    // A layout file made during the work bears the working name, so "~Post.lay" has to become
    // "Post.lay" to be found for the archive.
    const QString layouts = GetLayoutsDir();
    const QString workLayout = layouts + QFileInfo(workFile).completeBaseName() + QStringLiteral(".lay");
    const QString finalLayout = layouts + QFileInfo(CreatedDBFile).completeBaseName() + QStringLiteral(".lay");
    // Skipped when the archive itself kept its working name, and a layout already present under
    // the final name is left untouched. A failed rename costs just the layout, hence a warning.
    if (CreatedDBFile != workFile && QFileInfo::exists(CreatedDBFile) && !QFileInfo::exists(finalLayout) &&
        QFileInfo::exists(workLayout) && !QFile::rename(workLayout, finalLayout))
        MessageDlgText(nullptr, SafeFormat(LoadResString(rsDbNewRenameFailed), {workLayout, finalLayout}),
                       TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
    ShowCreatedMessage(LoadResString(rsDbNewArchiveDB), CreatedDBFile, LogFileName);
    return true;
}

// Unlike the archive, this database is made directly under its final name, so a failure has to
// remove the file again.
bool TDbNewCreator::CreateApplDatabase(const TDbNewOptions& options)
{
    CreatedDBType = dbtApplDB;
    CreatedDBFile = options.fileName;
    bool created = false;
    // Kept apart from `created`: an import that throws leaves `created` true but `complete` false,
    // and the half-filled file is then removed.
    bool complete = false;
    // Asked before the access file is written, so that a file which was already there is not
    // deleted after a failure.
    const bool existedBefore = QFileInfo::exists(CreatedDBFile);
    // A failed or interrupted creation takes away what it made, so that nothing half-made is
    // left under the final name.
    const auto removeHalfMade = qScopeGuard([&] {
        if (!complete)
            removeFailedCreation(!existedBefore);
    });
    if (IsAccessFileName(CreatedDBFile))
        WriteAccessFile(CreatedDBFile, QFileInfo(CreatedDBFile).fileName(), options.loginPrompt, options.params);
    {
        // The inner block closes and destroys the database before removeHalfMade can delete its
        // file.
        WaitCursor cursor;
        TApplDatabase database;
        const auto cleanUp = qScopeGuard([&] {
            if (database.GetConnected())
                database.Close();
        });
        database.SetDatabaseName(CreatedDBFile);
        // Without the program's image lists the database is created without document images.
        if (TDModImages* images = DModImages())
            database.SetDocImages(&images->DocImagesSvg());
        created = database.CreateNewDatabase(false);
        // Content is taken from the open application database if that is connected; otherwise the
        // new one stays as created, even when copying was chosen.
        if (created && options.copyData && m_applDB && m_applDB->GetConnected()) {
            database.Open();
            database.ImportDatabase(*m_applDB);
        }
    }
    complete = created;
    if (created)
        ShowCreatedMessage(LoadResString(rsDbNewApplDB), CreatedDBFile, {});
    return created;
}

// Works under the final name like CreateApplDatabase, with the same removal after a failure, and
// adds the transfer of the identity and the encryption.
bool TDbNewCreator::CreateContactDatabase(const TDbNewOptions& options)
{
    CreatedDBType = dbtContactDB;
    CreatedDBFile = options.fileName;
    // A contact database that is not connected counts as none: it is neither template nor source
    // of the import.
    TContactDB* templateDB = m_contactDB && m_contactDB->GetConnected() ? m_contactDB : nullptr;
    bool created = false;
    bool complete = false;
    const bool existedBefore = QFileInfo::exists(CreatedDBFile);
    const auto removeHalfMade = qScopeGuard([&] {
        if (!complete)
            removeFailedCreation(!existedBefore);
    });
    if (IsAccessFileName(CreatedDBFile))
        WriteAccessFile(CreatedDBFile, QFileInfo(CreatedDBFile).fileName(), options.loginPrompt, options.params);
    {
        WaitCursor cursor;
        TContactDB database;
        attachApplDatabases(database);
        const auto cleanUp = qScopeGuard([&] {
            if (database.GetConnected())
                database.Close();
        });
        database.SetDatabaseName(CreatedDBFile);
        created = database.CreateNewDatabase(templateDB, !options.copyData);
        if (created) {
            // The order matters: the identity moves after the import has succeeded, and the
            // database is closed before its file is encrypted.
            if (options.copyData && templateDB) {
                database.Open();
                database.ImportDatabase(*templateDB);
                if (options.transferDBGuid)
                    TransferDBGuid(*templateDB, database);
                database.Close();
            }
            // Encryption works on the finished file; if it fails with EZeError, the contact
            // database is kept unencrypted.
            if (options.encrypt && !options.password.isEmpty() && database.IsSQLiteDatabase()) {
                bool encrypted = false;
                try {
                    encrypted = EncryptSQLite(database, options.password);
                } catch (const EZeError&) {
                    encrypted = false;
                }
                if (database.GetConnected())
                    database.Close();
                // The file already bears its final name, so a plain one is renamed,
                // "Contacts.crmen" to "Contacts.crmsl", or to a free variant if that is taken. The
                // database was closed just before so that the file can be moved.
                if (!encrypted) {
                    QString plain = withExt(CreatedDBFile, QStringLiteral(".crmsl"));
                    MakeFileNameUnique(plain);
                    // CreatedDBFile follows after a successful rename; otherwise it keeps the old
                    // name, under which the file still lies.
                    if (QFile::rename(CreatedDBFile, plain))
                        CreatedDBFile = plain;
                    else
                        MessageDlgText(nullptr, SafeFormat(LoadResString(rsDbNewRenameFailed), {CreatedDBFile, plain}),
                                       TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
                }
            }
        }
    }
    complete = created;
    if (created)
        ShowCreatedMessage(LoadResString(rsDbNewContactDB), CreatedDBFile, {});
    return created;
}

// Called from the guards of the application and contact database after a failure. A false argument
// means that the file was there before and stays; the result is reset either way, so that the
// caller does not take it for a new database.
void TDbNewCreator::removeFailedCreation(bool removeFile)
{
    if (removeFile && !CreatedDBFile.isEmpty() && QFileInfo(CreatedDBFile).isFile())
        QFile::remove(CreatedDBFile);
    CreatedDBType = dbtNone;
    CreatedDBFile.clear();
}

// The captions of two buttons are quoted in the details, so their access key marks are taken out.
// The log line appears when a log file really exists.
void TDbNewCreator::ShowCreatedMessage(const QString& kindText, const QString& fileName, const QString& logFileName)
{
    QString details = SafeFormat(LoadResString(rsDbNewCreatedDetails), {strippedAccelerators(LoadResString(rsDbNewClose)),
                                                                        strippedAccelerators(LoadResString(rsDbNewPrev))});
    if (!logFileName.isEmpty() && QFileInfo::exists(logFileName))
        details += u'\n' + LoadResString(rsDbNewLogFile) + QStringLiteral(": ") +
                   SafeFormat(QStringLiteral("<a href=\"%s\">%s</a>"),
                              {QFileInfo(logFileName).absoluteFilePath(), QFileInfo(logFileName).fileName()});
    TaskDialogRequest request;
    request.title = LoadResString(rsDbNewCaption);
    request.text = SafeFormat(LoadResString(rsDbNewCreated), {kindText, fileName});
    request.footerText = details;
    request.type = TMsgDlgType::mtInformation;
    request.buttons = {TMsgDlgBtn::mbOK};
    ShowTaskDialog(request);
}

}  // namespace zv

// ---------------------------------------------------------------- synchronous archive

namespace zv {

namespace {

// Copies the file, replacing the target; a failure adds the source to `failed`.
void copyReplacing(const QString& source, const QString& target, QStringList& failed)
{
    // QFile::copy refuses to write over an existing file, so the target goes first. If it cannot
    // be removed, the copy fails too and the source is noted.
    if (QFileInfo::exists(target))
        QFile::remove(target);
    if (!QFile::copy(source, target))
        failed << source;
}

// Copies the folder with everything below it; existing files are replaced.
void copyFolder(const QString& source, const QString& target, QStringList& failed)
{
    // Copying goes on after a failure; `failed` is handed down through all levels and collects the
    // files for one message.
    QDir().mkpath(target);
    const QDir dir(source);
    // NoDotAndDotDot keeps the recursion inside the folder: with "." or ".." it would not come to
    // an end. Hidden files are copied as well.
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString to = target + u'/' + entry.fileName();
        if (entry.isDir())
            copyFolder(entry.absoluteFilePath(), to, failed);
        else
            copyReplacing(entry.absoluteFilePath(), to, failed);
    }
}

}  // namespace

// Sets up the local folder of common files that the synchronous copy works with, or just adds
// layouts when one is there. `local` must end with "/", since names are appended directly, and the
// open archive must exist. Raises EZeError when files could not be copied.
void TDbNewCreator::PrepareLocalCommonFiles(const QString& local)
{
    const TConfiguration& config = ConfigurationOrDefaults();
    const QString common = config.CommonFilesPath;
    const QString archiveBase = QFileInfo(m_archive->DBFileName()).completeBaseName();
    const QString newBase = QFileInfo(CreatedDBFile).completeBaseName();
    // An admin.ini marks a local folder that was set up before. Its settings and files are kept,
    // and just the layouts of the new archive are added.
    if (QFileInfo::exists(local + QStringLiteral("admin.ini"))) {
        QDir().mkpath(local + QStringLiteral("Layouts"));
        // Layouts are found by the base name of the archive, so they are renamed on the way:
        // "Post.lay" becomes "Copy.lay" for an archive "Copy.zesl".
        for (const char* ext : {".lay", ".dxb", ".grd"}) {
            const QString source = common + QStringLiteral("Layouts/") + archiveBase + QLatin1String(ext);
            if (QFileInfo::exists(source))
                CopyFileIfNewer(source, local + QStringLiteral("Layouts/") + newBase + QLatin1String(ext), false);
        }
        return;
    }
    QDir().mkpath(local);
    // Files that could not be copied stop the preparation before any setting is written.
    QStringList failed;
    // Takes the files directly in the common folder; of its subfolders those named below are
    // copied, as far as they exist.
    for (const QFileInfo& entry : QDir(common).entryInfoList(QDir::Files | QDir::Hidden))
        copyReplacing(entry.absoluteFilePath(), local + entry.fileName(), failed);
    for (const char* sub : {"DocImages", "Layouts", "SQL", "Template", "Macro"})
        if (QFileInfo(common + QLatin1String(sub)).isDir())
            copyFolder(common + QLatin1String(sub), local + QLatin1String(sub), failed);
    QDir().mkpath(local + QStringLiteral("User"));
    const QString userFolder = config.UserSettingsPath();
    if (!userFolder.isEmpty() && QFileInfo(userFolder).isDir()) {
        // QDir::dirName gives the last folder name even when the path ends with a slash, where
        // QFileInfo::fileName would be empty.
        const QString userCopy = local + QStringLiteral("User/") + QDir(userFolder).dirName();
        copyFolder(userFolder, userCopy, failed);
        // The copied user settings still name the databases and layout used last; they are emptied
        // so that the local copy does not start with those of the original.
        TIniFile settings(userCopy + QStringLiteral("/Settings.ini"));
        for (const char* key : {"LastOpenedDocDB", "LastOpenedApplDB", "LayoutFile"})
            settings.WriteString(QStringLiteral("Database"), QLatin1String(key), QString());
        settings.UpdateFile();
    }
    QDir().mkpath(local + QStringLiteral("Archive"));
    // An empty or missing file is passed over and not counted as a failure; a copy that does not
    // succeed is.
    const auto copyDatabase = [&](const QString& file) {
        if (!file.isEmpty() && QFileInfo::exists(file))
            copyReplacing(file, local + QStringLiteral("Archive/") + QFileInfo(file).fileName(), failed);
    };
    if (m_applDB && m_applDB->GetConnected())
        copyDatabase(m_applDB->DBFileName());
    if (m_contactDB && m_contactDB->GetConnected())
        copyDatabase(m_contactDB->DBFileName());
    // All failures are gathered first, so that a single message names each file.
    if (!failed.isEmpty()) {
        QStringList lines;
        for (const QString& file : std::as_const(failed))
            lines << SafeFormat(LoadResString(rsDbNewNotCopied), {file});
        throw EZeError(lines.join(u'\n'));
    }
    {
        TIniFile admin(local + QStringLiteral("admin.ini"));
        // The documents of the copy are kept locally.
        const QString docPath = local + LoadResString(rsDbNewDocuments) + QLatin1Char('/') + ProjectSubPath();
        admin.WriteString(QStringLiteral("Document"), QStringLiteral("DefaultFilePath"), docPath);
        admin.WriteString(QStringLiteral("ArchDoc"), QStringLiteral("FilePath"), docPath);
        // Away from the network the watched folder would be out of reach, so the local settings
        // switch the watch off; a folder on a local drive stays watched.
        if (config.DirWatch && IsNetworkDrive(DirWatchFolder(config)))
            admin.WriteBool(QStringLiteral("DirWatch"), QStringLiteral("Watch"), false);
        admin.WriteInteger(QStringLiteral("ImportFax"), QStringLiteral("Mode"), 0);
        admin.UpdateFile();
    }
    // The companion databases are expected beside the new archive under their present file names;
    // without such a database the setting is empty.
    const QString folder = folderOf(CreatedDBFile);
    const QString syncAppl = m_applDB ? folder + QFileInfo(m_applDB->DBFileName()).fileName() : QString();
    const QString syncContact = m_contactDB ? folder + QFileInfo(m_contactDB->DBFileName()).fileName() : QString();
    // Updates the running program, if it has a configuration; the registry below keeps the same
    // values for later starts.
    if (TConfiguration* current = Configuration()) {
        current->SyncDocDatabase = CreatedDBFile;
        current->SyncApplDatabase = syncAppl;
        current->SyncContactDatabase = syncContact;
    }
    const QStringList names = {QStringLiteral("SyncCommonFilesPath"), QStringLiteral("SyncDocDatabase"),
                               QStringLiteral("SyncApplDatabase"), QStringLiteral("SyncContactDatabase")};
    const QStringList values = {local, CreatedDBFile, syncAppl, syncContact};
    // Reads first and writes just on a difference, because writing to HKEY_LOCAL_MACHINE can need
    // rights the user lacks. An unchanged setup then gives no error.
    bool same = true;
    {
        TZeRegistry reading(HKEY_LOCAL_MACHINE, false);
        if (!reading.OpenKeyReadOnly(SettingsKey))
            same = false;
        // ValueExists is asked too, since a missing value reads as empty and would otherwise pass
        // for an empty setting.
        for (int i = 0; same && i < names.size(); ++i)
            same = reading.ValueExists(names[i]) &&
                   reading.ReadString(names[i], {}).compare(values[i], Qt::CaseInsensitive) == 0;
    }
    if (!same) {
        // Missing rights end in a message, not in an exception, so the archive is still created.
        try {
            TZeRegistry writing(HKEY_LOCAL_MACHINE, true);
            if (!writing.OpenKey(SettingsKey, true))
                throw EZeError(SettingsKey);
            for (int i = 0; i < names.size(); ++i)
                writing.WriteString(names[i], values[i]);
        } catch (const std::exception&) {
            MessageDlgText(nullptr, SafeFormat(LoadResString(rsDbNewRegistryError), {QStringLiteral("HKEY_LOCAL_MACHINE")}),
                           TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        }
    }
    SetFolderIcon(local, QCoreApplication::applicationDirPath() + QStringLiteral("/ixaFolder.ico"),
                  QStringLiteral("Zevara: ") + LoadResString(rsDbNewCommonFiles) + QStringLiteral(", ") +
                      LoadResString(rsDbNewSynchronArchive),
                  local + QStringLiteral("logocompath.jpg"));
}

// The two switches follow the quoted part as separate arguments and are fixed text that needs no
// quoting.
QString DbNewAuditorExecLine(const QString& program, const QString& archiveFile)
{
    // The arguments quoted and escaped as the Exec key wants them, then the value's own string
    // escape over the whole line.
    return DesktopEntryValue(DesktopExecLine({program, archiveFile}) + QStringLiteral(" /audit /uselocalfilesnomsg"));
}

// Writes a desktop entry that starts the program with the new archive in audit mode. A failure is
// reported but does not touch the archive.
void TDbNewCreator::WriteDesktopLink()
{
    // DesktopFolder and ProgramFile, when set, take the place of the user's desktop and the
    // running program.
    QString folder = DesktopFolder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString link = folder + u'/' +
                         SafeFormat(QStringLiteral("%s (%s).desktop"),
                                    {QFileInfo(CreatedDBFile).completeBaseName(), LoadResString(rsDbNewLocal)});
    // Any answer but Yes keeps the existing link and ends without a further message.
    if (QFileInfo::exists(link) && ConfirmOverwrite(link) != mrYes)
        return;
    const QString program = ProgramFile.isEmpty() ? QCoreApplication::applicationFilePath() : ProgramFile;
    QFile file(link);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // The archive itself is made; only its link is missing.
        MessageDlgText(nullptr, SafeFormat(LoadResString(sFileNotWritable), {link}), TMsgDlgType::mtWarning,
                       {TMsgDlgBtn::mbOK});
        return;
    }
    // The texts are put in by one arg call, so a "%1" inside an archive name is not mistaken for a
    // placeholder.
    const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nComment=%2\nExec=%3\nPath=%4\n")
                             .arg(DesktopEntryValue(QFileInfo(link).completeBaseName()),
                                  DesktopEntryValue(LoadResString(rsDbNewAuditorComment)),
                                  DbNewAuditorExecLine(program, CreatedDBFile),
                                  DesktopEntryValue(QFileInfo(program).absolutePath()));
    file.write(text.toUtf8());
    file.close();
    // Desktops commonly refuse to start an entry that is not executable. The other permissions are
    // kept.
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

// Returns the number of files that could not be copied: 0 is a complete copy, above 0 an archive
// with files missing. -1 tells that no archive is open, and then nothing has been created.
int TDbNewCreator::CreateSynchronArchive(const TDbNewOptions& options, bool auditorArchive, bool desktopLink)
{
    CreatedDBType = dbtZeArchive;
    CreatedDBFile = options.fileName;
    if (!m_archive || !m_archive->GetConnected())
        return -1;
    TImporter& importer = Importer();
    // The user is told before the watch stops; the notice is given just when it is running.
    if (importer.DirWatchActive()) {
        MessageDlgShowAgain(nullptr, QStringLiteral("TFormDbNew.CreateSynchronArchive-DirWatchStop"),
                            LoadResString(rsDbNewDirWatchTitle), LoadResString(rsDbNewDirWatchStop), QString(),
                            TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK}, mrOk, 0, true);
    }
    // The background import could bring new documents into the archive while it is being copied.
    importer.BackgrdImpStop();
    // The import starts again however the method is left, also when the preparation or the copying
    // throws.
    const auto restart = qScopeGuard([&] { importer.BackgrdImpStart(); });
    // The local files come first: if they cannot be prepared, the exception ends the run before
    // the archive is made.
    PrepareLocalCommonFiles(GetSyncCommonFilesPath());
    if (IsAccessFileName(CreatedDBFile))
        WriteAccessFile(CreatedDBFile, options.caption, options.loginPrompt, options.params);
    const int missing = m_archive->CreateSynchronArchive(CreatedDBFile, auditorArchive);
    // Missing files do not prevent the link, but a failed creation does.
    if (missing >= 0 && auditorArchive && desktopLink)
        WriteDesktopLink();
    const QString kindText = LoadResString(rsDbNewSynchronArchive);
    // A negative number shows no message here; the caller learns of it from the return value.
    if (missing == 0) {
        ShowCreatedMessage(kindText, CreatedDBFile, {});
    } else if (missing > 0) {
        // Names the menu path by the captions the main window really shows; without a main window
        // the parts are empty.
        const auto menu = [](TAdminMenuCaption item) {
            QString text = AdminMainWindow() ? AdminMainWindow()->MenuCaption(item) : QString();
            return text.remove(u'&');
        };
        MessageDlgTitled(nullptr, LoadResString(rsDbNewDone),
                         SafeFormat(LoadResString(rsDbNewCreated), {kindText, CreatedDBFile}) + QStringLiteral("\n\n") +
                             SafeFormat(LoadResString(rsDbNewFilesNotCopied), {missing}) + u'\n' +
                             SafeFormat(LoadResString(rsDbNewMenuPath4),
                                        {menu(TAdminMenuCaption::ApplicationMenu), menu(TAdminMenuCaption::BackstageTabDatabase),
                                         menu(TAdminMenuCaption::BackstgDBRepair), menu(TAdminMenuCaption::ActFileDbCheckFiles)}),
                         TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, 5500);
    }
    return missing;
}

}  // namespace zv
