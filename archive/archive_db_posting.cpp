// The steps of posting a document record that the document query's BeforePost runs: the cut of
// over-long values, the number and user of a new record, its type, store mode and file name, the
// type change and lock question of an edited one, the default name of an existing file, the
// temporary-folder warning and the audit of changed revision fields, with the transaction that
// keeps an audit row and its record together.

#include <algorithm>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "database/application/appl_database.h"
#include "database/dataaccess/fd_connection.h"
#include "database/doc_file_attributes.h"
#include "database/letter_codes.h"
#include "database/sql_helpers.h"
#include "foundation/confirmations.h"
#include "foundation/common_helpers.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_paths.h"
#include "foundation/platform/accounts.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"

namespace zv {

ZV_RESTEXT(rsArchiveFieldsCut, "Entwickler: TArchiveDB.QueryDocBeforePost, Felder gekürzt:");
ZV_RESTEXT(rsArchiveIdentError, "Fehler: %s=%d");
ZV_RESTEXT(rsArchiveDocumentRecord, "Dokumentdatensatz");
ZV_RESTEXT(rsArchiveLockQuestion,
           "Mit dem Status \"%s\" sperren Sie den Datensatz. Sie haben aber keine Berechtigung, die Sperre "
           "wieder aufzuheben.");
ZV_RESTEXT(rsArchiveFileInTempFolder, "Datei \"%s\" befindet sich im temporären Verzeichnis!");

namespace {

const QString kDocID = QStringLiteral("docid");
const QString kApplName = QStringLiteral("applname");
const QString kDocType = QStringLiteral("doctype");
const QString kStoreMode = QStringLiteral("storemode");
const QString kFileName = QStringLiteral("filename");
const QString kUserName = QStringLiteral("username");
const QString kState = QStringLiteral("state");

// Change texts longer than this go into one audit row per change.
constexpr int kMaxAttrChange = 250;

void setEmptyStoreMode(TDataSet& dataSet, TDocStoreMode mode)
{
    TField* storeMode = dataSet.FindField(kStoreMode);
    if (storeMode && storeMode->AsString().trimmed().isEmpty())
        storeMode->SetAsString(QString(StoreModeToChar(mode)));
}

// The document's type is named in DocTypeIgnoreDFEF (as part of its text). A document without a
// type is named in no list.
bool isExemptFromDefaultName(const TConfiguration& config, TDataSet& dataSet)
{
    const QString applName = dataSet.FieldByName(kApplName).AsString();
    return !applName.isEmpty() && config.DocTypeIgnoreDFEF.contains(applName);
}

}  // namespace

void TArchiveDB::cutOverlongValues(TDataSet& dataSet)
{
    // The cut is kept; the log keeps what was cut off.
    LogValuesToBeCut(dataSet, m_docTableName);
    QStringList cut;
    if (TruncateStringFields(dataSet, &cut) > 0 && DevActive)
        MessageDlgText(nullptr, LoadResString(rsArchiveFieldsCut) + u'\r' + cut.join(u'\r'),
                       TMsgDlgType::mtCustom, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

void TArchiveDB::numberNewDocument(TDataSet& dataSet)
{
    try {
        m_newDocID = GetNextIdent(kDocID);
        if (m_newDocID < 0)
            throw EZeError(SafeFormat(LoadResString(rsArchiveIdentError), {kDocID, m_newDocID}));
    } catch (const EZeError& e) {
        dataSet.Cancel();
        ShowErrorMessage(SafeFormat(LoadResString(rsArchiveCannotBeSaved), {LoadResString(rsArchiveDocumentRecord)}) +
                         QStringLiteral("\r\n") + e.message());
        throw;
    }
    dataSet.FieldByName(kDocID).SetAsInteger(m_newDocID);
    m_newDocIDsSinceOpen.append(m_newDocID);
    TField& userName = dataSet.FieldByName(kUserName);
    if (!(DBImportRunning() && !userName.AsString().isEmpty()))
        userName.SetAsString(GetWinUserName());
    if (m_docImportRunning > 0)
        m_docImpNewIDs += QString::number(m_newDocID) + u',';
}

void TArchiveDB::completeNewDocument(TDataSet& dataSet)
{
    TField& docType = dataSet.FieldByName(kDocType);
    if (!(DBImportRunning() && !docType.AsString().isEmpty()) &&
        m_applDB->LocateApplication(dataSet.FieldByName(kApplName).AsString()))
        docType.SetAsString(m_applDB->TableAppl().FieldByName(kDocType).AsString());
    TField& fileName = dataSet.FieldByName(kFileName);
    switch (m_currDocument->DocType()) {
    case dctUnknown:
        WriteErrorLog(QStringLiteral("QDBP GetCurrDocType=dctUnknown"));
        break;
    case dctNote:
        setEmptyStoreMode(dataSet, dsmDB);
        fileName.SetAsString(LoadResString(rsInternalDocument));
        break;
    case dctFile:
    case dctUrl:
    case dctEMail:
        setEmptyStoreMode(dataSet, dsmLink);
        if (IsAutomaticMarker(fileName.AsString(), true)) {
            // The marker may carry the wanted extension.
            QString name = CreateDefaultFileNameForDocument(dtsDocument, m_currDocument->FileExt(), true);
            MakeFileNameUnique(name);
            fileName.SetAsString(name);
        }
        break;
    }
    TField& createDate = dataSet.FieldByName(QStringLiteral("createdate"));
    if (createDate.IsNull())
        createDate.SetAsDateTime(GetFileOriginDate(fileName.AsString()));
    if (!DBImportRunning() && OnCreateNewDocument)
        OnCreateNewDocument(this);
}

void TArchiveDB::checkEditedDocument(TDataSet& dataSet)
{
    const QString applName = dataSet.FieldByName(kApplName).AsString();
    if (applName != m_applNameBeforeEdit && (ApplDBIsSynchron() || m_applDB->LocateApplication(applName)))
        dataSet.FieldByName(kDocType).SetAsString(m_applDB->TableAppl().FieldByName(kDocType).AsString());
    TField& state = dataSet.FieldByName(kState);
    const QString newState = state.AsString();
    if (newState != m_stateBeforeEdit &&
        DocStateLockedFor({QStringLiteral("ActHiddenDocEditAtt"), QStringLiteral("ActHiddenDocEditState")}, newState) &&
        !AllowUserToUnlockCurrDoc()) {
        const QString question = SafeFormat(LoadResString(rsArchiveLockQuestion), {newState}) +
                                 QStringLiteral("\r\n") + LoadResString(rsContinueQuestion);
        if (MessageDlgText(nullptr, question, TMsgDlgType::mtWarning, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}) != mrYes) {
            // The field is read-only for this user; the old state goes back in all the same.
            const bool readOnly = state.ReadOnly();
            state.SetReadOnly(false);
            state.SetAsString(m_stateBeforeEdit);
            state.SetReadOnly(readOnly);
        }
    }
}

void TArchiveDB::renameToDefaultName(TDataSet& dataSet)
{
    const TConfiguration* config = Configuration();
    if (!config || !config->DefaultForExistingFile() || DBImportRunning() || m_lastPostedDocIsNewDoc ||
        IsSynchronArchive() || !FileExistsForDefaultName(m_currDocument->FileName()) ||
        isExemptFromDefaultName(*config, dataSet) ||
        m_currDocument->HasClone() ||
        dataSet.FieldByName(kDocID).AsInteger() != m_lastPostedDocID)
        return;
    const QString current = m_currDocument->FileName();
    QString newName;
    try {
        newName = CreateDefaultFileNameForDocument(m_docTableSource, m_currDocument->FileExt(), true);
    } catch (const EZeError& e) {
        ShowErrorMessage(e.message());
        newName = current;
    }
    if (IsSameFileOrNumbered(newName, current))
        return;
    MakeFileNameUnique(newName);
    RenameCurrDocumentFile(newName, false);
}

void TArchiveDB::warnOfTemporaryFile(TDataSet& dataSet)
{
    const QString fileName = dataSet.FieldByName(kFileName).AsString();
    if (isTemporaryFile(fileName, temporaryFolders()))
        showFileInTempFolder(fileName);
}

QStringList TArchiveDB::temporaryFolders()
{
    return {GetTempDir(), GetProgramTempDir()};
}

bool TArchiveDB::isTemporaryFile(const QString& fileName, const QStringList& folders)
{
    return !fileName.isEmpty() && QFileInfo::exists(fileName) &&
           std::any_of(folders.begin(), folders.end(),
                       [&fileName](const QString& folder) { return IsFileInFolder(fileName, folder, true); });
}

void TArchiveDB::showFileInTempFolder(const QString& fileName)
{
    MessageDlgText(nullptr, SafeFormat(LoadResString(rsArchiveFileInTempFolder), {fileName}), TMsgDlgType::mtWarning,
                   TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

void TArchiveDB::auditChangedAttributes()
{
    if (m_lastPostedDocIsNewDoc || DocRecentlyAdded(-1) || !HasGoBDMode(false))
        return;
    QStringList changes;
    if (!m_currDocument->RevisionFieldModified(false, &changes) || changes.isEmpty())
        return;
    const QString text = changes.join(QStringLiteral(", "));
    // The audit rows are stored with the record or not at all.
    beginPostTransaction();
    try {
        if (text.size() > kMaxAttrChange) {
            for (const QString& change : changes)
                m_currDocument->WriteAuditLog(adlAttrMod, {}, {}, {}, {}, change);
        } else {
            m_currDocument->WriteAuditLog(adlAttrMod, {}, {}, {}, {}, text);
        }
    } catch (...) {
        rollbackPostTransaction();
        throw;
    }
}

void TArchiveDB::beginPostTransaction()
{
    // A post that never reached its end leaves no transaction for this one to join.
    rollbackPostTransaction();
    if (Connection().InTransaction())
        return;
    Connection().StartTransaction();
    m_postTransaction = true;
}

void TArchiveDB::commitPostTransaction()
{
    if (!m_postTransaction)
        return;
    m_postTransaction = false;
    try {
        Connection().Commit();
    } catch (...) {
        // An open transaction nobody owns would take in every later write.
        if (Connection().InTransaction())
            Connection().Rollback();
        throw;
    }
}

void TArchiveDB::rollbackPostTransaction()
{
    if (!m_postTransaction)
        return;
    m_postTransaction = false;
    Connection().Rollback();
}

}  // namespace zv
