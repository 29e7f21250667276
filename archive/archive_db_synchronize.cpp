// Synchronising an archive with one of its synchronous copies.

#include <functional>
#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "archive/path_confinement.h"
#include "archive/sync_file_choice.h"
#include "database/dataaccess/data_types.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/accounts.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/res_text.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/settings/ze_registry.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

// Brings an archive and one of its synchronous copies into line, matching documents by GUID. The
// first pass walks the main archive's current view, settles differences in documents both sides
// have and appends to the copy what it lacks; the second walks the copy and appends to the main
// archive what is new there. Each record step is followed by a comparison of the two files. The
// steps take no record as a parameter: they rely on both document queries standing on the matching
// pair. Options, log and the cancel flag live in the main archive object.
ZV_RESTEXT(rsSyncMainArchive, "Hauptarchiv");
ZV_RESTEXT(rsSyncDifferentRecords, "Abgleich verweigert, unterschiedliche Datensätze.");
ZV_RESTEXT(rsSyncDataTaken, "Synchronisierung: Daten aus %s übernommen");
ZV_RESTEXT(rsSyncNewDocumentTaken, "Synchronisierung: neues Dokument aus %s übernommen");
ZV_RESTEXT(rsSyncRecordChangeRefused, "%s: Datensatzänderung im Hauptarchiv verweigert");
ZV_RESTEXT(rsSyncFileCopyRefused, "%s: Dokumentkopie ins Hauptarchiv verweigert");
ZV_RESTEXT(rsSyncFileCopied, "Datei \"%0:s\" nach \"%1:s\" kopiert");
ZV_RESTEXT(rsSyncBackupMade, "Sicherungskopie von %s erstellt");
ZV_RESTEXT(rsSyncExtensionsDiffer,
           "Kopieren der Datei \"%0:s\" nach \"%1:s\" wegen unterschiedlicher Dateiendung verweigert.");
ZV_RESTEXT(rsSyncMainDocumentError, "Fehler beim Synchronisieren von Dokument \"%s\" der Hauptdatenbank:");
ZV_RESTEXT(rsSyncCopyDocumentError, "Fehler beim Kopieren von Dokument \"%s\" in die Hauptdatenbank:");
ZV_RESTEXT(rsSyncAutoFileName, "[automatisch]");

