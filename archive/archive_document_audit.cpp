// The current-document view's protocol and revision rows, the permission of system functions
// to change a file in audit-proof mode, and the processing after a document file was created
// or found changed.

#include <cmath>
#include <initializer_list>

#include <QFileInfo>
#include <QScopeGuard>
#include <QStringList>
#include <QVariant>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "archive/fulltext_retrieval.h"
#include "database/doc_file_attributes.h"
#include "database/history_writer.h"
#include "database/query_document.h"
#include "database/sql_helpers.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_paths.h"
#include "foundation/files/file_security.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

ZV_RESTEXT(rsRevisionFieldChange, "%0:s \"%1:s\"=>\"%2:s\"");
ZV_RESTEXT(rsSettingFileAccessRights, "Setze Datei-Zugriffsrechte \"%s\"...");
ZV_RESTEXT(rsAccessRightsCaption, "Zugriffsrechte");
ZV_RESTEXT(rsEncryptedArchiveTitle, "Verschlüsseln");
ZV_RESTEXT(rsOnlyDatabaseEncrypted,
           "Beachten Sie, dass nur die Datenbank verschlüsselt ist. In Dateien gespeicherte Dokumente können ohne "
           "Kennwort eingesehen werden.");
ZV_RESTEXT(rsDoAfterFileCreate, "(DoAfterFileCreate)");

namespace {

const QString kDocID = QStringLiteral("docid");
const QString kFileHash = QStringLiteral("filehashmd5");
const QString kFtiUpdate = QStringLiteral("ftiupdate");
const QString kAccessRights = QStringLiteral("accessrights");
const QString kFileName = QStringLiteral("filename");
const QString kVersionCount = QStringLiteral("versioncount");
const QString kCrLf = QStringLiteral("\r\n");

constexpr int kHelpAccessRights = 16300;
constexpr int kHelpEncryptedArchive = 12052;
// Seconds a file time may differ from the stored one and still count as unchanged.
constexpr int kFileTimeTolerance = 5;
// The automatic blockchain proof: its task kind, and how long after the file's creation it runs.
constexpr int kSysTaskBlockchain = 1300;
constexpr qint64 kBlockchainDelayMs = 600000;

// The kinds whose revision rows record a state of the file: the audit trail's hash to compare.
constexpr TAuditLogType kFileStateTypes[] = {adlNew,  adlExisting, adlOCR,         adlSign,
                                              adlCrypt, adlComment, adlFileReplaced};
// The system functions that may change a file in audit-proof mode.
constexpr TAuditLogType kAllowedModifications[] = {adlOCR, adlSign, adlCrypt, adlComment};

QString errorText(const std::exception& error)
{
    return QString::fromUtf8(error.what());
}

bool indexesFiles()
{
    const TConfiguration* config = Configuration();
    return config && (config->FtiMode == fcmDbFile || config->FtiMode == fcmDbAttr);
}

// The running configuration for the attribute routine, which takes a snapshot for the workers;
// on the main thread it may read the running one, which outlives the call.
TConfigurationSnapshot runningSettings()
{
    return TConfigurationSnapshot(TConfigurationSnapshot(), Configuration());
}

// Whether a revision field's new value differs from its old one, by the kind of the new value.
bool revisionValueChanged(const QVariant& oldValue, const QVariant& newValue)
{
    switch (newValue.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return std::trunc(oldValue.toDouble()) != std::trunc(newValue.toDouble());
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return oldValue.toDate() != newValue.toDate();
    default:
        return oldValue != newValue;
    }
}

}  // namespace

void TArchiveDocument::WriteProtocol(const QString& text, TJournalType type, bool important, const QString& text2,
                                     const QString& hash)
{
    m_owner.WriteProtocol(DocID(), text, type, important, text2, hash);
}

void TArchiveDocument::WriteAuditLog(TAuditLogType type, const QString& fileHash, const QString& fileHashPrev,
                                     const QString& attrHash, const QString& comment, const QString& attrChange)
{
    const int docID = DocID();
    if (docID <= 0)
        return;
    THistoryWriter::WriteDocAuditRecord(m_owner.Connection(), m_owner.WormMode(), docID, type, FileName(), fileHash,
                                        fileHashPrev, attrHash, comment, attrChange, 0);
}

