/*
 * Runs the maintenance of the archive, application and contact databases: integrity updates, a
 * refresh of file data, a rebuild of the contact recognition table, and compaction. Execute gives
 * each call a fresh Run object, which works through the chosen steps in that order and remembers
 * the archive's search and the database it has closed, so that it can put them back. Progress,
 * labels and stopping go through the view, which may be null. The step counts in Run mirror those
 * in ProgressMaximum, so the two must change together. Execute does not compact the archive
 * itself; a true result leaves that to the caller.
 */
#include "admin/db_repair.h"

#include <functional>
#include <utility>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "archive/contact_db.h"
#include "database/application/appl_database.h"
#include "database/audit_types.h"
#include "database/custom_ze_database.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/db_errors.h"
#include "database/dataaccess/fd_connection.h"
#include "database/query_document.h"
#include "foundation/confirmations.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_paths.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

constexpr int kCompressSteps = 20;
const QString kCompressedOption = QStringLiteral("Compressed");
// "%0:s" picks the first argument by its index, so one table name fills both places.
const QString kVersionCountUpdate =
    QStringLiteral("UPDATE %0:s SET versioncount = (SELECT COUNT(docid) FROM docvers WHERE docvers.docid = %0:s.docid)");
// SQLite's full text tables take commands as inserts into a hidden column named like the table;
// "optimize" merges the index segments.
const QString kFtsOptimize = QStringLiteral("INSERT INTO %0:s(%0:s) VALUES('optimize')");
// The engine's primary result codes of a damaged file.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;

QString caption(const ResText& text)
{
    return StripAccelerators(LoadResString(text));
}

bool connected(const TCustomZeDatabase* database)
{
    return database && database->GetConnected();
}

// A database whose row count fails counts no steps.
int atLeastZero(int count)
{
    return count < 0 ? 0 : count;
}

}  // namespace

// One run of Execute: what it closed and remembered, so that an error or a stop can put things
// back.
class TDbRepair::Run {
public:
    Run(TDbRepair& owner, const TDbRepairOptions& options) : r(owner), o(options) {}

    bool execute();

private:
    void integrityArchive();
    void registeredDatabases();
    bool fileAttributes();
    bool refreshDocuments(TDocTableSource source, const QString& tableName);
    bool refreshVersions();
    bool contactRecognition();
    void restoreDocumentQuery();
    void compressDatabase(TCustomZeDatabase& database);
    void reopenClosed();

    TDbRepair& r;
    // A copy, so the choice stays fixed while the view processes messages during the run.
    const TDbRepairOptions o;
    QString m_rememberedSql;
    TDocTableSource m_rememberedSource = dtsDocument;
    // True from remembering the search until restoreDocumentQuery begins to put it back.
    bool m_sqlRemembered = false;
    // The database closed for its compaction, until it is open again, and its login password.
    TCustomZeDatabase* m_closed = nullptr;
    QString m_closedPassword;
};

TDbRepair::TDbRepair(IDbRepairView* view) : m_view(view) {}

void TDbRepair::SetDatabases(TApplDatabase* applDatabase, TArchiveDB* docArchive, TContactDB* contactDB)
{
    FApplDatabase = applDatabase;
    FDocArchive = docArchive;
    FContactDB = contactDB;
}

// False for a null or closed database too, so callers can pass the pointers unchecked.
bool TDbRepair::fileDatabase(TCustomZeDatabase* database) const
{
    return connected(database) && !database->IsSqlServerBased();
}

TDbRepairEnabled TDbRepair::EnabledStates(const TDbRepairOptions& options) const
{
    TDbRepairEnabled e;
    e.execute = options.compress || options.integrity || options.fileAttributes ||
                (options.contactRecog && connected(FContactDB));
    // Compaction and the other tasks exclude each other: a checked task switches compress off
    // here, and compress switches the other three off below.
    const bool othersChecked = options.integrity || options.fileAttributes || options.contactRecog;
    // The archive has to be closed for its compaction, so one that cannot close now blocks the
    // choice.
    const bool archiveBusy = FDocArchive && !FDocArchive->CanClose();
    if (othersChecked || FCompressExecuted || archiveBusy)
        e.compress = false;
    else
        e.compress = fileDatabase(FDocArchive) || fileDatabase(FApplDatabase);
    e.integrity = !options.compress;
    e.fileAttributes = !options.compress && connected(FDocArchive);
    e.contactRecog = !options.compress && connected(FContactDB);
    return e;
}