namespace {

constexpr int kHelpRecordChangeRefused = 16901;
constexpr int kHelpDocumentError = 5640;
constexpr int kFileTimeTolerance = 5;

// Fields that say nothing about a document's index data, or that each archive keeps itself.
const QStringList& ignoredInComparison()
{
    // Built once on the first call and shared afterwards. Names are compared without regard to
    // case by the callers.
    static const QStringList fields{
        QStringLiteral("docid"),        QStringLiteral("filename"),      QStringLiteral("ftiupdate"),
        QStringLiteral("createdate"),   QStringLiteral("contenttext"),   QStringLiteral("fileowner"),
        QStringLiteral("fileownerfull"), QStringLiteral("filecreate"),   QStringLiteral("fileedit"),
        QStringLiteral("filelastaccess"), QStringLiteral("filesize"),    QStringLiteral("filepagecount"),
        QStringLiteral("filewordcount")};
    return fields;
}

// Shorter than the list for the comparison on purpose of use: a changed file size alone does not
// cause an update, but once another field differs, the file data, dates and content text are
// copied along with it.
const QStringList& skippedInCopy()
{
    static const QStringList fields{QStringLiteral("docid"), QStringLiteral("filename"), QStringLiteral("ftiupdate")};
    return fields;
}

bool sameValue(const TField& a, const TField& b)
{
    // Memo values travel as text (a synchronous copy holds an empty memo as empty text), so
    // they are compared as text.
    if (IsMemoType(a.DataType()) || IsMemoType(b.DataType()))
        return a.AsString() == b.AsString();
    // For fields other than memos, null equals nothing but null: null against an empty text counts
    // as a difference.
    if (a.IsNull() || b.IsNull())
        return a.IsNull() == b.IsNull();
    // Values of the same type that are unequal settle the matter. The text comparison is kept for
    // differing types, so the number 7 and the text "7" count as equal.
    const QVariant va = a.Value();
    const QVariant vb = b.Value();
    if (va == vb)
        return true;
    // The engines may hand one column over as different types (a number as text, say).
    return va.typeId() != vb.typeId() && a.AsString() == b.AsString();
}

// Whether a field of `from` that `to` also has, other than the ignored ones, holds another value.
bool recordsDiffer(TDataSet& from, TDataSet& to)
{
    // Only the fields of `from` are walked, so a field that exists in `to` alone does not count as
    // a difference.
    for (int i = 0; i < from.FieldCount(); ++i) {
        const TField& field = from.Fields(i);
        if (ignoredInComparison().contains(field.FieldName(), Qt::CaseInsensitive))
            continue;
        const TField* other = to.FindField(field.FieldName());
        if (other && !sameValue(field, *other))
            return true;
    }
    return false;
}

// Gives each field of `to` the value of the same-named field of `from`, but the docid, the file
// name and the full-text mark; memo values as text.
void copyData(TDataSet& from, TDataSet& to)
{
    // The target record must already be in edit or insert state, and the caller posts it. For a
    // new record the caller also has to set the file name, because it is skipped here.
    for (int i = 0; i < to.FieldCount(); ++i) {
        TField& field = to.Fields(i);
        if (skippedInCopy().contains(field.FieldName(), Qt::CaseInsensitive))
            continue;
        const TField* source = from.FindField(field.FieldName());
        if (!source)
            continue;
        if (IsMemoType(field.DataType()) || IsMemoType(source->DataType()))
            field.SetAsString(source->AsString());
        else
            field.SetValue(source->Value());
    }
}

QString errorText(const std::exception& e)
{
    // The program's own exceptions carry their message as a QString; it is taken directly instead
    // of going through what().
    if (const auto* error = dynamic_cast<const EZeError*>(&e))
        return error->message();
    return QString::fromUtf8(e.what());
}

bool fileExists(const QString& fileName)
{
    // A folder of that name does not count as a file.
    return !fileName.isEmpty() && QFileInfo(fileName).isFile();
}

// One run: both archives, the progress and the file choice, which lives as long as the run.
class SyncRun {
public:
    // Both archives are held by reference and must outlive the run; progress may be null.
    SyncRun(TArchiveDB& mainDB, TArchiveDB& syncDB, ISyncProgress* progress)
        : m_main(mainDB), m_sync(syncDB), m_progress(progress)
    {
    }

    // Returns false when the user left through Cancel in the error dialog.
    bool firstPass();
    bool secondPass();

private:
    // Says which side holds the document: NewInMain leads to a new record in the copy, NewInCopy
    // to one in the main archive.
    enum class Mode { SameDocument, NewInMain, NewInCopy };
    // Next goes on with the following row, Retry treats the same row again, Leave ends the whole
    // run.
    enum class Answer { Next, Retry, Leave };

    void synchronizePair(Mode mode);
    void sameDocument();
    void newInMain();
    void newInCopy();
    void synchronizeFiles();
    // Writing to the copy needs no permission check, unlike the opposite direction.
    void copyToCopy(const QString& mainFile, const QString& copyFile) { copyFile_(mainFile, copyFile, true); }
    void copyToMain(const QString& copyFile, const QString& mainFile)
    {
        // The copy's file may only replace a main document's file that the user may change.
        copyFile_(copyFile, mainFile, m_main.AllowUserToEditCurrDocFile());
    }
    void copyNewerFile(const QString& mainFile, const QString& copyFile);
    void copyFile_(const QString& source, const QString& target, bool allowed);
    void copyNewFile(const QString& source, const QString& target);
    void log(const QString& line) { m_main.SyncLog.append(line); }
    void logWithGuid(const QString& text) { log(m_guid + QStringLiteral(": ") + text); }
    // Treats each row of the pass from the first on, the row's GUID in m_guid; an error with one
    // row is offered with Cancel (false: leave the run), Retry and Ignore.
    bool eachRow(TDataSet& rows, const ResText& errorPattern, bool advanceOnError, const std::function<void()>& treat);
    // A record left in edit or insert by a failed post is given up, so that moving on does not
    // post it again.
    void dropPendingEdits();
    Answer documentFailed(const ResText& pattern, const QString& name, const QString& error);
    void advance()
    {
        if (m_progress)
            m_progress->SetPosition(m_progress->Position() + 1);
    }

