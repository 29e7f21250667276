/*
 * Replaces a folder prefix in the file names stored with an archive's documents and their
 * versions, and copies or moves the files along with the names. Execute checks rights and input
 * and hands over to Run, which resets the counters and starts the walk over the documents, with a
 * nested walk over the versions of the current one. For a name that changes, the record goes into
 * edit, the file is transferred, and only then is the record posted, so that a failure on either
 * side can be taken back. Both walks share the counters and the yes-to-all answer.
 */
#include "admin/change_doc_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include "admin/install_points.h"
#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "database/dataaccess/dataset.h"
#include "foundation/confirmations.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/admin_mode.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ini_file.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

const QString kOptions = QStringLiteral("Options");

// A stored name lies below the old path when it begins with it, compared as this system
// compares paths: case counts.
bool beginsWith(const QString& name, const QString& prefix)
{
    return name.startsWith(prefix, Qt::CaseSensitive);
}

// A record whose post failed does not stay in edit with its new name: a later move of the
// query would post it without its file.
void cancelPendingEdit(TDataSet& dataSet)
{
    // A data set that is no longer in edit is left alone, so the scope guards can call this after
    // a successful Post or an earlier Cancel too.
    if (dataSet.State() == dsEdit)
        dataSet.Cancel();
}

}  // namespace

// The archive is held by reference and has to outlive this object. The view may be null; its uses
// are guarded for that.
TChangeDocPath::TChangeDocPath(TArchiveDB& archive, IChangeDocPathView* view) : m_archive(archive), m_view(view)
{
    FCaption = LoadResString(rsChangeDocPathCaption);
}

void TChangeDocPath::LoadSettings(const QString& fileName)
{
    if (fileName.isEmpty())
        return;
    const TMemIniFile ini(fileName);
    FOldPath = ini.ReadString(kOptions, QStringLiteral("OldPath"), {});
    FNewPath = ini.ReadString(kOptions, QStringLiteral("NewPath"), {});
    FFileOperation = ini.ReadInteger(kOptions, QStringLiteral("FileOperation"), dfoMove);
    // A number outside the three operations falls back to moving: a stored 7 or -1 becomes 2.
    if (FFileOperation < dfoNoCopy || FFileOperation > dfoMove)
        FFileOperation = dfoMove;
}

void TChangeDocPath::SaveSettings(const QString& fileName) const
{
    if (fileName.isEmpty())
        return;
    TMemIniFile ini(fileName);
    ini.WriteString(kOptions, QStringLiteral("OldPath"), FOldPath);
    ini.WriteString(kOptions, QStringLiteral("NewPath"), FNewPath);
    ini.WriteInteger(kOptions, QStringLiteral("FileOperation"), FFileOperation);
    ini.UpdateFile();
}

bool TChangeDocPath::ExecuteEnabled(const QString& oldPath, const QString& newPath)
{
    // This compares text only: /a and /a/ count as different here, while CheckInput looks at the
    // folders behind the texts.
    return !oldPath.isEmpty() && !newPath.isEmpty() && oldPath != newPath;
}

QString TChangeDocPath::OldFieldName()
{
    return StripAccelerators(LoadResString(rsChangeDocPathOld));
}

QString TChangeDocPath::NewFieldName()
{
    return StripAccelerators(LoadResString(rsChangeDocPathNew));
}

bool TChangeDocPath::CheckAdminRights()
{
    if (AdminPasswordRequired() && AskAdminLogin())
        AdminExecuteAdminLogin();
    // Asked again rather than assumed, because after a login that was declined or failed the
    // password is still required.
    return !AdminPasswordRequired();
}

