// Renaming the current document's file together with every row and version file that names it,
// pointing the document at another existing file, and replacing its file by a copy of another.

#include <QFileInfo>
#include <QVariant>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "archive/document_file_events.h"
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
ZV_RESTEXT(rsRenameVersionRowFailed,
           "Der Datensatz der Dokumentversion \"%s\" konnte nicht angepasst werden.");
ZV_RESTEXT(rsOverwriteDocFileNoBackup, "Sicherungskopie für \"%s\" konnte nicht erstellt werden.");

namespace {

constexpr int kHelpRenameFailed = 90021;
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
    }
    if (!fileExists(newFileName))
        return true;

    // From the move on, the rows follow the file in one transaction; when anything fails
    // (a script of the move event too), the file goes back, so that no row names a file that
    // is gone.
    TFDConnection& connection = Connection();
    const bool ownTransaction = !connection.InTransaction();
    QStringList versionFiles;
    try {
        if (moveOnDisk) {
            RaiseDocumentFileMoved(*this, oldFileName, newFileName, TMovedFileRole::DocumentFile);
            const TConfiguration* config = Configuration();
            if (config && config->DeleteOrphanedFolder && !QFileInfo::exists(oldFileName))
                RemoveFolderIfEmpty(folderOf(oldFileName));
        }
        OwnTransaction transaction(connection, QStringLiteral("TArchiveDB.RenameCurrDocumentFile"));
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
        // The shown table, and the other of "document" and "doctrash" when rows of it name the
        // file too (an archived document's file is never renamed).
        const bool showsTrash = m_docTableSource == dtsDocTrash;
        const int otherCount = showsTrash ? countDocument : countTrash;
        QStringList tables{m_docTableName};
        if (otherCount > 0)
            tables << DocTableNameFromType(showsTrash ? dtsDocument : dtsDocTrash);
        for (const QString& table : std::as_const(tables))
            connection.ExecSQL(
                QStringLiteral("UPDATE %1 SET filename = :parNewFileName WHERE filename = :parOldFileName").arg(table),
                {newFileName, oldFileName});
        transaction.Commit();
    } catch (const std::exception& e) {
        QString error = QString::fromUtf8(e.what());
        bool movedBack = true;
        if (moveOnDisk) {
            if (DirWatchAddIgnoredFile)
                DirWatchAddIgnoredFile(this, oldFileName);
            // The old folder may be gone as empty: the move creates it again.
            movedBack = ShellMoveFile(newFileName, oldFileName, false, true, false);
            if (movedBack) {
                try {
                    RaiseDocumentFileMoved(*this, newFileName, oldFileName, TMovedFileRole::DocumentFile);
                } catch (const std::exception& eventError) {
                    WriteErrorLog(QStringLiteral("TArchiveDB.RenameCurrDocumentFile: ") +
                                  QString::fromUtf8(eventError.what()));
                }
            } else {
                error += QStringLiteral("\r\n") +
                         SafeFormat(LoadResString(rsRenameDocFileNotMovedBack), {newFileName, oldFileName});
                WriteErrorLog(QStringLiteral("TArchiveDB.RenameCurrDocumentFile: ") + error);
            }
        }
        // A post that renames keeps its record only with the rows renamed.
        if (!ownTransaction) {
            if (movedBack)
                throw;
            throw EZeError(error);
        }
        ShowErrorMessage(error);
        return false;
    }

    if (m_queryDoc->State() == dsEdit || m_queryDoc->State() == dsInsert)
        m_queryDoc->FieldByName(kFileName).SetAsString(newFileName);
    else
        m_queryDoc->Refresh();

    // The rows of the document are stored; a version file that cannot follow stays where it
    // is, its row naming it there.
    for (const QString& versionFile : std::as_const(versionFiles)) {
        try {
            if (!fileExists(versionFile))
                continue;
            QString newVersionFile = followingVersionName(versionFile, oldFileName, newFileName);
            if (SamePath(newVersionFile, versionFile))
                continue;
            MakeFileNameUnique(newVersionFile);
            if (!ShellMoveFile(versionFile, newVersionFile, true, true, false))
                continue;
            try {
                connection.ExecSQL(
                    QStringLiteral("UPDATE docvers SET filename = :parNewVersFN WHERE filename = :parOldVersFN"),
                    {newVersionFile, versionFile});
            } catch (const EZeError& e) {
                QString error = SafeFormat(LoadResString(rsRenameVersionRowFailed), {versionFile}) +
                                QStringLiteral("\r\n") + e.message();
                if (!ShellMoveFile(newVersionFile, versionFile, false, true, false))
                    error += QStringLiteral("\r\n") +
                             SafeFormat(LoadResString(rsRenameDocFileNotMovedBack), {newVersionFile, versionFile});
                WriteErrorLog(QStringLiteral("TArchiveDB.RenameCurrDocumentFile: ") + error);
                ShowErrorMessage(error);
                continue;
            }
            RaiseDocumentFileMoved(*this, versionFile, newVersionFile, TMovedFileRole::VersionFile);
        } catch (const std::exception& e) {
            WriteErrorLog(QStringLiteral("TArchiveDB.RenameCurrDocumentFile: ") + versionFile + QStringLiteral(": ") +
                          QString::fromUtf8(e.what()));
        }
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
    // Declining to replace the file is no failure of the shell: only a file that now holds the
    // source's bytes has been replaced.
    if (!ShellCopyFile(srcFileName, docFileName, confirm, true) || !SameFileContent(srcFileName, docFileName))
        return false;
    m_currDocument->WriteProtocol(LoadResString(rsAuditTypeFileReplaced), jtFileModified, true, {},
                                  FileMD5Hex(srcFileName));
    m_currDocument->WriteProtocol(srcFileName, jtImportFrom, false);
    m_currDocument->ProcessAfterFileCreated(false, true);
    return true;
}

}  // namespace zv