// Counts the steps the run will take, with the same conditions as the run. Integrity with an
// archive that has the versioncount column and an open application database gives 10 + 50 + 4 =
// 64: integrityArchive steps 10 and twice 25, registeredDatabases 1 and 3.
int TDbRepair::ProgressMaximum(const TDbRepairOptions& options)
{
    int maximum = 0;
    if (options.compress) {
        for (TCustomZeDatabase* database : std::initializer_list<TCustomZeDatabase*>{FDocArchive, FApplDatabase, FContactDB})
            if (fileDatabase(database))
                maximum += kCompressSteps;
    }
    if (options.integrity && connected(FDocArchive)) {
        maximum += 10;
        if (FDocArchive->FieldExists(QStringLiteral("document"), QStringLiteral("versioncount")))
            maximum += 50;
    }
    if (options.integrity && connected(FApplDatabase))
        maximum += 4;
    if (options.fileAttributes && connected(FDocArchive))
        maximum += atLeastZero(FDocArchive->DocCountTotal()) + atLeastZero(FDocArchive->DocArchCountTotal()) +
                   atLeastZero(FDocArchive->DocVersCountTotal());
    if (options.contactRecog && connected(FContactDB)) {
        TFDQuery q(&FContactDB->Connection());
        q.Open(QStringLiteral("SELECT COUNT(*) FROM contact"));
        // The extra step stands for emptying the recognition table before the contacts are
        // indexed.
        maximum += q.Fields(0).AsInteger() + 1;
    }
    return maximum;
}

// Swaps the configured record limit for the repair's own until EndShow. The two calls must be
// paired: a second BeginShow in between would remember the replacement as the user's value.
void TDbRepair::BeginShow()
{
    TConfiguration* config = Configuration();
    if (!config)
        return;
    FDocMaxRecords = config->DocMaxRecords;
    config->DocMaxRecords = kDbRepairDocMaxRecords;
    m_shown = true;
}

void TDbRepair::EndShow()
{
    // Without a configuration BeginShow remembered nothing, and writing FDocMaxRecords back would
    // then set a value never read.
    if (!m_shown)
        return;
    m_shown = false;
    if (TConfiguration* config = Configuration())
        config->DocMaxRecords = FDocMaxRecords;
}

void TDbRepair::SetProgress(int position, int maximum)
{
    m_position = position;
    m_maximum = maximum;
    if (m_view)
        m_view->SetProgress(m_position, m_maximum);
}

void TDbRepair::StepProgress(int delta)
{
    // Taskbar progress does not exist here: the dialog's bar is all there is.
    SetProgress(m_position + delta, m_maximum);
}

// The loops ask this after each row. Messages are processed before the flag is read, so a Stop
// that arrives during them counts at once.
bool TDbRepair::IsUserCancel()
{
    if (m_view)
        m_view->ProcessMessages();
    return FUserCancel;
}

// Only sets a flag; the run ends when a loop next calls IsUserCancel. Any answer but yes lets it
// go on.
void TDbRepair::Stop()
{
    if (m_view)
        m_view->SetProgressPaused(true);
    const int answer = ConfirmCancel();
    if (answer == mrYes)
        FUserCancel = true;
    if (m_view)
        m_view->SetProgressPaused(false);
}

void TDbRepair::setLabel(const QString& text)
{
    if (!m_view)
        return;
    m_view->SetLabel(text);
    // Lets the view show the new text before a long step keeps the thread busy.
    m_view->ProcessMessages();
}

bool TDbRepair::Execute(const TDbRepairOptions& options)
{
    Run run(*this, options);
    return run.execute();
}

