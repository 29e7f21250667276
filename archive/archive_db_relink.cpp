// Renaming the current document's file together with every row and version file that names it,
// pointing the document at another existing file, and replacing its file by a copy of another.

#include <QFileInfo>
#include <QVariant>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "database/audit_types.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/confirmations.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/registry.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"

namespace zv {

ZV_RESTEXT(rsRenameDocFileTitle, "Dokumentdatei umbenennen oder verschieben.");
ZV_RESTEXT(rsRenameDocFileLinkedRows,
           "%0:d Datensätze (z.B. Klone) sind mit der Datei \"%1:s\" verknüpft und werden angepasst.");
ZV_RESTEXT(rsRenameDocFileFailed, "\"%s\" konnte nicht umbenannt/verschoben werden.");
ZV_RESTEXT(rsRenameDocFileThenClick, "Klicken Sie anschließend auf %s.");
ZV_RESTEXT(rsLinkDocFileChange, "%s ändern");
ZV_RESTEXT(rsLinkDocFileLink, "Verknüpfung");
ZV_RESTEXT(rsLinkDocFileQuestion,
           "Das Dokument ist derzeit mit \"%0:s\" verknüpft.\rMöchten Sie es jetzt mit der Datei \"%1:s\" verknüpfen?");
ZV_RESTEXT(rsLinkDocFileCloneTitle, "Dokument-Klon");
ZV_RESTEXT(rsLinkDocFileCloneRefused,
           "Diese Funktion ist für <a href=\"helpcontext:1040\">geklonte Dokumente</a> nicht zulässig.");
ZV_RESTEXT(rsLinkDocFileSameExt, "Quell- und Zieldatei müssen die gleiche Dateiendung haben.");
ZV_RESTEXT(rsLinkDocFileRelinked, "Das Dokument wurde mit einer neuen Datei verknüpft");
ZV_RESTEXT(rsOverwriteDocFileNoBackup, "Sicherungskopie für \"%s\" konnte nicht erstellt werden.");

namespace {

constexpr int kHelpRenameFailed = 90021;
// Roles of a moved file in "OnDocumentFileMoved", and the number of the operations that move
// files of documents already stored (import and the version dialog pass 2).
constexpr int kMovedDocumentFile = 1;
constexpr int kMovedVersionFile = 2;
constexpr int kMovedByFileOperation = 1;

const QString kFileName = QStringLiteral("filename");

bool fileExists(const QString& fileName)
{
    return !fileName.isEmpty() && QFileInfo(fileName).isFile();
}

QString folderOf(const QString& fileName)
{
    return QFileInfo(fileName).path() + u'/';
}

// The full name without the extension of the file name (the folders' dots stay).
QString withoutExtension(const QString& fileName)
{
    return fileName.left(fileName.size() - fileExtension(fileName).size());
}

void raiseFileMoved(TArchiveDB& archive, const QString& oldName, const QString& newName, int role)
{
    const TConfiguration* config = Configuration();
    if (!config || !config->AllowEventScripting || !archive.OnExecuteCommand)
        return;
    bool scriptResult = true;
    archive.OnExecuteCommand(&archive, true, QStringLiteral("OnDocumentFileMoved"),
                             {oldName, newName, role, kMovedByFileOperation}, scriptResult);
}

// Moves the document's file, offering Retry while the move fails and the file is still there
// (mostly a program that holds it open). True when it was moved.
bool moveDocumentFileWithRetry(const QString& oldName, const QString& newName)
{
    for (;;) {
        // The shell reports its own failure only when there is no file left to offer a retry for.
        if (ShellMoveFile(oldName, newName, false, !QFileInfo::exists(oldName), false))
            return true;
        if (!QFileInfo::exists(oldName))
            return false;
        const QString text = SafeFormat(LoadResString(rsRenameDocFileFailed), {QFileInfo(oldName).fileName()}) +
                             QStringLiteral("\r\n") + LoadResString(rsCloseFileIfOpen) + u' ' +
                             SafeFormat(LoadResString(rsRenameDocFileThenClick),
                                        {StripAccelerators(LoadResString(rsMsgDlgRetry))});
        if (MessageDlgText(nullptr, text, TMsgDlgType::mtWarning,
                           {TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbHelp}, kHelpRenameFailed,
                           TMsgDlgBtn::mbRetry) != mrRetry)
            return false;
    }
}

// The new name of a version file when its document's file goes from oldName to newName: a
// version named after the document keeps that relation, any other goes into the new folder.
QString followingVersionName(const QString& versionName, const QString& oldName, const QString& newName)
{
    const QString oldBase = withoutExtension(oldName);
    if (versionName.startsWith(oldBase))
        return withoutExtension(newName) + versionName.mid(oldBase.size());
    return folderOf(newName) + QFileInfo(versionName).fileName();
}

}  // namespace

bool TArchiveDB::RenameCurrDocumentFile(const QString& newFileName, bool confirmMultiFiles)
{
    const QString oldFileName = m_currDocument->FileName();
    // Names that differ only in case are different files here.
    if (oldFileName == newFileName)
        return true;
    if (!fileExists(oldFileName) || m_docTableSource == dtsDocArchive)
        return false;
    int countDocument = 0;
    int countDocArch = 0;
    int countTrash = 0;
    GetDocumentCount(kFileName, oldFileName, countDocument, countDocArch, countTrash, true, true, true, false);
    // An archived document sharing the file keeps it under its name.
    if (countDocArch > 0)
        return false;
    const WaitCursor waitCursor;
    if (confirmMultiFiles && countDocument > 1) {
        const QString text =
            LoadResString(rsRenameDocFileTitle) + QStringLiteral("\r\n") +
            SafeFormat(LoadResString(rsRenameDocFileLinkedRows), {countDocument, QFileInfo(oldFileName).fileName()}) +
            QStringLiteral("\r\n\r\n") + LoadResString(rsContinueQuestion);
        if (MessageDlgText(nullptr, text, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0,
                           TMsgDlgBtn::mbYes) != mrYes)
            return false;
    }

    const bool moveOnDisk = !SamePath(oldFileName, newFileName);
    if (moveOnDisk) {
        if (QFileInfo::exists(newFileName)) {
            MessageDlgText(nullptr, SafeFormat(LoadResString(rsFileAlreadyExists), {newFileName}),
                           TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            return false;
        }
        if (DirWatchAddIgnoredFile)
            DirWatchAddIgnoredFile(this, newFileName);
        if (!moveDocumentFileWithRetry(oldFileName, newFileName))
            return false;
        raiseFileMoved(*this, oldFileName, newFileName, kMovedDocumentFile);
        const TConfiguration* config = Configuration();
        if (config && config->DeleteOrphanedFolder && !QFileInfo::exists(oldFileName))
            RemoveFolderIfEmpty(folderOf(oldFileName));
    }
    if (!fileExists(newFileName))
        return true;

    // The rows follow the file in one transaction; when they cannot, the file goes back, so that
    // no row names a file that is gone.
    TFDConnection& connection = Connection();
    const bool ownTransaction = !connection.InTransaction();
    QStringList versionFiles;
    try {
        if (ownTransaction)
            connection.StartTransaction();
        TFDQuery rows(&connection);
        rows.SetSQL(QStringLiteral("SELECT docid FROM ") + m_docTableName + QStringLiteral("\nWHERE filename = :parFileName"));
        rows.Params().ParamByName(QStringLiteral("parFileName")).SetValue(oldFileName);
        rows.Open();
        TFDQuery versions(&connection);
        for (; !rows.Eof(); rows.Next()) {
            const int docID = rows.Fields(0).AsInteger();
            WriteProtocol(docID, oldFileName, jtRenamedFrom, true, newFileName);
            SelectDocVersions(docID, &versions);
            if (!versions.Active())
                continue;
            for (versions.First(); !versions.Eof(); versions.Next()) {
                const QString versionFile = versions.FieldByName(kFileName).AsString();
                if (!versionFiles.contains(versionFile))
                    versionFiles << versionFile;
            }
        }
        rows.Close();
        connection.ExecSQL(QStringLiteral("UPDATE %1 SET filename = :parNewFileName WHERE filename = :parOldFileName")
                               .arg(m_docTableName),
                           {newFileName, oldFileName});
        if (countTrash > 0)
            connection.ExecSQL(
                QStringLiteral("UPDATE doctrash SET filename = :parNewFileName WHERE filename = :parOldFileName"),
                {newFileName, oldFileName});
        if (ownTransaction)
            connection.Commit();
    } catch (const EZeError& e) {
        if (moveOnDisk) {
            if (DirWatchAddIgnoredFile)
                DirWatchAddIgnoredFile(this, oldFileName);
            ShellMoveFile(newFileName, oldFileName, false, true, false);
        }
        if (ownTransaction && connection.InTransaction()) {
            try {
                connection.Rollback();
            } catch (const EZeError& rollbackError) {
                WriteErrorLog(QStringLiteral("TArchiveDB.RenameCurrDocumentFile: ") + rollbackError.message());
            }
        }
        // A post that renames keeps its record only with the rows renamed.
        if (!ownTransaction)
            throw;
        ShowErrorMessage(e.message());
        return false;
    }

    if (m_queryDoc->State() == dsEdit || m_queryDoc->State() == dsInsert)
        m_queryDoc->FieldByName(kFileName).SetAsString(newFileName);
    else
        m_queryDoc->Refresh();

    for (const QString& versionFile : std::as_const(versionFiles)) {
        if (!fileExists(versionFile))
            continue;
        QString newVersionFile = followingVersionName(versionFile, oldFileName, newFileName);
        if (newVersionFile == versionFile)
            continue;
        MakeFileNameUnique(newVersionFile);
        if (!ShellMoveFile(versionFile, newVersionFile, true, true, false))
            continue;
        try {
            connection.ExecSQL(QStringLiteral("UPDATE docvers SET filename = :parNewVersFN WHERE filename = :parOldVersFN"),
                               {newVersionFile, versionFile});
        } catch (const EZeError& e) {
            // A version row that keeps its old name keeps its file there too.
            ShellMoveFile(newVersionFile, versionFile, false, true, false);
            WriteErrorLog(QStringLiteral("TArchiveDB.RenameCurrDocumentFile: ") + e.message());
            continue;
        }
        raiseFileMoved(*this, versionFile, newVersionFile, kMovedVersionFile);
    }
    return true;
}

bool TArchiveDB::LinkCurrDocumentToNewFile(const QString& newFileName, bool confirm)
{
    if (m_currDocument->DocType() == dctNote || !AllowUserToEditCurrDocAttr())
        return false;
    const QString oldFileName = m_currDocument->FileName();
    if (oldFileName == newFileName)
        return false;
    if (confirm &&
        MessageDlgTitled(nullptr, FormatQuestion(LoadResString(rsLinkDocFileChange), {LoadResString(rsLinkDocFileLink)}),
                         SafeFormat(LoadResString(rsLinkDocFileQuestion), {oldFileName, newFileName}),
                         TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0,
                         TMsgDlgBtn::mbYes) != mrYes)
        return false;
    if (m_currDocument->HasClone()) {
        MessageDlgTitled(nullptr, LoadResString(rsLinkDocFileCloneTitle), LoadResString(rsLinkDocFileCloneRefused),
                         TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
    if (DocTypeHasOwnFile(m_currDocument->DocType()) &&
        fileExtension(oldFileName).compare(fileExtension(newFileName), Qt::CaseInsensitive) != 0) {
        ShowErrorMessage(LoadResString(rsLinkDocFileSameExt));
        return false;
    }
    const bool anotherFile = !SamePath(oldFileName, newFileName);
    if (anotherFile) {
        m_currDocument->WriteProtocol(LoadResString(rsLinkDocFileRelinked), jtFileModified, false);
        m_currDocument->WriteProtocol(oldFileName, jtLinkChangedFrom, true, newFileName);
    }
    const bool ownEdit = m_queryDoc->State() == dsBrowse;
    if (ownEdit)
        m_queryDoc->Edit();
    m_queryDoc->FieldByName(kFileName).SetAsString(newFileName);
    if (anotherFile) {
        // A day number of -1 is older than any file, so the new file counts as changed and is
        // indexed again.
        if (TField* ftiUpdate = m_queryDoc->FindField(QStringLiteral("ftiupdate")))
            ftiUpdate->SetAsDateTime(DayNumberToDateTime(-1.0));
    }
    if (ownEdit)
        m_queryDoc->Post();
    if (anotherFile)
        m_currDocument->ProcessAfterFileCreated(false, true);
    return true;
}

bool TArchiveDB::OverwriteDocumentFile(const QString& srcFileName, bool confirm, bool createBackup)
{
    if (m_currDocument->DocType() == dctNote || !AllowUserToEditCurrDocFile())
        return false;
    const QString docFileName = m_currDocument->FileName();
    if (SamePath(srcFileName, docFileName))
        return LinkCurrDocumentToNewFile(srcFileName, false);
    if (createBackup && fileExists(docFileName)) {
        const QString backup = CreateFileCopy(docFileName, false);
        if (backup.isEmpty())
            throw EZeError(SafeFormat(LoadResString(rsOverwriteDocFileNoBackup), {docFileName}));
        m_currDocument->WriteProtocol(backup, jtFileBackup, true);
    }
    if (!ShellCopyFile(srcFileName, docFileName, confirm, true))
        return false;
    m_currDocument->WriteProtocol(LoadResString(rsAuditTypeFileReplaced), jtFileModified, true, {},
                                  FileMD5Hex(srcFileName));
    m_currDocument->WriteProtocol(srcFileName, jtImportFrom, false);
    m_currDocument->ProcessAfterFileCreated(false, true);
    return true;
}

}  // namespace zv
