// The document files of the archive: moving a document's files with every row naming them, and
// their write protection with the retention stamp.

#include <algorithm>

#include <QDir>
#include <QFileInfo>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "archive/document_file_events.h"
#include "database/dataaccess/fd_connection.h"
#include "database/doc_file_attributes.h"
#include "foundation/date_text.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/info_form.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

ZV_RESTEXT(rsArchiveFileNameCaption, "Dateiname");
ZV_RESTEXT(rsArchiveDocVersion, "Dokumentversion");
ZV_RESTEXT(rsArchiveFileNotCopied, "\"%0:s\" konnte nicht nach \"%1:s\" kopiert werden.");
ZV_RESTEXT(rsArchiveFileNotDeleted, "\"%s\" konnte nicht gelöscht werden.");
ZV_RESTEXT(rsArchiveFileList, "Dateien");
ZV_RESTEXT(rsArchiveRetentionReached,
           "Der Schreibschutz für die revisionssichere Archivierung wird nicht gesetzt, weil das Ende der "
           "Aufbewahrungsfrist (%s) bereits erreicht ist.");
ZV_RESTEXT(rsArchiveValueNotSaved, "%s konnte nicht gespeichert werden.");
ZV_RESTEXT(rsArchiveRetainedUntil, "Archiviert bis");