bool TDbRepair::Run::execute()
{
    // A stop from an earlier run must not end this one at its first row.
    r.FUserCancel = false;
    WriteErrorLog(LoadResString(rsDbRepairStarted));
    r.SetProgress(0, r.ProgressMaximum(o));
    if (r.m_view)
        r.m_view->SetRunning(true);
    bool compactArchive = false;
    // Shared by the normal and the error path, so the view leaves its running state either way.
    // The bar returns to 0 and keeps its maximum.
    const auto end = [this] {
        if (r.m_view) {
            r.m_view->SetStopEnabled(false);
            r.m_view->SetRunning(false);
        }
        const QString done = LoadResString(rsDbRepairDone);
        r.setLabel(done.left(1).toUpper() + done.mid(1));
        r.SetProgress(0, r.m_maximum);
    };
    try {
        // Consistency of the archive and of the list of registered databases.
        if (o.integrity && connected(r.FDocArchive))
            integrityArchive();
        if (o.integrity && connected(r.FApplDatabase))
            registeredDatabases();
        // From here on the user may stop; the search shown is put back afterwards.
        if (r.m_view)
            r.m_view->SetStopEnabled(true);
        // Remembered before the refresh below, which changes both the table shown and the SQL.
        if (r.FDocArchive) {
            m_rememberedSql = r.FDocArchive->QueryDoc().SQL();
            m_rememberedSource = r.FDocArchive->DocTableSource();
            m_sqlRemembered = true;
        }
        // A stop skips every later step.
        bool stopped = false;
        if (o.fileAttributes && connected(r.FDocArchive))
            stopped = !fileAttributes();
        if (!stopped && o.contactRecog && connected(r.FContactDB))
            stopped = !contactRecognition();
        restoreDocumentQuery();
        // Compaction never asks IsUserCancel, so a stop offered during it would have no effect.
        if (r.m_view)
            r.m_view->SetStopEnabled(false);
        if (!stopped && o.compress) {
            // The application and contact databases are compacted here, closed for it.
            if (r.fileDatabase(r.FApplDatabase))
                compressDatabase(*r.FApplDatabase);
            if (r.fileDatabase(r.FContactDB))
                compressDatabase(*r.FContactDB);
            // The archive must be closed for it, which only the main window can do.
            if (r.fileDatabase(r.FDocArchive)) {
                r.setLabel(caption(rsDbRepairCompress) + QStringLiteral("...\n") +
                           (r.m_view ? r.m_view->ShortenedFileName(r.FDocArchive->DBFileName())
                                     : r.FDocArchive->DBFileName()));
                // While this is set, EnabledStates offers no further compaction.
                r.FCompressExecuted = true;
                compactArchive = true;
                // The archive's share of the bar is stepped here in one go, since the caller does
                // the work only after Execute has returned.
                r.StepProgress(kCompressSteps);
            }
        }
    } catch (...) {
        try {
            reopenClosed();
            restoreDocumentQuery();
        } catch (...) {
            // The first error is the one the user must see.
        }
        end();
        // The inner handler is finished by now, so this passes on the error that ended the run.
        throw;
    }
    end();
    return compactArchive;
}

void TDbRepair::Run::integrityArchive()
{
    TArchiveDB& archive = *r.FDocArchive;
    const QString title = caption(rsDbRepairIntegrity);
    r.setLabel(title + QStringLiteral("..."));
    archive.UpdateIdentTable();
    r.StepProgress(10);
    // ProgressMaximum leaves out the 50 steps under the same condition, so returning early keeps
    // the bar in line.
    if (!archive.FieldExists(QStringLiteral("document"), QStringLiteral("versioncount")))
        return;
    for (const char* table : {"document", "docarch"}) {
        r.setLabel(title + QStringLiteral(" %1.versioncount...").arg(QLatin1String(table)));
        archive.Connection().ExecSQL(SafeFormat(kVersionCountUpdate, {QLatin1String(table)}));
        r.StepProgress(25);
    }
}

