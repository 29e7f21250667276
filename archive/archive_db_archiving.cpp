// Archiving documents and recovering them from the archive and the trash.

#include <exception>

#include <QDateTime>
#include <QFileInfo>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "archive/document_file_events.h"
#include "database/dataaccess/fd_connection.h"
#include "foundation/confirmations.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_paths.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

ZV_RESTEXT(rsArchiveDocRecordInTarget, "Der Dokumentdatensatz ist in der Tabelle \"%s\" bereits vorhanden.");
ZV_RESTEXT(rsArchiveArchiving, "Archivierung");
ZV_RESTEXT(rsArchiveNotArchived, "Die Archivierung wird nicht durchgeführt.");
ZV_RESTEXT(rsArchiveNotRecovered, "Die Wiederherstellung wird nicht durchgeführt.");
ZV_RESTEXT(rsArchiveFileNameNotSet, "Der Dateiname konnte nicht festgelegt werden.");
ZV_RESTEXT(rsArchiveContinueAnyway, "Möchten Sie trotzdem fortfahren?");
ZV_RESTEXT(rsArchiveOpenTodos, "Das Dokument hat noch %d unerledigte Aufgabe(n).");
ZV_RESTEXT(rsArchiveDocArchived, "Dokument archiviert");
ZV_RESTEXT(rsArchiveArchivedDocRecovered, "Archiviertes Dokument wiederhergestellt");
ZV_RESTEXT(rsArchiveDeletedDocRecovered, "Gelöschtes Dokument wiederhergestellt");

