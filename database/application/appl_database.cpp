#include "database/application/appl_database.h"

#include <algorithm>
#include <utility>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QScopeGuard>

#include "database/application/appl_archive.h"
#include "database/application/appl_scheduler.h"
#include "database/application/appl_schema.h"
#include "database/application/appl_templates.h"
#include "database/application/appl_upgrade.h"
#include "database/auto_registration.h"
#include "database/dataaccess/sql_preprocessor.h"
#include "database/db_files.h"
#include "database/doc_type_commands.h"
#include "database/letter_codes.h"
#include "database/sql_helpers.h"
#include "foundation/platform/accounts.h"
#include "foundation/settings/configuration.h"
#include "foundation/platform/file_types.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"

namespace zv {

namespace {

const QString kApplName = QStringLiteral("applname");

bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// The text of a column of the current row; empty without rows or column.
QString fieldText(TDataSet& dataSet, const QString& fieldName)
{
    if (!dataSet.Active() || dataSet.IsEmpty())
        return {};
    TField* field = dataSet.FindField(fieldName);
    return field ? field->AsString() : QString();
}

int applNameSize(TDataSet& table)
{
    TField* field = table.FindField(QStringLiteral("applname"));
    return field && field->Size() > 0 ? field->Size() : 40;
}

}  // namespace

TApplDatabase::TApplDatabase(QObject* owner) : TCustomZeDatabase(owner)
{
    Connection().SetTag(2);
    SetDatabaseCategory(dbcatAppl);
    const auto makeQuery = [this](const char* name, const char* sql) {
        auto query = CreateFDQuery();
        query->SetName(QLatin1String(name));
        query->SetSQL(QLatin1String(sql));
        return query;
    };
    // The detail queries show the rows of the current document type (syncDetails).
    m_tableAppl = makeQuery("TableAppl", "SELECT * FROM appl");
    m_tableCmd = makeQuery("TableCmd", "SELECT * FROM applcmd WHERE applname=:parApplName");
    m_tableFileExt = makeQuery("TableFileExt", "SELECT * FROM fileext WHERE applname=:parApplName");
    m_tableTemplate = makeQuery("TableTemplate", "SELECT * FROM template WHERE applname=:parApplName");
    m_queryResource = makeQuery("QueryResource", "SELECT * FROM resource");
    m_queryScheduler = std::make_unique<TFDQueryMaster>(this);
    m_queryScheduler->SetName(QStringLiteral("QueryScheduler"));

    const std::pair<TFDQuery*, const char*> posting[] = {
        {m_tableAppl.get(), "appl"}, {m_tableCmd.get(), "applcmd"}, {m_tableFileExt.get(), "fileext"},
        {m_tableTemplate.get(), "template"}};
    for (const auto& [query, table] : posting) {
        query->OnPostError = [this, table](TDataSet& ds, EDatabaseError&, TDataAction& action) {
            tablePostError(ds, QLatin1String(table), action);
        };
    }

    // The detail queries follow the current document type.
    m_tableAppl->AfterScroll = [this](TDataSet&) { syncDetails(); };
    m_tableAppl->AfterCancel = [this](TDataSet&) { syncDetails(); };
    m_tableAppl->AfterInsert = [this](TDataSet&) { tableApplAfterInsert(); };
    m_tableAppl->AfterEdit = [this](TDataSet&) { m_applIsNewRecord = false; };
    m_tableAppl->BeforePost = [this](TDataSet&) { tableApplBeforePost(); };
    m_tableAppl->AfterPost = [this](TDataSet&) { tableApplAfterPost(); };
    m_tableAppl->BeforeDelete = [this](TDataSet&) { deleteDocType(); };
    m_tableAppl->AfterDelete = [this](TDataSet& ds) {
        syncDetails();
        if (OnTableApplModified)
            OnTableApplModified(ds);
    };

    m_tableCmd->AfterInsert = [](TDataSet& ds) {
        ds.FieldByName(QStringLiteral("changedir")).SetAsBoolean(false);
        ds.FieldByName(QStringLiteral("visible")).SetAsBoolean(true);
        ds.FieldByName(QStringLiteral("swshow")).SetAsInteger(1);
        ds.FieldByName(QStringLiteral("cmdtype")).SetAsString(QStringLiteral("D"));
        ds.FieldByName(QStringLiteral("termwait")).SetAsBoolean(false);
        ds.FieldByName(QStringLiteral("fileasparam")).SetAsBoolean(true);
    };
    m_tableCmd->BeforePost = [this](TDataSet&) { tableCmdBeforePost(); };
    m_tableCmd->AfterPost = [this](TDataSet&) {
        UpdateVisibleCmds();
        UpdateHasExecEvent();
    };
    const auto normalizeExt = [](TDataSet& ds) {
        TField& ext = ds.FieldByName(QStringLiteral("fileext"));
        ext.SetAsString(NormalizeFileExt(ext.AsString()));
    };
    m_tableFileExt->BeforePost = normalizeExt;
    m_tableTemplate->AfterPost = [this](TDataSet&) { tableTemplateAfterChange(); };
    m_tableTemplate->AfterDelete = [this](TDataSet&) { tableTemplateAfterChange(); };
    m_queryResource->AfterPost = [this](TDataSet&) {
        LoadListFromTable(QStringLiteral("resource"), QStringLiteral("username"), m_userNames, false);
    };
}

TApplDatabase::~TApplDatabase()
{
    try {
        Close();
    } catch (const std::exception&) {
        WriteErrorLog(QStringLiteral("TApplDatabase.Destroy"));
    }
}

TFileTypeProvider& TApplDatabase::FileTypes()
{
    if (!m_fileTypes)
        m_fileTypes = CreateDesktopFileTypeProvider();
    return *m_fileTypes;
}

void TApplDatabase::SetFileTypeProvider(std::unique_ptr<TFileTypeProvider> provider)
{
    m_fileTypes = std::move(provider);
}

// ---------------------------------------------------------------- lifecycle

void TApplDatabase::Open()
{
    WaitCursor wait;
    m_currUserResourceGuid = QUuid();
    TCustomZeDatabase::Open();
    m_detailName.clear();
    m_tableAppl->Open();
    syncDetails();
    LoadListFromTable(QStringLiteral("appl"), kApplName, m_applNames, true);
    LoadListFromTable(QStringLiteral("template"), QStringLiteral("templatename"), m_templateNames, true);

    if (DBVersion() < kApplDBVersion) {
        try {
            ConvertOldDB(DBVersion());
            SetDBVersion(ReadDBVersion());
            if (DBVersion() < kApplDBVersion)
                throw EZeError(SafeFormat(LoadResString(rsApplNotConverted), {LoadResString(rsApplDatabase)}));
        } catch (const EZeError& e) {
            if (!dynamic_cast<const EAbort*>(&e))
                ShowErrorMessage(e.message());
            Close();
            Connection().Params().Clear();
            return;
        }
    }

    m_queryResource->Open();
    LoadListFromTable(QStringLiteral("resource"), QStringLiteral("username"), m_userNames, false);
    const QString user = GetWinUserName();
    if (!m_userNames.contains(user, Qt::CaseInsensitive)) {
        m_currUserResourceGuid = AddUserResource(user, true);
        m_userNames << user;
        m_queryResource->Close();
        m_queryResource->Open();
    }
    m_userNames.sort(Qt::CaseInsensitive);
}

void TApplDatabase::Close()
{
    m_currUserResourceGuid = QUuid();
    m_applNames.clear();
    m_templateNames.clear();
    m_userNames.clear();
    m_detailName.clear();
    for (TFDQuery* q : {static_cast<TFDQuery*>(m_queryScheduler.get()), m_tableCmd.get(), m_tableFileExt.get(), m_tableTemplate.get(),
                        m_queryResource.get(), m_tableAppl.get()})
        q->Close();
    TCustomZeDatabase::Close();
}

void TApplDatabase::createTable(const char* name)
{
    const TApplTableDef* def = FindApplTableDef(QLatin1String(name));
    Connection().ExecSQL(ApplCreateTableSql(*def, DBDriver(), FullyQualifiedTableName(QLatin1String(name))));
}

void TApplDatabase::CreateTableAppl() { createTable("appl"); }
void TApplDatabase::CreateTableApplCmd() { createTable("applcmd"); }
void TApplDatabase::CreateTableFileExt() { createTable("fileext"); }
void TApplDatabase::CreateTableTemplate() { createTable("template"); }
void TApplDatabase::CreateTableDBList() { createTable("dblist"); }
void TApplDatabase::CreateTableScheduler() { createTable("scheduler"); }
void TApplDatabase::CreateTableResource() { createTable("resource"); }

bool TApplDatabase::CreateNewDatabase(bool defaultTypes)
{
    if (DBFileName().isEmpty())
        return false;
    SetForceExclusive(true);
    bool result = false;
    try {
        result = CreateEmptyDatabase(*this);
        if (!result) {
            SetForceExclusive(false);
            return false;
        }
        Connect(false);
        for (const TApplTableDef& table : ApplTableDefs())
            createTable(table.name);
        CreateOptionTable(true);
        if (defaultTypes) {
            try {
                Open();
                AutoRegistDocType(QStringLiteral("pdf"), false, QStringLiteral("PDF-Dokument"));
                AutoRegistSpecialDocType(dctEMail, false, QString());
                AutoRegistDocType(QStringLiteral("docx"), false,
                                  SafeFormat(LoadResString(rsDocTypeDefaultName), {QStringLiteral("Word")}));
                AutoRegistDocType(QStringLiteral("xlsx"), false, QStringLiteral("Excel-Tabelle"));
            } catch (...) {
                Close();
                throw;
            }
            Close();
        }
    } catch (const EZeError& e) {
        ShowErrorMessage(SafeFormat(LoadResString(rsApplCreateTablesFailed), {DBFileName()}) + u'\n' + e.message());
        result = false;
    }
    SetForceExclusive(false);
    Disconnect();
    return result;
}

void TApplDatabase::ImportDatabase(TApplDatabase& other)
{
    BeginDBImport();
    try {
        for (const QString& table : GetTableNames()) {
            if (table.compare(QLatin1String("dboption"), Qt::CaseInsensitive) == 0)
                continue;
            const auto source = other.CreateFDQuery();
            source->Open(QStringLiteral("SELECT * FROM ") + table);
            const auto destination = CreateFDQuery();
            destination->Open(QStringLiteral("SELECT * FROM ") + table);
            for (source->First(); !source->Eof(); source->Next()) {
                destination->Append();
                for (int i = 0; i < source->FieldCount(); ++i) {
                    TField& from = source->Fields(i);
                    if (TField* to = destination->FindField(from.FieldName()))
                        to->SetValue(from.Value());
                }
                destination->Post();
            }
        }
    } catch (...) {
        EndDBImport();
        throw;
    }
    EndDBImport();
}

void TApplDatabase::LoadListFromTable(const QString& tableName, const QString& columnName, QStringList& list,
                                      bool refreshPickList)
{
    list.clear();
    const bool isResource = tableName.compare(QLatin1String("resource"), Qt::CaseInsensitive) == 0;
    const QString user = isResource ? GetWinUserName() : QString();
    const auto query = CreateFDQuery();
    query->Open(QStringLiteral("SELECT * FROM ") + tableName);
    for (query->First(); !query->Eof(); query->Next()) {
        list << query->FieldByName(columnName).AsString();
        if (isResource && query->FieldByName(QStringLiteral("username")).AsString().compare(user, Qt::CaseInsensitive) == 0)
            m_currUserResourceGuid = query->FieldByName(QStringLiteral("rowguid")).AsGuid();
    }
    if (!refreshPickList || !m_archive || !m_archive->Connected())
        return;
    try {
        const QString field = columnName.compare(QLatin1String("templatename"), Qt::CaseInsensitive) == 0
                                  ? QStringLiteral("template")
                                  : columnName;
        m_archive->RefreshPickList(field);
    } catch (const std::exception&) {
        WriteErrorLogFmt(QStringLiteral("TApplDatabase.LoadListFromTable: %s %s"), {tableName, columnName});
    }
}

// A value cut to fit its column is lost; the log keeps it in full.
void TApplDatabase::tablePostError(TDataSet& dataSet, const QString& table, TDataAction& action)
{
    LogValuesToBeCut(dataSet, table);
    if (TruncateStringFields(dataSet, nullptr) > 0)
        action = daRetry;
}

void TApplDatabase::syncDetails()
{
    if (!m_tableAppl->Active())
        return;
    const QString name = fieldText(*m_tableAppl, kApplName);
    if (name == m_detailName && m_tableCmd->Active())
        return;
    m_detailName = name;
    for (TFDQuery* q : {m_tableCmd.get(), m_tableFileExt.get(), m_tableTemplate.get()}) {
        q->Close();
        q->ParamByName(QStringLiteral("parApplName")).SetValue(name);
        q->Open();
    }
}

// ---------------------------------------------------------------- document types

QString TApplDatabase::CurrApplName()
{
    return fieldText(*m_tableAppl, kApplName);
}

TDocType TApplDatabase::CurrDocType()
{
    if (!GetConnected() || !m_tableAppl->Active() || m_tableAppl->IsEmpty())
        return dctUnknown;
    return DocTypeFromField(m_tableAppl->FindField(QStringLiteral("doctype")));
}

TPreviewType TApplDatabase::CurrPreviewType()
{
    if (!GetConnected())
        return pvtNone;
    if (CurrDocType() == dctNote)
        return pvtEMail;
    const QString preview = fieldText(*m_tableAppl, QStringLiteral("docpreview"));
    return preview.isEmpty() ? pvtUnknown : PreviewTypeFromChar(preview.at(0));
}

bool TApplDatabase::LocateApplication(const QString& applName)
{
    if (!GetConnected() || !m_tableAppl->Active())
        return false;
    const QString name = applName.left(applNameSize(*m_tableAppl));
    if (!m_tableAppl->IsEmpty() && CurrApplName() == name)
        return true;
    return LocateApplicationByField(kApplName, name);
}

bool TApplDatabase::LocateApplicationByField(const QString& fieldName, const QString& value)
{
    return LocateNoRaise(*m_tableAppl, fieldName, value);
}

bool TApplDatabase::LocateApplicationForCurrDoc()
{
    try {
        if (!m_archive)
            return false;
        const QString name = m_archive->CurrentDocApplName();
        return CurrApplName() == name || LocateApplication(name);
    } catch (const std::exception&) {
        return false;
    }
}

bool TApplDatabase::LocateApplicationByType(TDocType docType)
{
    if (CurrDocType() == docType)
        return true;
    return LocateNoRaise(*m_tableAppl, QStringLiteral("doctype"), QString(DocTypeToChar(docType)));
}

TDocType TApplDatabase::GetDocType(const QString& applName)
{
    if (applName.isEmpty() || !GetConnected())
        return dctUnknown;
    try {
        const QString docType = Connection()
                                    .ExecSQLScalar(QStringLiteral("SELECT doctype FROM appl WHERE applname=:parApplName"),
                                                   {applName})
                                    .toString();
        return docType.size() == 1 ? DocTypeFromChar(docType.at(0)) : dctUnknown;
    } catch (const std::exception&) {
        return dctUnknown;
    }
}

void TApplDatabase::UpdateTableAppl(const QString& fieldName, const QString& value)
{
    TField& field = m_tableAppl->FieldByName(fieldName);
    if (field.AsString() == value)
        return;
    auto beforePost = std::move(m_tableAppl->BeforePost);
    m_tableAppl->BeforePost = nullptr;
    const auto reattach = qScopeGuard([&] { m_tableAppl->BeforePost = std::move(beforePost); });
    const bool startEdit = m_tableAppl->State() != dsEdit && m_tableAppl->State() != dsInsert;
    if (startEdit)
        m_tableAppl->Edit();
    field.SetAsString(value);
    if (startEdit)
        m_tableAppl->Post();
}

void TApplDatabase::UpdateNewApplName(const QString& oldName, const QString& newName)
{
    WaitCursor wait;
    for (const char* table : {"applcmd", "fileext", "template"}) {
        Connection().ExecSQL(QStringLiteral("UPDATE %1 SET applname=:parNew WHERE applname=:parOld").arg(QLatin1String(table)),
                             {newName, oldName});
    }
    m_detailName.clear();
    syncDetails();
    if (m_archive)
        renameDocuments(oldName, newName);
}

// Every document is posted on its own through the archive's query, so that the archive's
// events run for it; the query gets its own text back in every case.
void TApplDatabase::renameDocuments(const QString& oldName, const QString& newName)
{
    TFDQuery& query = m_archive->DocumentQuery();
    const QString savedSql = query.SQL();
    query.Close();
    query.DisableControls();
    const auto restore = qScopeGuard([&] {
        query.EnableControls();
        try {
            query.Close();
            query.Params().Clear();
            query.SetSQL(savedSql);
            query.Open();
        } catch (const std::exception&) {
            WriteErrorLogFmt(QStringLiteral("TApplDatabase.UpdateNewApplName: %s"), {savedSql});
        }
    });
    for (const char* table : {"document", "docarch"}) {
        query.Close();
        query.SetSQL(SafeFormat(QStringLiteral("SELECT * FROM %s WHERE %s=:parAppl"), {QLatin1String(table), kApplName}));
        query.ParamByName(QStringLiteral("parAppl")).SetAsString(oldName);
        query.Open();
        for (query.First(); !query.Eof(); query.Next()) {
            query.Edit();
            query.FieldByName(kApplName).SetAsString(newName);
            query.Post();
        }
    }
}

void TApplDatabase::GetApplCoboxItems(QStringList& values, QList<QImage>* images)
{
    values.clear();
    if (images)
        images->clear();
    if (!m_tableAppl->Active())
        return;
    const QString current = CurrApplName();
    m_tableAppl->DisableControls();
    const auto restore = qScopeGuard([&] {
        LocateNoRaise(*m_tableAppl, kApplName, current);
        m_tableAppl->EnableControls();
    });
    for (m_tableAppl->First(); !m_tableAppl->Eof(); m_tableAppl->Next()) {
        if (images)
            images->append(QImage::fromData(m_tableAppl->FieldByName(QStringLiteral("applimage")).AsBytes()));
        values << CurrApplName();
    }
}

bool TApplDatabase::ApplTableIsFiltered() const
{
    return m_tableAppl->Filtered() && !m_tableAppl->Filter().isEmpty();
}

QStringList TApplDatabase::GetApplNamesForExt(const QString& extensions)
{
    QStringList names;
    const QStringList exts = SplitExtensionList(extensions);
    if (exts.isEmpty())
        return names;
    QVariantList values;
    const QString condition = FileExtCondition(exts, values);
    const QString collate = DBDriver() == dbdSQLite ? QStringLiteral(" COLLATE NOCASE") : QString();
    const auto query = CreateFDQuery();
    for (const QString& sql : {QStringLiteral("SELECT applname FROM appl ") + condition + collate,
                               QStringLiteral("SELECT applname FROM fileext ") + condition}) {
        query->Close();
        query->SetSQL(sql);
        for (int i = 0; i < values.size(); ++i)
            query->ParamByName(QStringLiteral("parFileExt%1").arg(i + 1)).SetAsString(values.at(i).toString());
        query->Open();
        for (query->First(); !query->Eof(); query->Next())
            names << query->FieldByName(kApplName).AsString();
    }
    return names;
}

void TApplDatabase::FilterApplTableByExt(const QString& extensions)
{
    const QString filter = ApplNameFilterText(GetApplNamesForExt(extensions));
    SetQueryFilter(*m_tableAppl, filter.isEmpty() ? QStringLiteral("applname=NULL") : filter);
    syncDetails();
}

void TApplDatabase::FilterApplTableByCmd(TCommandName cmd, bool goBDMode)
{
    QChar letter;
    switch (cmd) {
    case cmdtNew: letter = u'N'; break;
    case cmdtOpen: letter = u'O'; break;
    case cmdtPrint: letter = u'P'; break;
    case cmdtUndefined:
    case cmdtPreview:
    case cmdtOther:
        throw EZeError(LoadResString(rsApplBadFilterCmd));
    }
    QString sql = QStringLiteral("SELECT applname FROM appl WHERE visiblecmds LIKE :parVisibleCmds");
    if (goBDMode)
        sql += SafeFormat(QStringLiteral(" AND (%0:s={s O} OR %0:s={s W})"), {QStringLiteral("doctype")});
    const auto query = CreateFDQuery();
    query->SetSQL(sql);
    query->ParamByName(QStringLiteral("parVisibleCmds")).SetAsString(u'%' + QString(letter) + u'%');
    query->Open();
    QStringList names;
    for (query->First(); !query->Eof(); query->Next())
        names << query->FieldByName(kApplName).AsString();
    SetQueryFilter(*m_tableAppl, ApplNameFilterText(names));
    syncDetails();
}

void TApplDatabase::FilterApplTableByType(TDocType docType)
{
    SetQueryFilter(*m_tableAppl, QStringLiteral("doctype='") + DocTypeToChar(docType) + u'\'');
    syncDetails();
}

void TApplDatabase::ClearFilterApplTable()
{
    if (!ApplTableIsFiltered())
        return;
    const QString current = CurrApplName();
    SetQueryFilter(*m_tableAppl, QString());
    LocateApplication(current);
    syncDetails();
}

void TApplDatabase::tableApplAfterInsert()
{
    m_applIsNewRecord = true;
    TDataSet& t = *m_tableAppl;
    t.FieldByName(QStringLiteral("doctype")).SetAsString(QStringLiteral("D"));
    t.FieldByName(QStringLiteral("visiblecmds")).SetAsString(QStringLiteral("NOP"));
    t.FieldByName(QStringLiteral("editrights")).SetAsBoolean(true);
    // A new type shows the first document image until it gets its own.
    const QByteArray image = docImage(0);
    if (!image.isEmpty())
        t.FieldByName(QStringLiteral("applimage")).SetAsBytes(image);
    syncDetails();
}

void TApplDatabase::tableApplBeforePost()
{
    TDataSet& t = *m_tableAppl;
    TruncateStringFields(t, nullptr);
    TField& ext = t.FieldByName(QStringLiteral("fileext"));
    ext.SetAsString(NormalizeFileExt(ext.AsString()));
    if (t.State() == dsInsert) {
        syncDetails();
        AddDefaultCmds(QString());
        t.FieldByName(QStringLiteral("docpreview")).SetAsString(QStringLiteral("A"));
        return;
    }
    if (isBlank(CurrApplName())) {
        ShowErrorMessageFmt(LoadResString(rsApplEnterName),
                            {LoadResString(rsApplArticleFem), LoadResString(rsApplApplication)});
        Abort();
    }
    switch (CurrDocType()) {
    case dctFile:
        if (isBlank(ext.AsString())) {
            ShowErrorMessageFmt(LoadResString(rsApplEnterValue),
                                {LoadResString(rsApplArticleFem), LoadResString(rsApplFileExt)});
            Abort();
        }
        break;
    case dctNote:
        t.FieldByName(QStringLiteral("docpreview")).SetAsString(QStringLiteral("K"));
        t.FieldByName(QStringLiteral("iconfile")).SetAsString(QCoreApplication::applicationFilePath());
        t.FieldByName(QStringLiteral("editrights")).SetAsBoolean(false);
        break;
    case dctUrl:
    case dctEMail:
        break;
    case dctUnknown: {
        QString text = LoadResString(rsApplUnknownDocType);
        if (!text.isEmpty())
            text[0] = text.at(0).toUpper();
        ShowErrorMessage(text + u' ' + fieldText(t, QStringLiteral("doctype")));
        break;
    }
    }
    TField& icon = t.FieldByName(QStringLiteral("iconfile"));
    if (icon.AsString().isEmpty()) {
        try {
            if (LocateNoRaise(*m_tableCmd, QStringLiteral("cmdname"), QLatin1String(kCmdOpen)))
                icon.SetAsString(m_tableCmd->FieldByName(QStringLiteral("applexe")).AsString());
        } catch (const std::exception&) {
            icon.Clear();
        }
    }
}

void TApplDatabase::tableApplAfterPost()
{
    syncDetails();
    LoadListFromTable(QStringLiteral("appl"), kApplName, m_applNames, true);
    if (OnTableApplModified)
        OnTableApplModified(*m_tableAppl);
    if (m_applIsNewRecord) {
        m_applIsNewRecord = false;
        AutoRegistTemplates(CurrApplName(), TemplateFolderOf(CurrentCommonFilesPath()));
    }
}

void TApplDatabase::deleteDocType()
{
    const QString name = CurrApplName();
    if (m_archive && m_archive->Connected()) {
        int active = 0;
        int archived = 0;
        {
            WaitCursor wait;
            m_archive->GetDocumentCount(name, active, archived);
        }
        if (active + archived > 0) {
            const QString text = SafeFormat(LoadResString(rsApplDeleteWithDocs), {name, active, archived});
            if (MessageDlgText(nullptr, text, TMsgDlgType::mtWarning, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0,
                               TMsgDlgBtn::mbNo) != mrYes)
                Abort();
        }
    }
    for (const char* table : {"applcmd", "fileext", "template"}) {
        Connection().ExecSQL(QStringLiteral("DELETE FROM %1 WHERE applname=:parApplName").arg(QLatin1String(table)),
                             {name});
    }
    m_detailName.clear();
    WriteErrorLogFmt(LoadResString(rsApplDocTypeDeleted), {name});
}

// ---------------------------------------------------------------- file extensions

TExtType TApplDatabase::CurrApplLocateExtension(const QString& fileExt)
{
    if (!GetConnected())
        return extNone;
    const QString ext = StripLeadingDot(fileExt);
    if (isBlank(ext))
        return extNone;
    if (ext.compare(fieldText(*m_tableAppl, QStringLiteral("fileext")), Qt::CaseInsensitive) == 0)
        return extDefault;
    return LocateNoRaise(*m_tableFileExt, QStringLiteral("applname;fileext"), QVariantList{CurrApplName(), ext})
               ? extAdditional
               : extNone;
}

TExtType TApplDatabase::FindApplicationForExt(const QString& fileExt)
{
    const QString ext = StripLeadingDot(fileExt);
    if (isBlank(ext))
        return extNone;
    if (LocateNoRaise(*m_tableAppl, QStringLiteral("fileext"), ext))
        return extDefault;
    for (m_tableAppl->First(); !m_tableAppl->Eof(); m_tableAppl->Next()) {
        const TExtType found = CurrApplLocateExtension(ext);
        if (found != extNone)
            return found;
    }
    return extNone;
}

TExtType TApplDatabase::ApplicationHasExtension(const QString& applName, const QString& ext)
{
    const QString e = StripLeadingDot(ext);
    if (isBlank(e))
        return extNone;
    if (applName == CurrApplName() && e.compare(fieldText(*m_tableAppl, QStringLiteral("fileext")), Qt::CaseInsensitive) == 0)
        return extDefault;
    const auto query = CreateFDQuery();
    query->SetSQL(QStringLiteral("SELECT fileext FROM appl WHERE applname=:parApplName"));
    query->ParamByName(QStringLiteral("parApplName")).SetAsString(applName);
    query->Open();
    if (query->IsEmpty())
        return extNone;
    if (query->FieldByName(QStringLiteral("fileext")).AsString().compare(e, Qt::CaseInsensitive) == 0)
        return extDefault;
    query->Close();
    query->SetSQL(QStringLiteral("SELECT applname FROM fileext WHERE fileext=:parFileExt AND applname=:parApplName"));
    query->ParamByName(QStringLiteral("parFileExt")).SetAsString(e);
    query->ParamByName(QStringLiteral("parApplName")).SetAsString(applName);
    query->Open();
    return query->IsEmpty() ? extNone : extAdditional;
}

QString TApplDatabase::GetApplNameForExt(const QString& fileExt)
{
    const QString ext = StripLeadingDot(fileExt.trimmed());
    if (ext.isEmpty())
        return {};
    for (const char* table : {"appl", "fileext"}) {
        const QVariant name = Connection().ExecSQLScalar(
            QStringLiteral("SELECT applname FROM %1 WHERE fileext=:parFileExt").arg(QLatin1String(table)), {ext});
        if (!name.isNull())
            return name.toString();
    }
    return {};
}

TDocType TApplDatabase::GetDocTypeByExt(const QString& fileExt)
{
    if (fileExt.isEmpty())
        return dctUnknown;
    return GetDocType(GetApplNameForExt(fileExt));
}

QString TApplDatabase::GetApplExtList(const QString& applName, bool forOpenDlg)
{
    const QString current = CurrApplName();
    const bool isCurrent = applName.compare(current, Qt::CaseInsensitive) == 0;
    QString text;
    if (isCurrent || LocateApplication(applName)) {
        QList<TDlgExtension> additional;
        for (m_tableFileExt->First(); !m_tableFileExt->Eof(); m_tableFileExt->Next())
            additional.append({fieldText(*m_tableFileExt, QStringLiteral("fileext")),
                               fieldText(*m_tableFileExt, QStringLiteral("dlgfiltername"))});
        text = BuildApplExtList(applName, fieldText(*m_tableAppl, QStringLiteral("fileext")), additional, forOpenDlg);
    } else if (forOpenDlg) {
        text = AllFilesDlgFilter();
    }
    if (!isCurrent)
        LocateApplication(current);
    return text;
}

QString TApplDatabase::GetDefaultDlgFilter()
{
    return BuildDlgFilter(CurrApplName(), fieldText(*m_tableAppl, QStringLiteral("fileext")));
}

QString TApplDatabase::GetSendtoDlgFilter(const QString& currFileName)
{
    const QString ext = QFileInfo(currFileName).suffix();
    QString name;
    if (ext.compare(fieldText(*m_tableAppl, QStringLiteral("fileext")), Qt::CaseInsensitive) == 0)
        name = CurrApplName();
    else if (LocateNoRaise(*m_tableFileExt, QStringLiteral("fileext"), ext))
        name = fieldText(*m_tableFileExt, QStringLiteral("dlgfiltername"));
    if (name.isEmpty())
        name = UnknownExtDisplayName(ext);
    return BuildDlgFilter(name, ext);
}

QString TApplDatabase::GetFileextApplnameList(QStringList* strings)
{
    QString result = QStringLiteral(".");
    if (!GetConnected())
        return result;
    const auto query = CreateFDQuery();
    for (const char* table : {"fileext", "appl"}) {
        query->Close();
        query->Open(QStringLiteral("SELECT applname, fileext FROM %1").arg(QLatin1String(table)));
        for (query->First(); !query->Eof(); query->Next()) {
            const QString ext = query->FieldByName(QStringLiteral("fileext")).AsString().toLower();
            if (ext.isEmpty())
                continue;
            if (strings) {
                const QString key = u'.' + ext;
                const QString entry = key + u'=' + query->FieldByName(kApplName).AsString();
                const auto at = std::find_if(strings->begin(), strings->end(), [&](const QString& s) {
                    return s.section(u'=', 0, 0).compare(key, Qt::CaseInsensitive) == 0;
                });
                if (at == strings->end())
                    strings->append(entry);
                else
                    *at = entry;
            }
            AppendExtToDottedList(result, ext);
        }
    }
    return result;
}

// ---------------------------------------------------------------- commands

bool TApplDatabase::LocateCmd(const QString& cmd)
{
    return LocateNoRaise(*m_tableCmd, QStringLiteral("applname;cmdname"), QVariantList{CurrApplName(), cmd});
}

QStringList TApplDatabase::GetCurrCmdNames()
{
    QStringList names;
    if (!m_tableCmd->Active())
        return names;
    const int recNo = m_tableCmd->RecNo();
    for (m_tableCmd->First(); !m_tableCmd->Eof(); m_tableCmd->Next())
        names << fieldText(*m_tableCmd, QStringLiteral("cmdname"));
    if (recNo > 0)
        m_tableCmd->SetRecNo(recNo);
    return names;
}

TCommandName TApplDatabase::CurrCmdNameType()
{
    return CommandNameFromStr(fieldText(*m_tableCmd, QStringLiteral("cmdname")));
}

bool TApplDatabase::CmdIsVisible(TCommandName cmd, const QString& otherCmd)
{
    const QString letters = fieldText(*m_tableAppl, QStringLiteral("visiblecmds"));
    switch (cmd) {
    case cmdtNew: return letters.contains(u'N');
    case cmdtOpen: return letters.contains(u'O');
    case cmdtPrint: return letters.contains(u'P');
    case cmdtPreview: {
        const TPreviewType preview = CurrPreviewType();
        return preview != pvtUnknown && preview != pvtNone;
    }
    case cmdtOther: {
        if (otherCmd.compare(QLatin1String(kCmdListAssociatedFiles), Qt::CaseInsensitive) == 0)
            return letters.contains(u'L');
        try {
            const QVariant visible = Connection().ExecSQLScalar(
                QStringLiteral("SELECT visible FROM applcmd WHERE applname=:parApplName AND cmdname=:parCmdName"),
                {CurrApplName(), otherCmd});
            return visible.toString() == u"T";
        } catch (const std::exception&) {
            return false;
        }
    }
    case cmdtUndefined:
        return false;
    }
    return false;
}

bool TApplDatabase::CurrApplCanExecute(TCommandName cmd, const QString& otherCmd)
{
    switch (cmd) {
    case cmdtNew:
    case cmdtOpen:
    case cmdtPrint:
    case cmdtPreview:
        return CmdIsVisible(cmd, QString());
    case cmdtOther:
        return CmdIsVisible(cmd, otherCmd);
    case cmdtUndefined:
        return false;
    }
    return false;
}

QString TApplDatabase::CurrApplExe()
{
    TApplExeRequest request;
    request.docType = CurrDocType();
    request.cmdType = fieldText(*m_tableCmd, QStringLiteral("cmdtype"));
    request.applExe = fieldText(*m_tableCmd, QStringLiteral("applexe"));
    request.fileExt = fieldText(*m_tableAppl, QStringLiteral("fileext"));
    if (m_archive && m_archive->Connected()) {
        try {
            request.typeOfCurrentDoc = m_archive->CurrentDocApplName().compare(CurrApplName(), Qt::CaseInsensitive) == 0;
            if (request.typeOfCurrentDoc)
                request.currentDocFile = m_archive->CurrentDocFileName();
        } catch (const std::exception&) {
            request.typeOfCurrentDoc = false;
        }
    }
    return ResolveApplExe(request, [](const QString& fileName) { return GetAssociatedProgram(fileName); });
}

bool TApplDatabase::ExecuteCurrApplication(const QString& param)
{
    const QString exe = CurrApplExe();
    if (m_tableCmd->Active() && !m_tableCmd->IsEmpty() && m_tableCmd->FieldByName(QStringLiteral("changedir")).AsBoolean()) {
        const QString folder = QFileInfo(exe).absolutePath();
        if (!QDir::setCurrent(folder))
            throw EZeError(SafeFormat(LoadResString(rsApplChangeDirFailed), {folder}));
    }
    const int show = m_tableCmd->Active() && !m_tableCmd->IsEmpty()
                         ? m_tableCmd->FieldByName(QStringLiteral("swshow")).AsInteger()
                         : 1;
    return ShellExecuteShowError(QStringLiteral("open"), exe, param, show, false);
}

QString TApplDatabase::GetCmdNameForExecEvent(const QString& applName, const QString& eventName)
{
    try {
        if (applName.compare(CurrApplName(), Qt::CaseInsensitive) == 0 &&
            !m_tableAppl->FieldByName(QStringLiteral("hasexecevent")).AsBoolean())
            return {};
        // The commands shown are those of the current type only; the current command stays.
        TFDQuery& t = *m_tableCmd;
        const int applCol = t.FieldByName(kApplName).FieldNo() - 1;
        const int eventCol = t.FieldByName(QStringLiteral("execevent")).FieldNo() - 1;
        const int nameCol = t.FieldByName(QStringLiteral("cmdname")).FieldNo() - 1;
        for (int row = 0; row < t.RecordCount(); ++row) {
            if (t.RowValue(row, applCol).toString() == applName && t.RowValue(row, eventCol).toString() == eventName)
                return t.RowValue(row, nameCol).toString();
        }
    } catch (const std::exception&) {
    }
    return {};
}

bool TApplDatabase::HasExecEvent(const QString& eventName)
{
    return !Connection()
                .ExecSQLScalar(QStringLiteral("SELECT applname FROM applcmd WHERE execevent=:parExecEvent"), {eventName})
                .isNull();
}

bool TApplDatabase::AddCmd(const QString& applName, const QString& cmdName, const QString& cmdCaption,
                           const QString& exe, const QString& cmdType, bool visible, const QString& params,
                           const QStringList* macro, bool wait)
{
    try {
        if (!LocateApplication(applName))
            return false;
        syncDetails();
        TDataSet& t = *m_tableCmd;
        if (LocateCmd(cmdName))
            t.Edit();
        else
            t.Append();
        t.FieldByName(kApplName).SetAsString(CurrApplName());
        t.FieldByName(QStringLiteral("cmdname")).SetAsString(cmdName);
        t.FieldByName(QStringLiteral("cmdcaption")).SetAsString(cmdCaption);
        t.FieldByName(QStringLiteral("visible")).SetAsBoolean(visible);
        t.FieldByName(QStringLiteral("applexe")).SetAsString(exe);
        t.FieldByName(QStringLiteral("cmdtype")).SetAsString(cmdType);
        t.FieldByName(QStringLiteral("termwait")).SetAsBoolean(wait);
        if (macro) {
            t.FieldByName(QStringLiteral("zemacro")).SetAsString(macro->join(QStringLiteral("\r\n")));
            t.FieldByName(QStringLiteral("macrolang")).SetAsString(QStringLiteral("ZeAPI"));
        } else {
            t.FieldByName(QStringLiteral("macrolang")).SetAsString(QString());
        }
        t.FieldByName(QStringLiteral("fileasparam")).SetAsBoolean(params.isEmpty());
        t.FieldByName(QStringLiteral("params")).SetAsString(params);
        t.Post();
        return true;
    } catch (const std::exception&) {
        WriteErrorLogFmt(LoadResString(rsApplCmdNotSaved), {cmdName, applName});
        return false;
    }
}

void TApplDatabase::AddDefaultCmds(const QString& exe)
{
    struct DefaultCmd {
        const char* name;
        const ResText& caption;
    };
    const DefaultCmd cmds[] = {{kCmdNew, rsApplCmdNew}, {kCmdOpen, rsApplCmdOpen}, {kCmdPrint, rsApplCmdPrint}};
    for (const DefaultCmd& cmd : cmds) {
        const QString name = QLatin1String(cmd.name);
        if (LocateCmd(name))
            continue;
        const bool visible = name != QLatin1String(kCmdNew) || CurrDocType() != dctEMail;
        AddCmd(CurrApplName(), name, LoadResString(cmd.caption), exe, QStringLiteral("D"), visible, QString(), nullptr,
               false);
    }
}

bool TApplDatabase::LocateApplicationByExe(const QString& applExe)
{
    const auto query = CreateFDQuery();
    query->SetSQL(QStringLiteral("SELECT applname, applexe FROM applcmd WHERE cmdname=:parCmdName"));
    query->ParamByName(QStringLiteral("parCmdName")).SetAsString(QLatin1String(kCmdOpen));
    query->Open();
    for (query->First(); !query->Eof(); query->Next()) {
        const QString exe = FirstExistingProgramOf(query->FieldByName(QStringLiteral("applexe")).AsString());
        if (exe.compare(applExe, Qt::CaseInsensitive) == 0 && LocateApplication(query->FieldByName(kApplName).AsString()))
            return true;
    }
    return false;
}

void TApplDatabase::UpdateVisibleCmds()
{
    // Read from the stored rows, so that the command just posted stays the current one.
    const auto query = CreateFDQuery();
    query->SetSQL(QStringLiteral("SELECT cmdname, visible FROM applcmd WHERE applname=:parApplName"));
    query->ParamByName(QStringLiteral("parApplName")).SetAsString(CurrApplName());
    query->Open();
    bool visible[3] = {false, false, false};
    bool hasList = false;
    const char* standard[3] = {kCmdNew, kCmdOpen, kCmdPrint};
    for (query->First(); !query->Eof(); query->Next()) {
        const QString name = query->FieldByName(QStringLiteral("cmdname")).AsString();
        for (int i = 0; i < 3; ++i) {
            if (name == QLatin1String(standard[i]))
                visible[i] = query->FieldByName(QStringLiteral("visible")).AsString() == u"T";
        }
        hasList = hasList || name.compare(QLatin1String(kCmdListAssociatedFiles), Qt::CaseInsensitive) == 0;
    }
    const QString letters = VisibleCmdLetters(visible[0], visible[1], visible[2], hasList);
    if (letters != fieldText(*m_tableAppl, QStringLiteral("visiblecmds")))
        UpdateTableAppl(QStringLiteral("visiblecmds"), letters);
}

void TApplDatabase::UpdateHasExecEvent()
{
    const auto query = CreateFDQuery();
    query->SetSQL(QStringLiteral("SELECT execevent FROM applcmd WHERE applname=:parApplName"));
    query->ParamByName(QStringLiteral("parApplName")).SetAsString(CurrApplName());
    query->Open();
    bool has = false;
    for (query->First(); !query->Eof() && !has; query->Next())
        has = !FieldIsEmpty(query->FindField(QStringLiteral("execevent")));
    if (has != (fieldText(*m_tableAppl, QStringLiteral("hasexecevent")) == u"T"))
        UpdateTableAppl(QStringLiteral("hasexecevent"), BoolToSqlFlag(has, false));
}

void TApplDatabase::tableCmdBeforePost()
{
    TDataSet& t = *m_tableCmd;
    if (fieldText(t, QStringLiteral("cmdname")).isEmpty()) {
        ShowErrorMessageFmt(LoadResString(rsApplEnterName),
                            {LoadResString(rsApplArticleMasc), LoadResString(rsApplCommand)});
        Abort();
    }
    if (fieldText(t, QStringLiteral("cmdcaption")).isEmpty())
        t.FieldByName(QStringLiteral("cmdcaption")).SetAsString(fieldText(t, QStringLiteral("cmdname")));
}

}  // namespace zv
