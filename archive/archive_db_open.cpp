// Making and freeing an archive object, opening, the close check and closing, and the schema
// version it reads.

#include <algorithm>

#include <QCoreApplication>
#include <QThread>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "archive/contact_lookup.h"
#include "archive/fulltext_retrieval.h"
#include "archive/systask_thread.h"
#include "database/application/appl_database.h"
#include "database/application/appl_upgrade.h"
#include "database/dataaccess/fd_connection.h"
#include "database/doc_file_attributes.h"
#include "database/document_templates.h"
#include "database/field_attr.h"
#include "database/field_attrs.h"
#include "database/record_routines.h"
#include "foundation/exceptions.h"
#include "foundation/files/file_security.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/form_progress.h"
#include "foundation/ui_seams.h"

namespace zv {

namespace {

// The schema version an archive without option "DBVersion" has, by the main number of the
// program version that last wrote it.
int dbVersionOfProgramVersion(int programVersion, bool docFldHasMultiSelect)
{
    switch (programVersion) {
    case 6: return docFldHasMultiSelect ? 6 : 5;
    case 7: return 6;
    case 8: return 7;
    case 9:
    case 10: return 8;
    case 11: return 9;
    case 12: return 10;
    case 13:
    case 14:
    case 15: return 11;
    default: return 0;
    }
}

QString contentTextOf(TDataSet& dataSet)
{
    auto* query = dynamic_cast<TFDQueryDocument*>(&dataSet);
    return query ? query->ContentText() : QString();
}

const QString kContentText = QStringLiteral("contenttext");

}  // namespace

TArchiveDB::TArchiveDB(QObject* owner)
    : TAdaptableDatabase(dbcatDocument, owner)
{
    Connection().SetTag(3);
    SetFieldAttrsTableName(QStringLiteral("docfld"));
    SetContentTypeCaption(LoadResString(rsArchiveDocuments));
    const TConfiguration* config = Configuration();
    m_retentionPeriods = std::make_unique<TRetentionPeriods>((config ? config->CommonFilesPath : QString()) +
                                                             QStringLiteral("retention-period.ini"));

    m_queryDoc = std::make_unique<TFDQueryDocument>(this);
    TFDQueryDocument& queryDoc = *m_queryDoc;
    queryDoc.BeforeEdit = [this](TDataSet& d) { QueryDocBeforeEdit(d); };
    queryDoc.AfterInsert = [this](TDataSet& d) { QueryDocAfterInsert(d); };
    queryDoc.BeforeScroll = [this](TDataSet& d) { QueryDocBeforeScroll(d); };
    queryDoc.AfterScroll = [this](TDataSet& d) { QueryDocAfterScroll(d); };
    queryDoc.BeforePost = [this](TDataSet& d) { QueryDocBeforePost(d); };
    queryDoc.OnPostError = [this](TDataSet& d, EDatabaseError& e, TDataAction& a) { QueryDocPostError(d, e, a); };

    m_queryFldTempl = CreateFDQuery();
    m_tableID = CreateFDTable(QStringLiteral("identno"));
    // A second writer of a counter waits for the row lock or fails.
    m_tableID->UpdateOptions().LockMode = lmPessimistic;
    m_tableID->UpdateOptions().LockPoint = lpImmediate;
    m_tableID->UpdateOptions().LockWait = true;
    m_queryDocVers = CreateFDQuery();
    m_queryDocVers->BeforePost = [this](TDataSet& d) { QueryDocVersBeforePost(d); };
    m_queryDocVers->AfterPost = [this](TDataSet& d) { QueryDocVersAfterPost(d); };
    m_queryDocVers->OnPostError = [this](TDataSet& d, EDatabaseError& e, TDataAction& a) {
        QueryDocVersPostError(d, e, a);
    };

    queryDoc.BeforeOpen = [this](TDataSet& d) { QueryDocBeforeOpen(d); };
    queryDoc.AfterOpen = [this](TDataSet& d) { QueryDocAfterOpen(d); };
    queryDoc.AfterPost = [this](TDataSet& d) { QueryDocAfterPost(d); };
    queryDoc.BeforeInsert = [this](TDataSet& d) { QueryDocBeforeInsert(d); };

    m_currDocument = std::make_unique<TArchiveDocument>(*this, queryDoc);
    m_fullTextRetrieval = std::make_unique<TFullTextRetrieval>(*this, Connection(), queryDoc);
}

TArchiveDB::~TArchiveDB()
{
    try {
        Close();
    } catch (const EZeError& e) {
        // A failing close must not end the program while the object goes.
        WriteErrorLog(QStringLiteral("TArchiveDB.Destroy: ") + e.message());
    } catch (const std::exception& e) {
        WriteErrorLog(QStringLiteral("TArchiveDB.Destroy: ") + QString::fromLocal8Bit(e.what()));
    }
    m_queryDocVers.reset();
    // The view and the full-text object keep references to the document query.
    m_currDocument.reset();
    m_fullTextRetrieval.reset();
    m_queryDoc.reset();
    m_queryFldTempl.reset();
    m_tableID.reset();
    m_newDocIDsSinceOpen.clear();
    m_retentionPeriods.reset();
}

quint8 TArchiveDB::ReadDBVersion()
{
    int version = 0;
    const QString option = ReadOption(QStringLiteral("DBVersion"));
    if (!option.isEmpty()) {
        version = ApplDBVersionFromOption(option);
    } else {
        const int programVersion = MajorVersionNumber(ReadOption(QStringLiteral("VersionLong")));
        const bool multiSelect =
            programVersion == 6 && FieldExists(QStringLiteral("docfld"), QStringLiteral("multiselect"));
        version = dbVersionOfProgramVersion(programVersion, multiSelect);
        if (version == 11)
            WriteOption(QStringLiteral("DBVersion"), QStringLiteral("11"));
    }
    if (version == 0 || version > kArchiveDBVersion) {
        const QString text = TConfiguration::CurrUsingGermanResources()
                                 ? LoadResString(rsArchiveUnknownVersion)
                                 : SafeFormat(LoadResString(rsNotDetermined), {LoadResString(rsVersionWord)});
        ShowErrorMessage(text + QStringLiteral("\r\n") + DBFileName(), {}, 0, false, TMsgDlgType::mtWarning);
    }
    return static_cast<quint8>(std::clamp(version, 0, 255));
}

void TArchiveDB::Open()
{
    m_ignoreMaxRecords = false;
    if (GetConnected())
        return;
    if (!m_applDB)
        throw EDeveloperError(LoadResString(rsApplDatabaseNotAssigned));
    SetDocTableSource(dtsDocument);
    m_searchCount = 0;
    m_docImportRunning = 0;
    m_previewDisableCount = 0;
    m_queryDocDisallowScroll = false;
    m_docImpNewIDs.clear();
    m_lastDocumentSearch.clear();
    m_lastPostedDocID = -1;
    m_newDocID = -1;
    m_newDocIDsSinceOpen.clear();

    try {
        TAdaptableDatabase::Open();
        installSharedRules();
        if (DBVersion() < kArchiveDBVersion) {
            ConvertOldDB(DBVersion());
            SetDBVersion(ReadDBVersion());
            if (DBVersion() < kArchiveDBVersion)
                closeNotConverted({});
        }
        if (ReadOption(QStringLiteral("StoredProzedureVersion")) != u"1") {
            try {
                CreateOrAlterStoredProcedures(false);
            } catch (const EZeError& e) {
                // The engines that need the procedures refuse the archive below.
                WriteErrorLog(QStringLiteral("TArchiveDB.Open: CreateOrAlterStoredProcedures: ") + e.message());
            }
            const TDBDriver driver = DBDriver();
            if (ReadOption(QStringLiteral("StoredProzedureVersion")) != u"1" &&
                (driver == dbdFBSrv || driver == dbdMSSQL || driver == dbdMySQL))
                closeNotConverted(QStringLiteral("Stored Procedure"));
        }
        readWormMode();
        m_retentionPeriods->RefreshData(false);
        if (OnCaptionChange)
            OnCaptionChange(this);
        CreateFieldAttrs();
        readDocTableColumns();
        ApplySharedSettings();
        setFullTextEngine();
        m_documentTemplates.reset();
        m_documentTemplates = std::make_unique<TDocumentTemplates>(*this);
        m_sysTaskThread = CreateSysTaskThread(*this);
        m_operationUndoList = CreateOperationUndoList(Connection());
    } catch (...) {
        // An archive that cannot be used is left closed.
        Close();
        throw;
    }
}

void TArchiveDB::ApplySharedSettings()
{
    LoadArchiveSpecificCfg();
    const TConfiguration* config = Configuration();
    m_defineAccessRights =
        config && config->DefineAccessRights && m_queryDoc->FindField(QStringLiteral("accessrights"));
    if (TFileSecurity* security = FileSecurity())
        security->InitDBRowAccessRights();
    DocFileHooks().SetSaveWordCount(m_queryDoc->FindField(QStringLiteral("filewordcount")) != nullptr);
    passContactLookupFields();
}

void TArchiveDB::installSharedRules()
{
    // The same rules hold for every archive, so they stay when this one closes: a short-lived
    // archive of an import must not take them from the data module's archive.
    InstallSpecialFieldHook([](const QString& fieldName) {
        return IsSpecialFieldInTemplateTable(fieldName) || IsSpecialFieldInTrashTable(fieldName);
    });
    InstallTemplateFieldPredicate(&FieldClass::IsTemplateField);
    // The capture services read this hook on worker threads: write it only when it is not ours.
    using ContentTextReader = QString (*)(TDataSet&);
    const ContentTextReader* installed = DocFileHooks().DocumentContentText.target<ContentTextReader>();
    if (!installed || *installed != &contentTextOf)
        DocFileHooks().DocumentContentText = &contentTextOf;
}

void TArchiveDB::closeNotConverted(const QString& detail)
{
    Close();
    QString text = SafeFormat(LoadResString(rsApplNotConverted), {LoadResString(rsArchiveDatabase)});
    if (!detail.isEmpty())
        text += QStringLiteral("\r\n") + detail;
    throw EZeError(text);
}

void TArchiveDB::readDocTableColumns()
{
    // A query without rows gives the columns of the document table.
    ExecuteQueryDoc(QStringLiteral("SELECT * FROM document WHERE docid=0"), semOpen);
    m_queryDoc->RemoveFixedRecord(QStringLiteral("-2"));
    const QString allFieldNames = m_queryDoc->FieldNames().join(u',');
    QString selectFieldNames = allFieldNames;
    const bool contentTextExists = m_queryDoc->FindField(kContentText) != nullptr;
    if (contentTextExists) {
        // The content text is read on demand unless its field is shown.
        const TFieldAttr* attr = FieldAttrs() ? FieldAttrs()->GetDBFieldByName(kContentText) : nullptr;
        if (!attr || !attr->Visible()) {
            // Only the column itself goes, not another whose name begins the same.
            QStringList names = selectFieldNames.split(u',');
            for (qsizetype i = 1; i < names.size(); ++i) {
                if (names[i].compare(kContentText, Qt::CaseInsensitive) == 0) {
                    names.removeAt(i);
                    break;
                }
            }
            selectFieldNames = names.join(u',');
        }
    }
    m_queryDoc->SetDocTableColumns(contentTextExists, allFieldNames, selectFieldNames);
}

void TArchiveDB::setFullTextEngine()
{
    if (DBDriver() == dbdSQLite)
        m_fullTextRetrieval->SetFtiEngine(ftieSQLite);
    else if (DBDriver() == dbdMSSQL && m_queryDoc->ContentTextExists())
        m_fullTextRetrieval->SetFtiEngine(ftieSqlEngine);
    else
        m_fullTextRetrieval->SetFtiEngine(ftieClient);
}

void TArchiveDB::passContactLookupFields()
{
    const TFieldAttr* field = FieldAttrs() ? FieldAttrs()->GetDBFieldByName(QStringLiteral("contactguid")) : nullptr;
    if (!field)
        return;
    auto* contacts = dynamic_cast<IContactLookupFields*>(m_applDB->ContactDB());
    if (contacts)
        contacts->SetLookupFields(QString(field->Syntax).replace(u';', u','));
}

bool TArchiveDB::CanClose()
{
    bool canClose = true;
    const int waiting = m_fullTextRetrieval->UpdateThreadRunning() ? 0 : m_fullTextRetrieval->QueuedItemCount();
    if (waiting > 0) {
        m_fullTextRetrieval->ExecuteUpdateThread();
        canClose = false;
    } else {
        canClose = !m_fullTextRetrieval->UpdateThreadRunning();
    }
    if (m_sysTaskThread && m_sysTaskThread->ExecutingTask())
        canClose = false;
    return canClose;
}

void TArchiveDB::Close()
{
    ++m_openGeneration;
    if (GetConnected())
        rollbackPostTransaction();
    m_postTransaction = false;
    m_operationUndoList.reset();
    stopSysTaskThread();
    // A worker still running, or started later, would write this archive's words into the next
    // archive opened on this object.
    if (m_fullTextRetrieval)
        m_fullTextRetrieval->StopUpdateThread();
    m_wormMode = wormUnknown;
    if (!GetConnected())
        return;
    TAdaptableDatabase::Close();
    if (OnCaptionChange)
        OnCaptionChange(this);
    if (TConfiguration* config = Configuration())
        config->ResetArchiveSettings();
    if (TFileSecurity* security = FileSecurity())
        security->SetUseArchiveOpt(false);
    m_documentTemplates.reset();
}

void TArchiveDB::stopSysTaskThread()
{
    if (!m_sysTaskThread)
        return;
    try {
        m_sysTaskThread->Wake();
        m_sysTaskThread->Terminate();
        DoWriteStatusBar(UpperFirstChar(LoadResString(rsPleaseWait)) + QStringLiteral(" (SysTaskThread.WaitFor)..."));
        // The worker may wait for a call it queued to this thread: serve queued calls (and no
        // user input) until it has ended. It stays the archive's worker meanwhile.
        const bool onMainThread = QCoreApplication::instance() &&
                                  QThread::currentThread() == QCoreApplication::instance()->thread();
        while (!m_sysTaskThread->WaitFor(20)) {
            if (onMainThread)
                QCoreApplication::sendPostedEvents();
        }
        m_sysTaskThread.reset();
        DoWriteStatusBar({});
    } catch (...) {
        // Stopping the worker never keeps the archive from closing; the worker object ends its
        // thread itself when it is freed.
        m_sysTaskThread.reset();
        try {
            DoWriteStatusBar({});
        } catch (...) {
        }
    }
}

}  // namespace zv