bool TArchiveDocument::RevisionFieldModified(bool checkFillEmpty, QStringList* changes)
{
    if (!m_owner.HasGoBDMode() || m_owner.DocRecentlyAdded(-1))
        return false;
    bool result = false;
    for (int i = 0; i < m_query.FieldCount(); ++i) {
        const TField& field = m_query.Fields(i);
        if (!TArchiveDB::IsRevisionField(field.FieldName()))
            continue;
        const QVariant oldValue = field.OldValue();
        const QString oldText = field.DisplayTextOf(oldValue);
        // Filling an empty field is no revision change.
        if (!checkFillEmpty && oldText.isEmpty())
            continue;
        const QVariant newValue = field.Value();
        if (!revisionValueChanged(oldValue, newValue))
            continue;
        result = true;
        if (!changes)
            break;
        changes->append(SafeFormat(LoadResString(rsRevisionFieldChange),
                                   {field.FieldName(), oldText, field.DisplayTextOf(newValue)}));
    }
    return result;
}

bool TArchiveDocument::FileHashSynchrone(const QString& currentFileHash)
{
    const QString hash = currentFileHash.isEmpty() ? RealFileHash() : currentFileHash;
    const int docID = DocID();
    TFDConnection& connection = m_owner.Connection();
    bool result = hash == GetFieldValue(kFileHash);
    if (!result) {
        const QString stored = connection
                                   .ExecSQLScalar(SafeFormat(QStringLiteral("SELECT %s FROM %s WHERE %s=%d"),
                                                             {kFileHash, m_owner.DocTableName(), kDocID, docID}))
                                   .toString();
        result = hash == stored;
    }
    if (!result || m_owner.WormMode() != wormAuditProof)
        return result;
    return hash == NewestFileStateAuditHash(connection, docID);
}

QString NewestFileStateAuditHash(TFDConnection& connection, int docID)
{
    QStringList types;
    for (const TAuditLogType type : kFileStateTypes)
        types << QString::number(int(type));
    return connection
        .ExecSQLScalar(SafeFormat(QStringLiteral("SELECT %0:s FROM %1:s WHERE %3:s=%4:d AND %2:s=(SELECT "
                                                 "MAX(%2:s) FROM %1:s WHERE %3:s=%4:d AND revtype IN (%5:s) )"),
                                  {kFileHash, QStringLiteral("docaudit"), QStringLiteral("revid"), kDocID, docID,
                                   types.join(u',')}))
        .toString();
}

bool TArchiveDocument::AuditAllowFileModification(TAuditLogType type, QString& currFileHash, bool raiseException)
{
    currFileHash = RealFileHash();
    if (m_owner.WormMode() != wormAuditProof)
        return true;
    bool allowed = false;
    for (const TAuditLogType allowedType : kAllowedModifications)
        allowed = allowed || type == allowedType;
    allowed = allowed && FileHashSynchrone(currFileHash);
    if (!allowed && raiseException)
        throw EZeError(SafeFormat(LoadResString(rsDocModificationRefused), {AuditLogTypeCaption(type)}));
    return allowed;
}

bool TArchiveDocument::UpdateAttributesFromFile(const QString& debug, bool updateFtiUpdate,
                                                const QString& currFileHash, bool ignoreInAuditLog)
{
    // The update writes no revision row, so there is nothing to leave out; the caller's name
    // only marks where an update came from while debugging.
    Q_UNUSED(debug);
    Q_UNUSED(ignoreInAuditLog);
    if (m_updateAttrFromFileRunning)
        return false;
    m_updateAttrFromFileRunning = true;
    const auto clearGuard = qScopeGuard([this] { m_updateAttrFromFileRunning = false; });
    return zv::UpdateAttributesFromFile(m_query, updateFtiUpdate, QString(), currFileHash, runningSettings());
}