// Removes rows of dblist whose file is gone or now holds another database. A row stays when its
// GUID is that of an open database, when the file carries the same GUID, or when the file's GUID
// cannot be read.
void TDbRepair::Run::registeredDatabases()
{
    TApplDatabase& appl = *r.FApplDatabase;
    r.setLabel(caption(rsDbRepairIntegrity) + QStringLiteral(" dblist..."));
    std::unique_ptr<TFDQuery> q = appl.CreateFDQuery();
    q->Open(QStringLiteral("SELECT * FROM dblist"));
    r.StepProgress(1);
    // Rows of databases that are open now are recognized by GUID, so their files need not be read.
    QList<QUuid> openGuids;
    for (TCustomZeDatabase* database : std::initializer_list<TCustomZeDatabase*>{r.FApplDatabase, r.FDocArchive, r.FContactDB})
        if (connected(database))
            openGuids << database->DBGuid();
    while (!q->Eof()) {
        const QString fileName = q->FieldByName(QStringLiteral("filename")).AsString();
        r.setLabel(QStringLiteral("dblist ") + QFileInfo(fileName).fileName() + QStringLiteral("..."));
        bool keep = true;
        if (fileName.isEmpty() || !QFileInfo::exists(fileName)) {
            keep = false;
        } else {
            const QUuid rowGuid(q->FieldByName(QStringLiteral("dbguid")).AsString());
            // Text that is no GUID gives a null rowGuid. It always leads to the file check, where
            // a readable GUID differs from null and the row goes.
            if (rowGuid.isNull() || !openGuids.contains(rowGuid)) {
                try {
                    const QUuid fileGuid = TCustomZeDatabase::GetDBGuid(fileName);
                    // A file whose GUID cannot be read keeps its row.
                    if (!fileGuid.isNull() && fileGuid != rowGuid)
                        keep = false;
                } catch (...) {
                }
            }
        }
        // The loop relies on Delete leaving the cursor on the following row; a Next after it would
        // pass over one row unchecked.
        if (keep)
            q->Next();
        else
            q->Delete();
    }
    r.StepProgress(3);
}

// Returns false as soon as one part does. The && chain then skips the remaining tables, and
// execute skips the steps after this one.
bool TDbRepair::Run::fileAttributes()
{
    r.setLabel(caption(rsDbRepairUpdateFileAttributes) + QStringLiteral("..."));
    // The shown table comes back with the former search.
    return refreshDocuments(dtsDocument, QStringLiteral("document")) &&
           refreshDocuments(dtsDocArchive, QStringLiteral("docarch")) && refreshVersions();
}

// Walks one document table and refreshes each row from its file. False means that the query failed
// or the user stopped; rows done by then keep their new values.
bool TDbRepair::Run::refreshDocuments(TDocTableSource source, const QString& tableName)
{
    TArchiveDB& archive = *r.FDocArchive;
    // The document view writes back to the table the archive shows.
    if (archive.DocTableSource() != source)
        archive.ChangeDocTableSource(source, false);
    TFDQueryDocument& query = archive.QueryDoc();
    // A query that fails was shown and the former search reopened: the run stops there.
    if (!archive.ExecuteQueryDoc(QStringLiteral("SELECT %1 FROM %2").arg(query.FieldNamesForSelect(), tableName),
                                 semOpen))
        return false;
    for (query.First(); !query.Eof(); query.Next()) {
        TArchiveDocument& doc = archive.CurrDocument();
        // The attributes are updated here only for documents that ProcessFileIfModified reports as
        // not handled.
        if (!doc.ProcessFileIfModified({}, adlFileMod, {})) {
            doc.UpdateAttributesFromFile(QStringLiteral("DBRepair"), false, {}, false);
            doc.UpdateAttributesFromDetail();
        }
        r.StepProgress(1);
        if (r.IsUserCancel())
            return false;
    }
    return true;
}

// Compares each version's stored MD5 hash with that of its file and posts only the rows that
// differ. A row that raises an error is left as it was and the loop goes on.
bool TDbRepair::Run::refreshVersions()
{
    TArchiveDB& archive = *r.FDocArchive;
    archive.SelectDocVersionsAll();
    TFDQuery& versions = archive.QueryDocVers();
    for (versions.First(); !versions.Eof(); versions.Next()) {
        try {
            const QString stored = versions.FieldByName(QStringLiteral("filehashmd5")).AsString();
            const QString current = FileMD5Hex(versions.FieldByName(QStringLiteral("filename")).AsString());
            if (stored != current) {
                // Posting the row unchanged makes the archive store the file's hash and protocol it.
                versions.Edit();
                versions.Post();
            }
        } catch (...) {
            // An error from reading or hashing comes before Edit and leaves nothing to undo. One
            // from Post can leave the row in edit state, which must end before the cursor moves
            // on.
            if (versions.State() != dsBrowse)
                versions.Cancel();
        }
        // Outside the try, so a row that failed is counted as well.
        r.StepProgress(1);
        if (r.IsUserCancel())
            return false;
    }
    return true;
}

