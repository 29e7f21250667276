// Archiving documents and recovering them from the archive and the trash.

#include <exception>

#include <QApplication>
#include <QDateTime>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "foundation/confirmations.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_paths.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

ZV_RESTEXT(rsArchiveDocRecordNotFound, "Der Dokumentdatensatz wurde nicht gefunden.");
ZV_RESTEXT(rsArchiveQueuedSysTasks, "%d Systemaufgabe(n) in Warteschleife");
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

[[noreturn]] void raiseDocRecordNotFound(int docID)
{
    throw EZeError(LoadResString(rsArchiveDocRecordNotFound) + kCrLf + FieldCaption(QStringLiteral("docid")) +
                   QStringLiteral(": ") + QString::number(docID));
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

void beep()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();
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
        beep();
        MessageDlgText(nullptr, withClosing(QString::fromUtf8(e.what()), settings.closing, kCrLf),
                       TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return;
    }

    // The docid, not the current row: a refresh after moving a shared file may have moved the
    // query to another row.
    MoveDocumentRow(docID, DocTableSource(), target);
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
    MoveDocumentRow(docID, dtsDocTrash, dtsDocument);
    WriteProtocol(docID, LoadResString(rsArchiveDeletedDocRecovered), jtInfo, true);
}

}  // namespace zv