void TArchiveDocument::UpdateAttributesFromDetail()
{
    TField* field = m_query.FindField(kVersionCount);
    if (!field || !IsNumericField(*field))
        return;
    const int docID = DocID();
    if (docID <= 0)
        return;
    const int count = CountRecordsByKey(m_owner.Connection(), QStringLiteral("docvers"), {kDocID}, {docID});
    if (count < 0 || (!field->IsNull() && field->AsInteger() == count))
        return;
    if (m_query.State() == dsEdit || m_query.State() == dsInsert)
        field->SetAsInteger(count);
    // The versions are stored already, so the stored row counts them too: an edit that is
    // cancelled afterwards must not leave the old count behind. A new row is not stored yet.
    if (m_query.State() == dsInsert)
        return;
    m_owner.Connection().ExecSQL(SafeFormat(QStringLiteral("UPDATE %s SET %s=:parVersCnt WHERE %s=:parDocID"),
                                            {m_owner.DocTableName(), kVersionCount, kDocID}),
                                 {count, docID}, {field->DataType(), ftInteger});
}

bool TArchiveDocument::SetFileAccessRights(bool force)
{
    const QString rights = GetFieldValue(kAccessRights);
    TFileSecurity* security = FileSecurity();
    if (!m_owner.DefineAccessRights() || (!force && rights.isEmpty()) || !security)
        return true;
    const QString fileName = FileName();
    bool result = true;
    QString message;
    if (FileExists()) {
        m_owner.DoWriteStatusBar(SafeFormat(LoadResString(rsSettingFileAccessRights), {rights}));
        try {
            security->SetFileAccessRights(fileName, rights, true);
        } catch (const std::exception& error) {
            result = false;
            message = errorText(error);
        }
        m_owner.DoWriteStatusBar(QString());
    } else {
        result = LinkOk();
        if (!result)
            message = LoadResString(rsAccessRightsNotSet) + kCrLf +
                      SafeFormat(LoadResString(rsFileNotFound), {fileName});
    }
    // The row keeps the rights it was given: a name without a definition would let the row
    // filter show the document to everyone.
    if (!result && !rights.isEmpty())
        ShowErrorMessage(message, LoadResString(rsAccessRightsCaption), kHelpAccessRights);
    if (HasClone()) {
        try {
            for (const char* table : {"document", "docarch"})
                m_owner.Connection().ExecSQL(
                    SafeFormat(QStringLiteral("UPDATE %0:s SET %1:s=:parRights WHERE %2:s=:parFileName"),
                               {QString::fromLatin1(table), kAccessRights, kFileName}),
                    {rights, fileName});
        } catch (const std::exception& error) {
            ShowErrorMessage(errorText(error), LoadResString(rsAccessRightsCaption), kHelpAccessRights);
            result = false;
        }
    }
    return result;
}

void TArchiveDocument::ProcessAfterFileCreated(bool isNewDocument, bool addToFTI)
{
    const QString fileName = FileName();
    const int docID = DocID();
    if (!LinkOk())
        ShowErrorMessage(SafeFormat(LoadResString(rsFileNotFound), {fileName}) + kCrLf +
                         LoadResString(rsDoAfterFileCreate));
    const TDocType docType = DocType();
    if (m_owner.IsEncrypted() && DocTypeHasOwnFile(docType))
        MessageDlgTitled(nullptr, LoadResString(rsEncryptedArchiveTitle), LoadResString(rsOnlyDatabaseEncrypted),
                         TMsgDlgType::mtWarning, TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp},
                         kHelpEncryptedArchive);
    if (FileExists())
        SetFileAccessRights(false);
    if (isNewDocument) {
        // The file exists already: a missing revision row is reported, the rest still runs.
        try {
            WriteAuditLog(adlNew, RealFileHash(), {}, {}, {}, {});
        } catch (const EZeError& error) {
            ShowErrorMessage(error.message());
        }
    }
    if (addToFTI && indexesFiles()) {
        // As with the revision row: the file exists, the remaining steps still run.
        try {
            m_owner.FullTextRetrieval().AddDocument(docID, isNewDocument);
        } catch (const std::exception& error) {
            ShowErrorMessage(errorText(error));
        }
    }
    UpdateAttributesFromFile(QStringLiteral("ProcessAfterFileCreated"), addToFTI, QString(), false);
    m_owner.ExecuteExecEvent(QStringLiteral("AfterCreateDocFile"), {fileName, docID});
    if (m_owner.AfterFileCreate)
        m_owner.AfterFileCreate(&m_owner, fileName);
    const TConfiguration* config = Configuration();
    if (!m_owner.DBImportRunning() && FileExists() && config && config->BlockchainAutoStore == 1)
        m_owner.AddSysTask(kSysTaskBlockchain, docID, QDateTime::currentDateTime().addMSecs(kBlockchainDelayMs), {},
                           0, config->BlockchainAutoStoreTaskOwner);
}

