// Opening, the close check and closing of an archive, and the schema version it reads.

#include <algorithm>

#include <QCoreApplication>
#include <QThread>

#include "archive/archive_db.h"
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

int leadingNumber(const QString& text)
{
    bool ok = false;
    const int n = text.section(u'.', 0, 0).trimmed().toInt(&ok);
    return ok ? n : 0;
}

QString contentTextOf(TDataSet& dataSet)
{
    auto* query = dynamic_cast<TFDQueryDocument*>(&dataSet);
    return query ? query->ContentText() : QString();
}

const QString kContentText = QStringLiteral("contenttext");

}  // namespace

quint8 TArchiveDB::ReadDBVersion()
{
    int version = 0;
    const QString option = ReadOption(QStringLiteral("DBVersion"));
    if (!option.isEmpty()) {
        bool ok = false;
        version = option.trimmed().toInt(&ok);
        if (!ok)
            version = 0;
    } else {
        const int programVersion = leadingNumber(ReadOption(QStringLiteral("VersionLong")));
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

    TAdaptableDatabase::Open();
    try {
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
        DocFileHooks().SetSaveWordCount(m_queryDoc->FindField(QStringLiteral("filewordcount")) != nullptr);
        LoadArchiveSpecificCfg();
        const TConfiguration* config = Configuration();
        m_defineAccessRights =
            config && config->DefineAccessRights && m_queryDoc->FindField(QStringLiteral("accessrights"));
        if (TFileSecurity* security = FileSecurity())
            security->InitDBRowAccessRights();
        setFullTextEngine();
        m_documentTemplates.reset();
        m_documentTemplates = std::make_unique<TDocumentTemplates>(*this);
        m_sysTaskThread = CreateSysTaskThread(*this);
        m_operationUndoList = CreateOperationUndoList(Connection());
        passContactLookupFields();
    } catch (...) {
        // An archive that cannot be used is left closed.
        Close();
        throw;
    }
}

void TArchiveDB::installSharedRules()
{
    // The same rules hold for every archive, so they stay when this one closes: a short-lived
    // archive of an import must not take them from the data module's archive.
    InstallSpecialFieldHook([](const QString& fieldName) {
        return IsSpecialFieldInTemplateTable(fieldName) || IsSpecialFieldInTrashTable(fieldName);
    });
    InstallTemplateFieldPredicate(&FieldClass::IsTemplateField);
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

void TArchiveDB::ConvertOldDB(quint8 version)
{
    Q_UNUSED(version);
}

void TArchiveDB::LoadArchiveSpecificCfg() {}

void TArchiveDB::readWormMode()
{
    const QString mode = ReadOption(QStringLiteral("WORM-Mode"));
    if (mode.compare(QLatin1String("RdxRetention"), Qt::CaseInsensitive) == 0)
        m_wormMode = wormRdxRetention;
    else if (mode.compare(QLatin1String("AuditProof"), Qt::CaseInsensitive) == 0)
        m_wormMode = wormAuditProof;
    else
        m_wormMode = wormNone;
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
            const qsizetype at = selectFieldNames.indexOf(u',' + kContentText, 0, Qt::CaseInsensitive);
            if (at >= 0)
                selectFieldNames.remove(at, kContentText.size() + 1);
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
    m_operationUndoList.reset();
    stopSysTaskThread();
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
    std::unique_ptr<TSysTaskThread> worker = std::move(m_sysTaskThread);
    try {
        worker->Wake();
        worker->Terminate();
        DoWriteStatusBar(UpperFirstChar(LoadResString(rsPleaseWait)) + QStringLiteral(" (SysTaskThread.WaitFor)..."));
        // The worker may wait for a call it queued to this thread: serve queued calls (and no
        // user input) until it has ended.
        const bool onMainThread = QCoreApplication::instance() &&
                                  QThread::currentThread() == QCoreApplication::instance()->thread();
        while (!worker->WaitFor(20)) {
            if (onMainThread)
                QCoreApplication::sendPostedEvents();
        }
        worker.reset();
        DoWriteStatusBar({});
    } catch (...) {
        // Stopping the worker never keeps the archive from closing.
        try {
            DoWriteStatusBar({});
        } catch (...) {
        }
    }
}

}  // namespace zv