bool TDbRepair::Run::contactRecognition()
{
    TContactDB& contacts = *r.FContactDB;
    // Emptied first, because the loop builds the table anew from the contacts; entries of deleted
    // contacts vanish this way.
    contacts.Connection().ExecSQL(QStringLiteral("DELETE FROM recognition"));
    r.StepProgress(1);
    r.setLabel(caption(rsDbRepairUpdateContactRecog) + QStringLiteral("..."));
    contacts.SearchContacts({});
    TDataSet& query = contacts.QueryContact();
    QStringList refused;
    bool finished = true;
    for (query.First(); !query.Eof(); query.Next()) {
        // Phrases that are not accepted gather in the list, so they make one message at the end
        // instead of one for each contact.
        contacts.AddRecognitionIndex(QUuid(query.FieldByName(QStringLiteral("contactguid")).AsString()), &refused);
        r.StepProgress(1);
        if (r.IsUserCancel()) {
            finished = false;
            // Leaves the loop, not the method, so that phrases refused before a stop are still
            // reported.
            break;
        }
    }
    if (!refused.isEmpty())
        MessageDlgText(nullptr,
                       QString::number(refused.size()) + LoadResString(rsDbRepairPhrasesNotIndexed1) +
                           LoadResString(rsDbRepairPhrasesNotIndexed2) + u'\n' + refused.join(u'\n'),
                       TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
    return finished;
}

// Puts back the table and search the archive showed before the run. Does nothing if no search was
// remembered or the archive is no longer open.
void TDbRepair::Run::restoreDocumentQuery()
{
    if (!m_sqlRemembered || !r.FDocArchive || !r.FDocArchive->GetConnected())
        return;
    // Cleared before the work, so if this raises, the error handler in execute does not try the
    // same restore again.
    m_sqlRemembered = false;
    // The table is switched before the SQL is compared, so the comparison sees the query as it
    // stands after the switch.
    if (r.FDocArchive->DocTableSource() != m_rememberedSource)
        r.FDocArchive->ChangeDocTableSource(m_rememberedSource, false);
    if (r.FDocArchive->QueryDoc().SQL() != m_rememberedSql)
        r.FDocArchive->ExecuteQueryDoc(m_rememberedSql, semOpen);
}

// Closes one database, compacts its file according to the driver and opens it again. A driver
// other than the two below has no compaction and is just closed and reopened.
void TDbRepair::Run::compressDatabase(TCustomZeDatabase& database)
{
    // Name, password and driver are taken while the database is still open, as they are needed
    // after Close.
    const QString fileName = database.DBFileName();
    const QString password = database.IsEncrypted() ? database.LoginPassword() : QString();
    const TDBDriver driver = database.DBDriver();
    database.Close();
    // From here on reopenClosed knows the database, so execute can open it again if something
    // below raises past this method.
    m_closed = &database;
    m_closedPassword = password;
    r.setLabel(caption(rsDbRepairCompress) + QStringLiteral("...\n") +
               (r.m_view ? r.m_view->ShortenedFileName(fileName) : fileName));
    try {
        if (driver == dbdAccess)
            r.ExecuteCompressAccess(fileName);
        else if (driver == dbdSQLite)
            r.ExecuteCompressSQLite(fileName, password, false);
        r.StepProgress(kCompressSteps);
    } catch (const std::exception& e) {
        // Shown instead of passed on, so a failure in one database does not keep the next from its
        // turn.
        MessageDlgText(nullptr, ErrorMessageOf(e) + u'\n' + fileName, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
    }
    // Outside the try: failing to reopen is an error of the whole run and ends it.
    reopenClosed();
}

void TDbRepair::Run::reopenClosed()
{
    TCustomZeDatabase* database = m_closed;
    if (!database)
        return;
    // Forgotten before opening, so that a failed attempt is not repeated by the handler in
    // execute. The exchange below likewise empties the kept password as it hands it over.
    m_closed = nullptr;
    // Opened with the password it had, so that nobody is asked for it again.
    if (!database->GetConnected())
        database->OpenWithPassword(std::exchange(m_closedPassword, QString()));
    database->WriteOptionDT(kCompressedOption, QDateTime::currentDateTime());
}

// Always raises; compressDatabase shows the message and reopens the database unchanged.
void TDbRepair::ExecuteCompressAccess(const QString&)
{
    throw EZeError(LoadResString(rsDbRepairAccessNotAvailable));
}

// Compacts a file that the caller has closed: backup, optional full text optimization, integrity
// check, then VACUUM. A missing file or failed backup raises an error, while damage found by the
// check is shown in a dialog and the method returns normally.
void TDbRepair::ExecuteCompressSQLite(const QString& dbFile, const QString& password, bool isArchive)
{
    if (!QFileInfo::exists(dbFile))
        throw EZeError(SafeFormat(LoadResString(rsDbNotFound), {dbFile}));
    // The backup copy beside the file, replacing an older one. A failure is raised as one message,
    // without the copy's own.
    if (!MakeTildeBackup(dbFile, false, false))
        throw EZeError(SafeFormat(LoadResString(rsDbRepairBackupFailed), {TildeBackupName(dbFile)}));
    // Used for both connections below. An empty password means an unencrypted file, and then no
    // encryption parameters are set.
    const auto connect = [&](TFDConnection& connection) {
        TFDConnectionParams& params = connection.Params();
        params.Clear();
        params.SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        params.SetValue(QStringLiteral("Database"), dbFile);
        params.SetValue(QStringLiteral("OpenMode"), QStringLiteral("ReadWrite"));
        if (!password.isEmpty()) {
            params.SetValue(QStringLiteral("Encrypt"), QStringLiteral("aes-256"));
            params.SetValue(QStringLiteral("Password"), password);
        }
        connection.SetLoginPrompt(false);
        connection.Open();
    };
    // Done ahead of VACUUM, which can then also give back the pages that merging the index frees.
    if (isArchive) {
        TFDConnection fts;
        connect(fts);
        for (const char* table : {"documentfts", "docarchfts"})
            fts.ExecSQL(SafeFormat(kFtsOptimize, {QLatin1String(table)}));
        fts.Close();
    }
    FFDValidateMsg.clear();
    TFDConnection connection;
    connect(connection);
    bool sound = false;
    {
        // The enclosing block destroys this query before VACUUM, which SQLite refuses while
        // another statement on the connection is active.
        TFDQuery check(&connection);
        try {
            for (check.Open(QStringLiteral("PRAGMA integrity_check")); !check.Eof(); check.Next())
                FFDValidateMsg << check.Fields(0).AsString();
            // A sound file yields exactly one row, "ok". Rows describing damage, or no row at all,
            // make the comparison fail.
            sound = FFDValidateMsg == QStringList{QStringLiteral("ok")};
        } catch (const EDatabaseError& e) {
            // Damage the check cannot step over ends it with the engine's corrupt or
            // not-a-database error: that is its finding. Any other error passes on.
            const int code = e.nativeError() & 0xff;
            if (code != kSqliteCorrupt && code != kSqliteNotADatabase)
                throw;
            FFDValidateMsg << e.message();
        }
    }
    // Damaged files are not rebuilt. The connection is closed before the dialog, so the file is
    // not held open while the user reads it.
    if (!sound) {
        connection.Close();
        MessageDlgFull(nullptr, LoadResString(rsDbRepairDatabaseError),
                       SafeFormat(LoadResString(rsDbRepairSQLiteDamaged), {dbFile}), FFDValidateMsg.join(u'\n'),
                       ConfigurationOrDefaults().ErrorMessageEx, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK},
                       TMsgDlgBtn::mbOK, 0,
                       LoadResString(rsDbRepairErrors));
        return;
    }
    connection.ExecSQL(QStringLiteral("ANALYZE"));
    // Rebuilds the whole file through a temporary copy, so it needs free disk space of up to about
    // twice the file's size and must run outside a transaction.
    connection.ExecSQL(QStringLiteral("VACUUM"));
    connection.Close();
}

}  // namespace zv