    // Besides the data, this object supplies the priorities, the backup option, SyncCancel and
    // SyncLog for the run.
    TArchiveDB& m_main;
    TArchiveDB& m_sync;
    ISyncProgress* m_progress;
    std::unique_ptr<ISyncFileChoice> m_choice;
    // Set by eachRow before a row is treated; the lookups in the other archive and the log lines
    // read it from here.
    QString m_guid;
};

bool SyncRun::firstPass()
{
    return eachRow(m_main.QueryDoc(), rsSyncMainDocumentError, true, [this] {
        // A successful lookup also places the copy's query on the matching record, which the
        // following steps need. If it fails, the count decides: above 0 means the document is
        // there but could not be selected, and it is left alone instead of being added twice.
        if (m_sync.SelectDocByGuid(m_guid))
            synchronizePair(Mode::SameDocument);
        else if (m_sync.GetRecordCountForValue(QStringLiteral("document"), QStringLiteral("docguid"), m_guid, ftGuid) ==
                 0)
            synchronizePair(Mode::NewInMain);
    });
}

bool SyncRun::secondPass()
{
    // The copy must be read in full whatever its last view was, and with all fields, because
    // copyData takes the values from this query. Documents appended in the first pass come up
    // again here, are found in the main archive and need no action.
    m_sync.SelectAllDocumentsAndFields();
    return eachRow(m_sync.QueryDoc(), rsSyncCopyDocumentError, false, [this] {
        // A lookup that failed (its error shown) must not add a second main document.
        if (!m_main.SelectDocByGuid(m_guid) &&
            m_main.GetRecordCountForValue(QStringLiteral("document"), QStringLiteral("docguid"), m_guid, ftGuid) ==
                0 &&
            m_main.GetRecordCountForValue(QStringLiteral("docarch"), QStringLiteral("docguid"), m_guid, ftGuid) == 0)
            synchronizePair(Mode::NewInCopy);
    });
}

// Returns true when SyncCancel stopped the loop as well, so the caller has to look at that flag
// separately.
bool SyncRun::eachRow(TDataSet& rows, const ResText& errorPattern, bool advanceOnError,
                      const std::function<void()>& treat)
{
    rows.First();
    while (!rows.Eof()) {
        QString name;
        try {
            // Read before the work starts, so that an error message can name the document.
            name = rows.FieldByName(QStringLiteral("name")).AsString();
            m_guid = rows.FieldByName(QStringLiteral("docguid")).AsString();
            // An abort is meant to end the operation without a message, so it passes the general
            // handler below and leaves Synchronize.
            treat();
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            // Must happen before the loop goes on: moving a query away from a record in edit state
            // would post the half-finished change.
            dropPendingEdits();
            if (advanceOnError)
                advance();
            const Answer answer = documentFailed(errorPattern, name, errorText(e));
            if (answer == Answer::Leave)
                return false;
            if (answer == Answer::Next) {
                // Only Next moves on. After Retry the loop starts over on the same row, with a
                // fresh lookup, so a record posted before the error can now be found.
                rows.Next();
                if (m_main.SyncCancel)
                    break;
            }
            continue;
        }
        rows.Next();
        advance();
        // Gives the user interface a turn, so that a cancel from there can set the flag tested
        // next.
        QCoreApplication::processEvents();
        if (m_main.SyncCancel)
            break;
    }
    return true;
}

void SyncRun::dropPendingEdits()
{
    // Which of the two queries was being changed depends on the mode and the priority, so both are
    // looked at. Each has its own handler: a failed Cancel on one side neither skips the other nor
    // hides the error being reported.
    for (TDataSet* query : {static_cast<TDataSet*>(&m_main.QueryDoc()), static_cast<TDataSet*>(&m_sync.QueryDoc())}) {
        try {
            if (query->State() == dsEdit || query->State() == dsInsert)
                query->Cancel();
        } catch (const std::exception& e) {
            WriteErrorLog(errorText(e));
        }
    }
}

SyncRun::Answer SyncRun::documentFailed(const ResText& pattern, const QString& name, const QString& error)
{
    const QString text = SafeFormat(LoadResString(pattern), {name}) + QStringLiteral("\r\n") + error;
    WriteErrorLog(text);
    logWithGuid(text);
    // Ignore is the default button, and a result other than Cancel or Retry counts as Next.
    const int result =
        MessageDlgText(nullptr, text, TMsgDlgType::mtError,
                       {TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbIgnore, TMsgDlgBtn::mbHelp},
                       kHelpDocumentError, TMsgDlgBtn::mbIgnore);
    if (result == mrCancel)
        return Answer::Leave;
    return result == mrRetry ? Answer::Retry : Answer::Next;
}

void SyncRun::synchronizePair(Mode mode)
{
    switch (mode) {
    case Mode::SameDocument: sameDocument(); break;
    case Mode::NewInMain: newInMain(); break;
    case Mode::NewInCopy: newInCopy(); break;
    }
    // Reached also when the record data were equal or their change was refused, since the files
    // are judged on their own. An error in the record step skips it.
    synchronizeFiles();
}

void SyncRun::sameDocument()
{
    TFDQueryDocument& mainQuery = m_main.QueryDoc();
    TFDQueryDocument& syncQuery = m_sync.QueryDoc();
    // A last check that both queries stand on the same document before one record overwrites the
    // other.
    if (mainQuery.FieldByName(QStringLiteral("docguid")).AsString() !=
        syncQuery.FieldByName(QStringLiteral("docguid")).AsString())
        throw EZeError(LoadResString(rsSyncDifferentRecords));
    if (!recordsDiffer(mainQuery, syncQuery))
        return;
    // The priority alone sets the direction; no check is made which side was changed last. With
    // sdpMainDB the copy takes over the main data, otherwise the main archive takes over the
    // copy's.
    if (m_main.SyncDataPriority == sdpMainDB) {
        syncQuery.Edit();
        copyData(mainQuery, syncQuery);
        syncQuery.Post();
        const QString text = SafeFormat(LoadResString(rsSyncDataTaken), {LoadResString(rsSyncMainArchive)});
        // The entry goes to the archive that was changed, under that archive's own docid, because
        // the two numbers need not agree.
        m_sync.WriteProtocol(m_sync.CurrDocID(), text, jtDataModified, true);
        logWithGuid(text);
        return;
    }
    // Asked just for changes to the main archive. After OK the run goes on with the main record
    // unchanged, Cancel stops it through SyncCancel.
    if (!m_main.AllowUserToEditCurrDocAttr()) {
        const QString text = SafeFormat(LoadResString(rsSyncRecordChangeRefused), {m_guid});
        if (MessageDlgText(nullptr, text, TMsgDlgType::mtWarning,
                           {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbHelp},
                           kHelpRecordChangeRefused) == mrCancel)
            m_main.SyncCancel = true;
        // Plain log, because the text already begins with the GUID.
        log(text);
        return;
    }
    mainQuery.Edit();
    copyData(syncQuery, mainQuery);
    mainQuery.Post();
    const QString text = SafeFormat(LoadResString(rsSyncDataTaken), {LoadResString(rsSynchronArchive)});
    m_main.WriteProtocol(m_main.CurrDocID(), text, jtDataModified, true);
    logWithGuid(text);
}

void SyncRun::newInMain()
{
    TFDQueryDocument& mainQuery = m_main.QueryDoc();
    TFDQueryDocument& syncQuery = m_sync.QueryDoc();
    const QString mainFile = m_main.CurrDocument().FileName();
    const bool withFile = fileExists(mainFile);
    QString target = mainFile;
    // Without a file the copy's record takes over the stored name as it is, and no file is copied.
    if (withFile) {
        const QString docFolder = SyncDocumentFolder(m_sync.DBFileName());
        // Same naming as when the copy was created: the file of main document 12 gets the prefix
        // "12-", from the main archive's docid, not the copy's.
        target = DocumentCopyTarget(docFolder, QString::number(m_main.CurrDocID()) + u'-',
                                    mainQuery.FieldByName(QStringLiteral("project")).AsString(), mainFile);
    }
    syncQuery.Append();
    copyData(mainQuery, syncQuery);
    // Set by hand since copyData leaves the file name out.
    syncQuery.FieldByName(QStringLiteral("filename")).SetAsString(target);
    syncQuery.Post();
    // The path is read back from the posted record, so the file goes where the record says it is.
    if (withFile)
        copyNewFile(mainFile, m_sync.CurrDocument().FileName());
    const QString text = SafeFormat(LoadResString(rsSyncNewDocumentTaken), {LoadResString(rsSyncMainArchive)});
    m_sync.WriteProtocol(m_sync.CurrDocID(), text, jtCreated, true);
    logWithGuid(text);
}

void SyncRun::newInCopy()
{
    TFDQueryDocument& mainQuery = m_main.QueryDoc();
    TFDQueryDocument& syncQuery = m_sync.QueryDoc();
    const QString copyFile = m_sync.CurrDocument().FileName();
    const bool withFile = fileExists(copyFile);
    mainQuery.Append();
    copyData(syncQuery, mainQuery);
    // The posting gives a file of the copy the main archive's default name.
    mainQuery.FieldByName(QStringLiteral("filename"))
        .SetAsString(withFile ? LoadResString(rsSyncAutoFileName) + m_sync.CurrDocument().FileExt() : copyFile);
    // Has to precede the file copy, because the final name is known only afterwards.
    mainQuery.Post();
    if (withFile)
        copyNewFile(copyFile, m_main.CurrDocument().FileName());
    const QString text = SafeFormat(LoadResString(rsSyncNewDocumentTaken), {LoadResString(rsSynchronArchive)});
    m_main.WriteProtocol(m_main.CurrDocID(), text, jtCreated, true);
    logWithGuid(text);
}

// The file of a record just appended: an existing file is never replaced.
void SyncRun::copyNewFile(const QString& source, const QString& target)
{
    // The record has been posted by now and stays when this throws; the error reaches the user
    // through eachRow.
    if (QFileInfo::exists(target))
        throw EZeError(SafeFormat(LoadResString(rsFileAlreadyExists), {target}));
    QDir().mkpath(QFileInfo(target).absolutePath());
    // The log line is written only for a copy that succeeded.
    if (CopyFileShowError(source, target, false, true))
        logWithGuid(SafeFormat(LoadResString(rsSyncFileCopied), {source, target}));
}

void SyncRun::synchronizeFiles()
{
    const QString mainFile = m_main.CurrDocument().FileName();
    const QString copyFile = m_sync.CurrDocument().FileName();
    const bool mainExists = fileExists(mainFile);
    const bool copyExists = fileExists(copyFile);
    if (!mainExists && !copyExists)
        return;
    // With a file on one side only there is nothing to weigh up, so it is copied across whatever
    // the file priority says.
    if (!copyExists) {
        copyToCopy(mainFile, copyFile);
        return;
    }
    if (!mainExists) {
        copyToMain(copyFile, mainFile);
        return;
    }
    // Files whose dates match within the tolerance are left alone, also under a fixed priority, so
    // repeated runs do not copy them again.
    if (FileDatesMatch(mainFile, copyFile, kFileTimeTolerance, RegistryDeveloperMode()))
        return;
    switch (m_main.SyncFilePriority) {
    case sfpNewest: copyNewerFile(mainFile, copyFile); break;
    case sfpMainDB: copyToCopy(mainFile, copyFile); break;
    case sfpSyncDB: copyToMain(copyFile, mainFile); break;
    case sfpUserDlg: {
        // Created at the first conflict that needs the user, so a run without one never builds it.
        if (!m_choice)
            m_choice = CreateSyncFileChoice();
        // 0 cancels the run, 1 takes the main file, 2 the copy's, 3 the newer one. Other values
        // leave both files as they are, and 4 stands in when no dialog is available.
        const quint8 answer = m_choice ? m_choice->Execute(mainFile, copyFile) : 4;
        switch (answer) {
        case 0: m_main.SyncCancel = true; break;
        case 1: copyToCopy(mainFile, copyFile); break;
        case 2: copyToMain(copyFile, mainFile); break;
        case 3: copyNewerFile(mainFile, copyFile); break;
        default: break;
        }
        break;
    }
    }
}

void SyncRun::copyNewerFile(const QString& mainFile, const QString& copyFile)
{
    // The main file must be strictly newer to win; with equal times the copy's file is taken.
    if (QFileInfo(copyFile).lastModified() < QFileInfo(mainFile).lastModified())
        copyToCopy(mainFile, copyFile);
    else
        copyToMain(copyFile, mainFile);
}

void SyncRun::copyFile_(const QString& source, const QString& target, bool allowed)
{
    // A record without a file name has no place for a file.
    if (target.isEmpty())
        return;
    // The record keeps its file name, so content of another type would end up under the wrong
    // extension. A .docx is refused for a .pdf target, while .PDF and .pdf count as equal. The
    // check comes before the permission, so a mismatch is reported as an error even where copying
    // is not allowed.
    if (QFileInfo(source).suffix().compare(QFileInfo(target).suffix(), Qt::CaseInsensitive) != 0)
        throw EZeError(SafeFormat(LoadResString(rsSyncExtensionsDiffer), {source, target}));
    QDir().mkpath(QFileInfo(target).absolutePath());
    if (!allowed) {
        log(SafeFormat(LoadResString(rsSyncFileCopyRefused), {m_guid}));
        return;
    }
    // Comes before the copy, which replaces the target. A backup that was not made gets no log
    // line and does not stop the copying.
    if (m_main.SyncCreateBackup && MakeTildeBackup(target, false))
        logWithGuid(SafeFormat(LoadResString(rsSyncBackupMade), {target}));
    if (ShellCopyFile(source, target, false, true))
        logWithGuid(SafeFormat(LoadResString(rsSyncFileCopied), {source, target}));
}

}  // namespace