// An empty path raises, because a stored name begins with an empty prefix and the run would put
// the new path in front of it. Findings that a run can live with are gathered into one question,
// with No as its default button.
bool TChangeDocPath::CheckInput()
{
    QStringList warnings;
    // The prefix is swapped as plain text, so the slashes matter: with /a/docs/ and /b/new the
    // name /a/docs/x.pdf would turn into /b/newx.pdf.
    if (FOldPath.endsWith(u'/') != FNewPath.endsWith(u'/'))
        warnings << LoadResString(rsChangeDocPathTrailing);
    if (FOldPath.isEmpty())
        throw EZeError(SafeFormat(LoadResString(rsChangeDocPathEmpty), {OldFieldName()}));
    if (FNewPath.isEmpty())
        throw EZeError(SafeFormat(LoadResString(rsChangeDocPathEmpty), {NewFieldName()}));
    if (!IsValidFullPath(FOldPath))
        warnings << SafeFormat(LoadResString(rsChangeDocPathInvalid), {OldFieldName()});
    if (!IsValidFullPath(FNewPath))
        warnings << SafeFormat(LoadResString(rsChangeDocPathInvalid), {NewFieldName()});
    if (!warnings.isEmpty()) {
        QString text = LoadResString(rsChangeDocPathWarnings) + QStringLiteral(":\n");
        for (const QString& line : warnings)
            text += QStringLiteral("- ") + line + u'\n';
        text += u'\n' + LoadResString(rsChangeDocPathContinue);
        if (MessageDlgText(nullptr, text, TMsgDlgType::mtWarning,
                           {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp}, kChangeDocPathHelpContext,
                           TMsgDlgBtn::mbNo) != mrYes)
            return false;
    }
    // With both paths on one folder a file would be transferred onto itself, so agreeing switches
    // the transfer off, and the view is told so that its list shows the same operation.
    if ((FFileOperation == dfoCopy || FFileOperation == dfoMove) && SamePath(FOldPath, FNewPath)) {
        if (MessageDlgText(nullptr, SafeFormat(LoadResString(rsChangeDocPathSamePath), {OldFieldName(), NewFieldName()}),
                           TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbHelp},
                           kChangeDocPathHelpContext, TMsgDlgBtn::mbOK) != mrOk)
            return false;
        FFileOperation = dfoNoCopy;
        if (m_view)
            m_view->FileOperationChanged(FFileOperation);
    }
    return true;
}

// Run makes neither of these checks itself, so a caller that goes there directly has to have made
// them.
void TChangeDocPath::Execute()
{
    if (!CheckAdminRights())
        return;
    if (!CheckInput())
        return;
    Run();
}

void TChangeDocPath::Run()
{
    if (m_view)
        m_view->UpdateControls(false);
    FRecExecuted = 0;
    FRecChanged = 0;
    FVersChanged = 0;
    FCopyOk = 0;
    FCopyError = 0;
    FOkForAll = false;
    m_progressPos = 0;
    // Taken once before the walk, this is the upper end of both the progress bar and the count
    // text.
    m_progressMax = m_archive.DocRecordCount();
    if (m_view)
        m_view->SetProgress(0, m_progressMax);
    // The guard fires on an error too, so the window does not stay locked. The summary has been
    // closed by then, because ChangeDocPaths shows it before it returns.
    const auto after = qScopeGuard([this] {
        if (m_view) {
            m_view->UpdateControls(true);
            m_view->SetProgress(0, m_progressMax);
        }
    });
    ChangeDocPaths();
}

int TChangeDocPath::ask(const QString& title, const QString& prefix, const QString& storedName, const QString& newName)
{
    // The prefix is empty for a document and holds the word for a version otherwise, so both kinds
    // share one question text.
    const QString question = SafeFormat(LoadResString(rsChangeDocPathQuestion), {storedName, newName});
    return MessageDlgTitled(nullptr, title, prefix + question, TMsgDlgType::mtConfirmation,
                            {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbAll,
                             TMsgDlgBtn::mbHelp},
                            kChangeDocPathQuestionHelpContext, TMsgDlgBtn::mbYes);
}