bool TArchiveDocument::ProcessFileIfModified(const QString& logFile, TAuditLogType auditLogType,
                                             const QString& fileHashPrev)
{
    if (!LinkOk())
        return false;
    const QString fileName = FileName();
    const int docID = DocID();
    const bool timed = DocTypeHasOwnFile(DocType());
    if (timed) {
        if (FileDateMatches(fileName, m_query.FieldByName(kFtiUpdate).AsDateTime(), kFileTimeTolerance, false))
            return false;
        // Another workstation may have stored the file's time meanwhile.
        try {
            const QVariant stored = m_owner.Connection().ExecSQLScalar(
                SafeFormat(QStringLiteral("SELECT %s FROM %s WHERE %s=:parDocID"),
                           {kFtiUpdate, m_owner.DocTableName(), kDocID}),
                {docID});
            if (FileDateMatches(fileName, stored.toDateTime(), kFileTimeTolerance, false))
                return false;
        } catch (const std::exception&) {
            // Without the stored time the file counts as changed in time.
        }
    }
    const QString newHash = RealFileHash();
    const bool changed = newHash != GetFieldValue(kFileHash);
    if (!changed) {
        // Only the time changed: store it, so that the time test does not send the file here
        // again. A changed file gets its time with its attributes below, so that a failure on
        // the way does not hide the change from the next test.
        const QDateTime modified = QFileInfo(fileName).lastModified();
        if (timed && modified.isValid())
            m_query.StoreFieldValue(docID, kFtiUpdate, modified);
        return false;
    }

    m_owner.ExecuteExecEvent(QStringLiteral("OnFileChange"),
                             {1, fileName, QVariant::fromValue(static_cast<TDataSet*>(&m_query))});
    const bool startedEdit = m_query.State() == dsBrowse;
    if (startedEdit)
        m_query.Edit();
    const auto postStartedEdit = [&] {
        if (startedEdit && m_query.State() == dsEdit)
            m_query.Post();
    };
    try {
        if (!TFullTextRetrieval::IgnoreDocFile(fileName) && indexesFiles()) {
            try {
                if (!logFile.isEmpty())
                    WriteErrorLog(fileName, logFile);
                m_owner.FullTextRetrieval().AddDocument(docID, false);
            } catch (const std::exception& error) {
                const QString notIndexed = SafeFormat(LoadResString(rsFileNotIndexed), {fileName});
                WriteErrorLog(notIndexed + QStringLiteral(": ") + errorText(error));
                if (m_owner.OnShowHintPopup)
                    m_owner.OnShowHintPopup(&m_owner, notIndexed);
            }
        }
        zv::UpdateAttributesFromFile(m_query, true, QString(), newHash, runningSettings());
    } catch (...) {
        postStartedEdit();
        throw;
    }
    postStartedEdit();
    // The file has changed already: a missing revision row is reported, not raised.
    try {
        WriteAuditLog(auditLogType, newHash, fileHashPrev, {}, {}, {});
    } catch (const EZeError& error) {
        ShowErrorMessage(error.message());
    }
    return true;
}

}  // namespace zv