void TArchiveDB::Synchronize(TArchiveDB& synchronArchive, ISyncProgress* progress)
{
    // Cleared because the flag may still be set from an earlier run on this object. SyncLog is not
    // emptied here, so new lines follow the old ones.
    SyncCancel = false;
    // The first pass walks the current view, which therefore has to show the active documents and
    // not another table.
    if (DocTableSource() != dtsDocument)
        throw EZeError(LoadResString(rsSynchronArchivedViewOpen));
    if (progress) {
        progress->SetPosition(0);
        // One unit per row of each pass: 40 documents in the view and 50 in the copy give a
        // maximum of 90.
        progress->SetMaximum(DocRecordCount() + synchronArchive.DocCountTotal());
    }
    SyncRun run(*this, synchronArchive, progress);
    // Leaving through the error dialog ends the run here, without the cancel line in the log and
    // without recording the copy as the last one used.
    if (!run.firstPass())
        return;
    // A cancel in the first pass skips the second one and goes straight to the log line below.
    if (!SyncCancel && !run.secondPass())
        return;
    if (SyncCancel) {
        SyncLog.append(QStringLiteral("**** ") + LoadResString(rserrUserCancel) + QStringLiteral(" ****"));
        return;
    }
    // Reached after both passes ran to their end, so the option names the last copy this computer
    // went through completely. Rows skipped with Ignore do not prevent it.
    WriteOption(QStringLiteral("LastSyncDB-") + GetWinComputerName(), synchronArchive.DBFileName());
    // Puts the bar at its end even if the rows counted along the way did not add up to the
    // maximum.
    if (progress)
        progress->SetPosition(progress->Maximum());
}

}  // namespace zv