namespace {

constexpr int kHelpQueuedSysTasks = 90015;
constexpr int kHelpFileNotFound = 2500;
constexpr int kHelpAuditProofRefusal = 2310;
constexpr int kHelpOpenTodos = 7000;

const QString kCrLf = QStringLiteral("\r\n");

// The text of a document row with the key on a line of its own.
QString withKey(const QString& text, int docID)
{
    return text + kCrLf + FieldCaption(QStringLiteral("docid")) + QStringLiteral(": ") + QString::number(docID);
}

[[noreturn]] void raiseDocRecordNotFound(int docID)
{
    throw EZeError(withKey(LoadResString(rsArchiveDocRecordNotFound), docID));
}

// The reason with the closing text of the target after it: on a line of its own in a dialog,
// after a blank in an exception.
QString withClosing(const QString& reason, const QString& closing, const QString& separator)
{
    return closing.isEmpty() ? reason : reason + separator + closing;
}

// A refusal of archiving or recovering: an error dialog that ends the operation quietly, or the
// exception for macros and scripts.
void refuse(bool showMessages, const QString& reason, const QString& closing, int helpContext)
{
    if (!showMessages)
        throw EZeError(withClosing(reason, closing, QStringLiteral(" ")));
    MessageDlgText(nullptr, withClosing(reason, closing, kCrLf), TMsgDlgType::mtError,
                   {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, helpContext, TMsgDlgBtn::mbOK);
}

// A failure of moving the file or the row: it beeps and shows the message with the closing
// text after it.
void showFailure(const QString& message, const QString& closing)
{
    Beep();
    MessageDlgText(nullptr, withClosing(message, closing, kCrLf), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
}

TBoolEx opposite(TBoolEx value)
{
    return value == bxTrue ? bxFalse : value == bxFalse ? bxTrue : bxNone;
}

// What moving into the target does to the document's file.
struct TargetSettings {
    TBoolEx readOnly = bxNone;
    TBoolEx compress = bxNone;
    QString closing;
};

}  // namespace

void TArchiveDB::MoveDocumentBetweenTables(int docID, TDocTableSource target, bool showMessages)
{
    if (!FindDocByID(docID, false))
        raiseDocRecordNotFound(docID);
    if (target == DocTableSource())
        throw EZeError(QStringLiteral("Invalid document table"));

    TArchiveDocument& doc = CurrDocument();
    const QString fileName = doc.FileName();
    const TConfiguration* config = Configuration();
    TImpFileOperation fileOperation = config ? config->ArchFileOperation() : ifoNone;
    const bool compressArchived = config && config->ArchFileCompress();
    // Kept with the history entry: the audit check compares archived files against it.
    const QString fileHash = doc.RealFileHash();
    QDateTime retentionDate;

    TargetSettings settings;
    switch (target) {
    case dtsDocArchive: {
        settings.readOnly = bxTrue;
        if (WormMode() == wormRdxRetention)
            retentionDate = doc.GetRetentionDate();
        settings.compress = compressArchived ? bxTrue : bxNone;
        settings.closing = LoadResString(rsArchiveNotArchived);
        const int queuedOCR = SysTaskCount(docID, true);
        if (queuedOCR > 0) {
            refuse(showMessages, SafeFormat(LoadResString(rsArchiveQueuedSysTasks), {queuedOCR}), settings.closing,
                   kHelpQueuedSysTasks);
            return;
        }
        if (!doc.LinkOk()) {
            refuse(showMessages, SafeFormat(LoadResString(rsFileNotFound), {fileName}), settings.closing,
                   kHelpFileNotFound);
            return;
        }
        if (HasGoBDMode() && !doc.FileHashSynchrone(fileHash)) {
            refuse(showMessages,
                   SafeFormat(LoadResString(rsDocModificationRefused), {LoadResString(rsArchiveArchiving)}),
                   QString(), kHelpAuditProofRefusal);
            return;
        }
        break;
    }
    case dtsDocument:
        settings.readOnly = bxFalse;
        settings.closing = LoadResString(rsArchiveNotRecovered);
        break;
    case dtsDocTrash:
        break;
    }

    // A row already in the target would make the row move fail after the file has moved.
    const QString targetTable = DocTableNameFromType(target);
    if (DocTableHoldsDocument(target, docID)) {
        refuse(showMessages, withKey(SafeFormat(LoadResString(rsArchiveDocRecordInTarget), {targetTable}), docID),
               settings.closing, 0);
        return;
    }

    QString folder;
    if (doc.FileExists() && fileOperation != ifoNone) {
        try {
            folder = GetDefaultFilePathForDocument(target);
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception&) {
            if (!showMessages)
                throw;
            const QString question = LoadResString(rsArchiveFileNameNotSet) + kCrLf + LoadResString(rsArchiveContinueAnyway);
            if (MessageDlgText(nullptr, question, TMsgDlgType::mtError, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0,
                               TMsgDlgBtn::mbYes) != mrYes)
                throw;
            fileOperation = ifoNone;
        }
    } else {
        fileOperation = ifoNone;
    }
    if (target == dtsDocument)
        settings.compress = compressArchived && !IsFileCompressed(folder) ? bxFalse : bxNone;

    try {
        MoveDocumentFile(fileName, folder, fileOperation, settings.readOnly, settings.compress, retentionDate,
                         target == dtsDocArchive);
    } catch (const EUserCancel&) {
        if (!showMessages)
            throw;
        return;
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        if (!showMessages)
            throw;
        showFailure(QString::fromUtf8(e.what()), settings.closing);
        return;
    }

    // The docid, not the current row: a refresh after moving a shared file may have moved the
    // query to another row.
    const TDocTableSource source = DocTableSource();
    try {
        MoveDocumentRow(docID, source, target);
    } catch (const std::exception& e) {
        // The row stays where it was: the file goes back to where the row expects it, with its
        // write protection as before.
        QString error = QString::fromUtf8(e.what());
        QString movedTo;
        bool moved = false;
        try {
            movedTo = Connection()
                          .ExecSQLScalar(QStringLiteral("SELECT filename FROM %1 WHERE docid=:parDocID")
                                             .arg(DocTableNameFromType(source)),
                                         {docID})
                          .toString();
            moved = !movedTo.isEmpty() && movedTo != fileName;
            if (moved || (settings.readOnly != bxNone && QFileInfo::exists(fileName)))
                MoveDocumentFile(moved ? movedTo : fileName, moved ? QFileInfo(fileName).path() : QString(),
                                 moved ? ifoMove : ifoNone, opposite(settings.readOnly), bxNone, QDateTime(), false);
        } catch (const std::exception& backError) {
            WriteErrorLog(QStringLiteral("TArchiveDB.MoveDocumentBetweenTables: ") + QString::fromUtf8(backError.what()));
            if (moved)
                error += kCrLf + SafeFormat(LoadResString(rsRenameDocFileNotMovedBack), {movedTo, fileName});
        }
        if (!showMessages) {
            if (error == QString::fromUtf8(e.what()))
                throw;
            throw EZeError(error);
        }
        showFailure(error, settings.closing);
        return;
    }
    WriteProtocol(docID,
                  LoadResString(target == dtsDocArchive ? rsArchiveDocArchived : rsArchiveArchivedDocRecovered),
                  jtInfo, true, QString(), fileHash);
}

void TArchiveDB::ArchiveDocument(int docID)
{
    TArchiveDocument& doc = CurrDocument();
    const int openTodos = doc.ActiveTodoCount();
    if (openTodos > 0) {
        const QString question = SafeFormat(LoadResString(rsArchiveOpenTodos), {openTodos}) + kCrLf +
                                 LoadResString(rsArchiveContinueAnyway);
        if (MessageDlgText(nullptr, question, TMsgDlgType::mtWarning,
                           {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp}, kHelpOpenTodos,
                           TMsgDlgBtn::mbNo) != mrYes)
            return;
    }
    // A changed file is indexed and its attributes stored while it can still be written.
    doc.ProcessFileIfModified(QString(), adlFileMod, QString());
    MoveDocumentBetweenTables(docID, dtsDocArchive, true);
}

void TArchiveDB::RecoverArchivedDocument(int docID)
{
    MoveDocumentBetweenTables(docID, dtsDocument, true);
}

void TArchiveDB::MacroArchiveOrRecoverDocument(int docID, bool archive)
{
    if (!FindDocByID(docID, false))
        raiseDocRecordNotFound(docID);
    const bool allowed =
        archive ? AllowUserToEditCurrDocAttr() && AllowUserToEditCurrDocFile() : AllowUserToRecoverCurrDoc();
    if (!allowed)
        throw EZeError(LoadResString(rsNoEditPermission));
    MoveDocumentBetweenTables(docID, archive ? dtsDocArchive : dtsDocument, false);
}

void TArchiveDB::RecoverDocumentFromTrash(int docID)
{
    if (!DocTableHoldsDocument(dtsDocTrash, docID))
        raiseDocRecordNotFound(docID);
    MoveDocumentRow(docID, dtsDocTrash, dtsDocument);
    WriteProtocol(docID, LoadResString(rsArchiveDeletedDocRecovered), jtInfo, true);
}

}  // namespace zv