namespace {

const QString kFileName = QStringLiteral("filename");
const QString kDocVers = QStringLiteral("docvers");
const TDocTableSource kDocumentTables[] = {dtsDocument, dtsDocArchive, dtsDocTrash};

// Under RDX retention a write-protected file carries its retention end as its last-access time.
// An end already reached (or none at all) sets no protection and says why; a stamp that does
// not read back to the millisecond raises and leaves the file writable.
void protectUntilRetentionEnd(TArchiveDB& archive, const QString& fileName, const QDateTime& retentionEnd)
{
    if (!retentionEnd.isValid() || retentionEnd < QDateTime::currentDateTime()) {
        if (archive.OnShowHintPopup)
            archive.OnShowHintPopup(&archive,
                                    SafeFormat(LoadResString(rsArchiveRetentionReached), {DateToText(retentionEnd.date())}));
        return;
    }
    if (!SetFileLastAccessTime(fileName, retentionEnd) ||
        GetFileLastAccessTime(fileName).toMSecsSinceEpoch() != retentionEnd.toMSecsSinceEpoch())
        throw EZeError(SafeFormat(LoadResString(rsArchiveValueNotSaved),
                                  {LoadResString(rsArchiveRetainedUntil) + QStringLiteral(" (File Last Access)")}));
    SetFileReadOnly(fileName, true, true);
}

// The values of the first column of the statement, run with the file name bound.
QStringList columnForFile(TFDConnection& connection, const QString& sql, const QString& fileName)
{
    TFDQuery query(&connection);
    query.SetSQL(sql);
    query.ParamByName(QStringLiteral("parFileName")).SetValue(fileName);
    query.Open();
    QStringList values;
    for (; !query.Eof(); query.Next())
        values << query.Fields(0).AsString();
    return values;
}

// Gives every row of the table that names the old file the new one, each with its protocol
// entry.
void renameFileInRows(TArchiveDB& archive, const QString& table, const QString& oldName, const QString& newName)
{
    TFDConnection& connection = archive.Connection();
    const QStringList docIDs =
        columnForFile(connection, QStringLiteral("SELECT docid FROM %1 WHERE filename = :parFileName").arg(table), oldName);
    for (const QString& docID : docIDs)
        archive.WriteProtocol(docID.toInt(), oldName, jtRenamedFrom, true, newName);
    connection.ExecSQL(QStringLiteral("UPDATE %1 SET filename=:parNew WHERE filename=:parOld").arg(table),
                       {newName, oldName});
}

// A message that the user can switch off; a switched-off one counts as OK.
int showSwitchable(const char* name, const QString& text, TMsgDlgType type, TMsgDlgButtons buttons)
{
    return MessageDlgShowAgain(nullptr, QStringLiteral("TArchiveDB.MoveDocumentFile-") + QLatin1String(name), QString(),
                               text, QString(), type, buttons, mrOk, 0, true);
}

void warnNotDeleted(const QString& fileName)
{
    MessageDlgText(nullptr, SafeFormat(LoadResString(rsArchiveFileNotDeleted), {fileName}), TMsgDlgType::mtWarning,
                   TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

QString versionText(const QString& text)
{
    return LoadResString(rsArchiveDocVersion) + u'\n' + text;
}

// A file's own name cleaned for its new folder: cleaned as the last part of a path, so that its
// dots and extension stay, after the "\" a Linux name may hold is removed, so that it stays one
// name inside the folder.
QString cleanedFileName(QString name)
{
    name.remove(u'\\');
    const QString cleaned = CleanFileName(name, false);
    return cleaned.isEmpty() ? QStringLiteral("1") : cleaned;
}

}  // namespace

void TArchiveDB::FileSetReadOnly(const QString& fileName, bool readOnly)
{
    if (IsFileReadOnly(fileName) == readOnly || !QFileInfo::exists(fileName))
        return;
    if (readOnly && m_wormMode == wormRdxRetention)
        protectUntilRetentionEnd(*this, fileName, m_currDocument->GetRetentionDate());
    else
        SetFileReadOnly(fileName, readOnly, true);
}

bool TArchiveDB::FileExistsForDefaultName(const QString& fileName)
{
    return !fileName.isEmpty() && QFileInfo(fileName).isFile();
}

void TArchiveDB::MoveDocumentFile(const QString& fileName, const QString& newPath, TImpFileOperation fileOperation,
                                  TBoolEx setReadOnly, TBoolEx setCompress, const QDateTime& retentionDate,
                                  bool exceptOnMissingMainFile)
{
    int counts[3] = {0, 0, 0};
    GetDocumentCount(kFileName, fileName, counts[0], counts[1], counts[2], true, true, true, false);
    if (counts[0] == 0 && counts[1] == 0)
        throw EZeError(LoadResString(rsArchiveDocRecordNotFound) + u'\n' + LoadResString(rsArchiveFileNameCaption) +
                       QStringLiteral(": ") + fileName);

    // The folder is cleaned once, before it is made: the folder made is the one the files go to.
    QString folder = newPath.isEmpty() ? QString() : CleanFileName(newPath, false);
    if (!folder.isEmpty()) {
        if (!folder.endsWith(u'/'))
            folder += u'/';
        if (!QDir().mkpath(folder))
            throw EZeError(SafeFormat(LoadResString(rsFolderNotCreated), {folder}));
    }

    // The document's file first, then the existing version files of every row naming it. The
    // file name is bound: it comes from outside.
    QStringList files{fileName};
    for (const TDocTableSource source : kDocumentTables) {
        const QStringList versions = columnForFile(
            Connection(),
            QStringLiteral("SELECT v.filename FROM docvers v, %1 d WHERE (v.docid = d.docid) AND (d.filename = "
                           ":parFileName)")
                .arg(DocTableNameFromType(source)),
            fileName);
        for (const QString& version : versions) {
            if (!QFileInfo::exists(version))
                showSwitchable("FileNotExists", versionText(SafeFormat(LoadResString(rsFileNotFound), {version})),
                               TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
            else if (std::none_of(files.cbegin(), files.cend(),
                                  [&version](const QString& listed) { return SamePath(listed, version); }))
                files << version;
        }
    }
    if (DevActive) {
        QStringList shown = files;
        ShowStringsInInfoForm(shown, true, LoadResString(rsArchiveFileList));
    }

    const TDocType docType = m_currDocument->DocType();
    const TConfiguration* config = Configuration();
    for (qsizetype index = 0; index < files.size(); ++index) {
        const QString& file = files[index];
        const bool isMainFile = index == 0;
        if (!DocFileExists(file, docType)) {
            const QString notFound = SafeFormat(LoadResString(rsFileNotFound), {file});
            if (!isMainFile) {
                showSwitchable("VersFileNotFound", versionText(notFound), TMsgDlgType::mtWarning,
                               TMsgDlgButtons{TMsgDlgBtn::mbOK});
                continue;
            }
            if (exceptOnMissingMainFile ||
                showSwitchable("FileNotFound", notFound, TMsgDlgType::mtWarning,
                               TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}) != mrOk)
                throw EZeError(notFound);
            continue;
        }

        const bool stays = folder.isEmpty() || !QFileInfo::exists(file) || IsFileInFolder(file, folder, false);
        const TImpFileOperation operation = stays ? ifoNone : fileOperation;
        QString target = file;
        if (operation != ifoNone) {
            target = folder + cleanedFileName(QFileInfo(file).fileName());
            MakeFileNameUnique(target);

            bool copied = false;
            bool ownTransaction = false;
            try {
                // The transaction of one file, rolled back when it was not committed.
                OwnTransaction transaction(Connection(), QStringLiteral("TArchiveDB.MoveDocumentFile"));
                ownTransaction = transaction.Own();
                copied = CopyFileShowError(file, target, false, false) && QFileInfo::exists(target);
                if (!copied) {
                    const QString error = SafeFormat(LoadResString(rsArchiveFileNotCopied), {file, target}) + u'\n' +
                                          GetSystemErrorText(LastSystemErrorCode());
                    if (isMainFile)
                        throw EZeError(error);
                    showSwitchable("VersFileCopyError", versionText(error), TMsgDlgType::mtWarning,
                                   TMsgDlgButtons{TMsgDlgBtn::mbOK});
                } else if (isMainFile) {
                    for (int t = 0; t < 3; ++t)
                        if (counts[t] > 0)
                            renameFileInRows(*this, DocTableNameFromType(kDocumentTables[t]), file, target);
                    RaiseDocumentFileMoved(*this, file, target, TMovedFileRole::DocumentFile);
                } else {
                    renameFileInRows(*this, kDocVers, file, target);
                    RaiseDocumentFileMoved(*this, file, target, TMovedFileRole::VersionFile);
                }
                transaction.Commit();
            } catch (...) {
                // The rows are back; only the new copy goes, the source is never touched here.
                if (copied && QFileInfo::exists(file) && !SamePath(file, target) && !ForceDeleteFile(target))
                    warnNotDeleted(target);
                throw;
            }

            // The old file goes only once the rows name the new one for good: inside a caller's
            // transaction it stays, since a rollback there brings back rows naming it.
            if (copied && ownTransaction && operation == ifoMove && QFileInfo::exists(target) &&
                !SamePath(file, target)) {
                try {
                    if (ForceDeleteFile(file)) {
                        if (config && config->DeleteOrphanedFolder)
                            RemoveFolderIfEmpty(QFileInfo(file).path() + u'/');
                    } else {
                        warnNotDeleted(file);
                    }
                } catch (const std::exception&) {
                    // The file is in its new place; a leftover is no failure of the move.
                }
            }
        }

        if (!QFileInfo::exists(target))
            continue;
        try {
            if (setReadOnly == bxTrue && m_wormMode == wormRdxRetention)
                protectUntilRetentionEnd(*this, target, retentionDate);
            else if (setReadOnly != bxNone)
                SetFileReadOnly(target, setReadOnly == bxTrue, true);
            if (setCompress != bxNone)
                SetFileCompressed(target, setCompress == bxTrue);
        } catch (const std::exception& e) {
            // The attributes do not undo the move, which has succeeded; a stamp or attribute
            // that could not be set is written to the error log.
            WriteErrorLog(QStringLiteral("TArchiveDB.MoveDocumentFile: ") + target + QStringLiteral(": ") +
                          QString::fromUtf8(e.what()));
        }
    }

    const int shownCount = counts[m_docTableSource == dtsDocArchive ? 1 : m_docTableSource == dtsDocTrash ? 2 : 0];
    if (shownCount > 1 && m_queryDoc->Active() && m_queryDoc->State() == dsBrowse)
        m_queryDoc->Refresh();
}

}  // namespace zv