void TChangeDocPath::ChangeDocPaths()
{
    m_archive.DBWriteProtocol(SafeFormat(LoadResString(rsChangeDocPathProtocol),
                                         {FCaption, LoadResString(rsChangeDocPathFrom), FOldPath,
                                          LoadResString(rsChangeDocPathTo), FNewPath}),
                              jtInfo);

    // Posting an existing document must not compute a new default file name and move its file
    // again while the run rewrites the names itself.
    TConfiguration* config = Configuration();
    const bool savedGeneral = config ? config->generalDefaultForExistingFile : false;
    const bool savedArchive = config ? config->archiveDefaultForExistingFile : false;
    if (config) {
        config->generalDefaultForExistingFile = false;
        config->archiveDefaultForExistingFile = false;
    }
    // Asked once for the whole archive: when it holds no versions, the version query for each
    // document is spared.
    const bool hasVersions = m_archive.DocVersCountTotal() > 0;
    if (m_view)
        m_view->SetRunning(true);
    m_archive.DisablePreview();

    bool ended = false;
    // The guard below runs these steps at the end of the walk, after a cancelled question and on
    // an error. They put back what was switched above before the summary opens, so the settings
    // are already restored while that dialog is showing.
    const auto endSteps = [&] {
        if (ended)
            return;
        ended = true;
        if (m_view)
            m_view->SetRunning(false);
        if (config) {
            config->generalDefaultForExistingFile = savedGeneral;
            config->archiveDefaultForExistingFile = savedArchive;
        }
        m_archive.EnablePreview();
        // The four texts are joined before formatting because their numbered places share one
        // argument list: 10 documents walked, with 3 documents and 2 versions renamed, fill the
        // first two places with 10 and 5.
        const QString summary = SafeFormat(LoadResString(rsChangeDocPathSummary1) + u'\n' +
                                               LoadResString(rsChangeDocPathSummary2) + u'\n' +
                                               LoadResString(rsChangeDocPathSummary3) + u'\n' +
                                               LoadResString(rsChangeDocPathSummary4),
                                           {FRecExecuted, FRecChanged + FVersChanged, FCopyOk, FCopyError});
        MessageDlgText(nullptr, summary + u'\n' + ConfigurationOrDefaults().ErrorMessageEx,
                       TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    };
    const auto endOnError = qScopeGuard(endSteps);

    TDataSet& queryDoc = m_archive.QueryDoc();
    queryDoc.First();
    while (!queryDoc.Eof()) {
        ++FRecExecuted;
        // Read before the record changes, since the old name is needed for the transfer, for
        // undoing it and for the protocol entry.
        const QString stored = m_archive.CurrDocument().FileName();
        if (beginsWith(stored, FOldPath)) {
            // Whatever follows the prefix is kept: with /a/docs replaced by /b, the name
            // /a/docs/2020/x.pdf gives /b/2020/x.pdf.
            const QString newName = FNewPath + stored.mid(FOldPath.size());
            // When no files are transferred, a document is renamed only if a file already exists
            // under the new name; otherwise the record would point to nothing.
            if (FFileOperation == dfoNoCopy && !QFileInfo::exists(newName)) {
                queryDoc.Next();
                continue;
            }
            if (!SamePath(newName, stored)) {
                int answer = mrYes;
                if (!FOkForAll) {
                    if (m_view)
                        m_view->SetProgressPaused(true);
                    answer = ask(LoadResString(rsChangeDocPathDocTitle), QString(), stored, newName);
                    if (m_view)
                        m_view->SetProgressPaused(false);
                }
                // Leaving here still runs the end steps, and documents posted so far keep their
                // new names.
                if (answer == mrCancel)
                    return;
                // The answer covers the versions as well, because changeVersions looks at the same
                // flag.
                if (answer == mrAll)
                    FOkForAll = true;
                if (answer == mrYes || answer == mrAll) {
                    const auto cancelOnError = qScopeGuard([&queryDoc] { cancelPendingEdit(queryDoc); });
                    // The record is changed before the file: if editing or setting the field
                    // raises, nothing has been copied or moved yet.
                    queryDoc.Edit();
                    queryDoc.FieldByName(QStringLiteral("filename")).SetAsString(newName);
                    const TTransfer done = transfer(stored, newName);
                    if (done != TTransfer::Failed) {
                        // The rename is recorded once the record holds the new name.
                        postChange(queryDoc, done, stored, newName);
                        ++FRecChanged;
                        m_archive.CurrDocument().WriteProtocol(stored, jtRenamedFrom, true, newName);
                    } else {
                        queryDoc.Cancel();
                    }
                }
            }
        }
        // A No to the document does not settle its versions, which have file names and questions
        // of their own.
        if (hasVersions && !changeVersions())
            return;
        queryDoc.Next();
        if (m_view)
            m_view->SetRecNoText(SafeFormat(LoadResString(rsProgressCount), {FRecExecuted, m_progressMax}));
        ++m_progressPos;
        if (m_view) {
            m_view->SetProgress(m_progressPos, m_progressMax);
            m_view->ProcessMessages();
        }
    }
}

bool TChangeDocPath::changeVersions()
{
    m_archive.SelectDocVersions(m_archive.CurrDocID(), nullptr);
    TDataSet& versions = m_archive.QueryDocVers();
    // A version query that is not open means nothing to do, not a cancelled run, so the walk over
    // the documents goes on.
    if (!versions.Active())
        return true;
    for (versions.First(); !versions.Eof(); versions.Next()) {
        const QString stored = versions.FieldByName(QStringLiteral("filename")).AsString();
        if (!beginsWith(stored, FOldPath))
            continue;
        const QString newName = FNewPath + stored.mid(FOldPath.size());
        if (SamePath(newName, stored))
            continue;
        int answer = mrYes;
        if (!FOkForAll)
            answer = ask(LoadResString(rsChangeDocPathVersTitle), LoadResString(rsChangeDocPathVersWord) + u' ', stored,
                         newName);
        if (answer == mrCancel)
            return false;
        if (answer == mrAll)
            FOkForAll = true;
        if (answer != mrYes && answer != mrAll)
            continue;
        // The guard lives for one turn of the loop, so it fires before Next leaves the record.
        const auto cancelOnError = qScopeGuard([&versions] { cancelPendingEdit(versions); });
        versions.Edit();
        versions.FieldByName(QStringLiteral("filename")).SetAsString(newName);
        const TTransfer done = transfer(stored, newName);
        if (done != TTransfer::Failed) {
            postChange(versions, done, stored, newName);
            ++FVersChanged;
        } else {
            versions.Cancel();
        }
    }
    return true;
}

bool TChangeDocPath::TransferDocFile(const QString& storedName, const QString& newName)
{
    // The caller learns only whether the record may be posted; a file that needed no transfer
    // counts as success.
    return transfer(storedName, newName) != TTransfer::Failed;
}

TChangeDocPath::TTransfer TChangeDocPath::transfer(const QString& storedName, const QString& newName)
{
    // Having nothing to transfer is no failure: the new name is still posted, and neither file
    // counter changes.
    if (FFileOperation == dfoNoCopy || SamePath(storedName, newName))
        return TTransfer::Untouched;
    bool ok = false;
    // A file already under the new name is another one: it is never replaced.
    if (!QFileInfo::exists(storedName) || QFileInfo::exists(newName)) {
        WriteErrorLogFmt(LoadResString(rsChangeDocPathCopyFailed), {storedName, newName});
    } else {
        try {
            // Names keep their subfolders below the new path, so the target folder may not exist
            // yet. The result is not looked at here; the copy or move decides.
            QDir().mkpath(QFileInfo(newName).absolutePath());
            if (FFileOperation == dfoCopy)
                ok = ShellCopyFile(storedName, newName, false, true) && QFileInfo::exists(newName);
            else
                ok = ShellMoveFile(storedName, newName, false, true, false);
        } catch (const EZeError&) {
            // The error becomes a counted failure, so one file that cannot be transferred does not
            // end the run.
            ok = false;
        }
    }
    if (!ok) {
        ++FCopyError;
        return TTransfer::Failed;
    }
    // Counted before the record is posted. If the post fails, undoTransfer shifts the count: 5
    // done and 0 failed become 4 and 1.
    ++FCopyOk;
    return FFileOperation == dfoCopy ? TTransfer::Copied : TTransfer::Moved;
}

void TChangeDocPath::postChange(TDataSet& dataSet, TTransfer done, const QString& storedName, const QString& newName)
{
    try {
        dataSet.Post();
    } catch (...) {
        // The record keeps the old name: its file goes back there.
        cancelPendingEdit(dataSet);
        undoTransfer(done, storedName, newName);
        throw;
    }
    // The folder goes only after the post, because until then an undo may have to move the file
    // back into it.
    if (done == TTransfer::Moved && ConfigurationOrDefaults().DeleteOrphanedFolder)
        RemoveFolderIfEmpty(WithTrailingSlash(QFileInfo(storedName).absolutePath()));
}

void TChangeDocPath::undoTransfer(TTransfer done, const QString& storedName, const QString& newName)
{
    // The other two results changed neither a file nor the success count, so there is nothing to
    // take back.
    if (done != TTransfer::Copied && done != TTransfer::Moved)
        return;
    --FCopyOk;
    ++FCopyError;
    if (done == TTransfer::Copied) {
        // After a copy the source is still in place, so removing the new file is enough. transfer
        // found the name free beforehand, so this is the file it created.
        QFile::remove(newName);
        return;
    }
    bool back = false;
    // An error here must not replace the one from the post, which postChange raises again
    // afterwards.
    try {
        back = ShellMoveFile(newName, storedName, false, false, false);
    } catch (const std::exception&) {
        back = false;
    }
    // Where the file stayed is written down, so that it can be found.
    if (!back)
        WriteErrorLogFmt(LoadResString(rsChangeDocPathCopyFailed), {newName, storedName});
}

}  // namespace zv
