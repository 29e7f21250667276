// The application database's template files, its list of databases and the scheduler.

#include <QFileInfo>

#include "database/adaptable_database.h"
#include "database/application/appl_database.h"
#include "database/application/appl_scheduler.h"
#include "database/application/appl_templates.h"
#include "database/sql_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

// ---------------------------------------------------------------- template files

bool TApplDatabase::LocateTemplate(const QString& templateName)
{
    // The current type's name is part of the key, so a caller makes the type current first; the
    // same template name under another type is not found.
    return LocateNoRaise(*m_tableTemplate, QStringLiteral("applname;templatename"),
                         QVariantList{CurrApplName(), templateName});
}

// Adds the files of a folder as templates of one type and can be run again, as what is registered
// already is skipped. LocateApplication makes the type current, which LocateTemplate and the reads
// of m_tableAppl below rely on. An unknown type, a path that is no folder or a type without a main
// extension ends the run without a message.
void TApplDatabase::AutoRegistTemplates(const QString& applName, const QString& templatePath)
{
    if (!LocateApplication(applName) || !QFileInfo(templatePath).isDir())
        return;
    const QString ext = m_tableAppl->FieldByName(QStringLiteral("fileext")).AsString();
    if (ext.isEmpty())
        return;
    const TTemplateFolderScan scan = ScanTemplateFolder(templatePath, ext);
    if (!scan.defaultFile.isEmpty()) {
        const QString current = m_tableAppl->FieldByName(QStringLiteral("shellnewdata")).AsString();
        // A path whose file still exists is kept; an empty one, or one whose file is gone, gives
        // way to the folder's default file.
        if (current.isEmpty() || !QFileInfo::exists(current)) {
            m_tableAppl->Edit();
            m_tableAppl->FieldByName(QStringLiteral("shellnewvalue")).SetAsString(QLatin1String(kShellNewFileName));
            m_tableAppl->FieldByName(QStringLiteral("shellnewdata")).SetAsString(scan.defaultFile);
            m_tableAppl->Post();
        }
    }
    TFDQuery& t = *m_tableTemplate;
    for (const TTemplateFile& file : scan.templates) {
        // Either match is enough to skip the file: a row with a changed name is still recognised
        // by its file, and a second file with a taken name adds no row.
        if (LocateTemplate(file.baseName)
            || LocateNoRaise(t, QStringLiteral("applname;templatefile"), QVariantList{CurrApplName(), file.fullName}))
            continue;
        t.Append();
        t.FieldByName(QStringLiteral("applname")).SetAsString(applName);
        t.FieldByName(QStringLiteral("templatename")).SetAsString(file.baseName);
        t.FieldByName(QStringLiteral("templatefile")).SetAsString(file.fullName);
        t.FieldByName(QStringLiteral("templateactive")).SetAsBoolean(true);
        TruncateStringFields(t, nullptr);
        t.Post();
    }
}

void TApplDatabase::tableTemplateAfterChange()
{
    LoadListFromTable(QStringLiteral("template"), QStringLiteral("templatename"), m_templateNames, true);
}

// ---------------------------------------------------------------- registered databases

void TApplDatabase::RegisterDatabase(TAdaptableDatabase& database)
{
    try {
        RegisterDatabaseRow(*this, RegisteredDBOf(database));
    } catch (const EZeError& e) {
        // The database works without its row; the user learns why it is missing.
        ShowErrorMessage(QStringLiteral("TApplDatabase.RegisterDatabase\n") + e.message());
    }
}

QString TApplDatabase::GetRegisteredDBProperty(const QUuid& guid, const QString& resFieldName)
{
    return RegisteredDBProperty(*this, guid, resFieldName);
}

// ---------------------------------------------------------------- scheduler

void TApplDatabase::SearchScheduler()
{
    if (!GetConnected())
        return;
    TFDQueryMaster& query = *m_queryScheduler;
    query.Close();
    query.SetSQL(QStringLiteral("SELECT %1 FROM %2").arg(QStringLiteral("*"), QStringLiteral("scheduler")) + u' '
                 + query.AddFixedRecordsToWhere(QString()));
    if (BeforeExecuteQuery)
        BeforeExecuteQuery(this, &query, semOpen);
    // AfterExecuteQuery runs on both ways out, so whatever a handler began in BeforeExecuteQuery
    // can be ended even when Open fails; the exception then travels on.
    try {
        query.Open();
    } catch (...) {
        if (AfterExecuteQuery)
            AfterExecuteQuery(this, &query, semOpen);
        throw;
    }
    if (AfterExecuteQuery)
        AfterExecuteQuery(this, &query, semOpen);
}

void TApplDatabase::RefreshScheduler()
{
    if (m_queryScheduler->Active())
        m_queryScheduler->Refresh();
}

// Counts every scheduler row of the record; neither date nor state narrows the number.
int TApplDatabase::GetActiveTodoCount(const QUuid& dbGuid, const QUuid& fkGuid)
{
    return CountTodos(Connection(), GuidType(), dbGuid, fkGuid);
}

void TApplDatabase::DeleteTodos(const QUuid& dbGuid, const QUuid& fkGuid)
{
    // The delete bypasses m_queryScheduler, which would go on showing the removed rows without the
    // refresh.
    DeleteTodosOf(Connection(), GuidType(), dbGuid, fkGuid);
    RefreshScheduler();
}

void TApplDatabase::AddTodo(const TTodoArgs& args)
{
    // AddUserResource runs before the insert, so the row gets the guid of an existing user or of
    // one just added under that name.
    InsertTodo(Connection(), GuidType(), args, AddUserResource(args.userName, true));
}

void TApplDatabase::AddTodo(const QStringList& params)
{
    TTodoParamContext context;
    if (m_archiveDB && m_archiveDB->GetConnected())
        context.archiveGuid = m_archiveDB->DBGuid();
    if (m_contactDB && m_contactDB->GetConnected())
        context.contactGuid = m_contactDB->DBGuid();
    context.registeredCategory = [this](const QUuid& guid) {
        return GetRegisteredDBProperty(guid, QStringLiteral("dbcategory"));
    };
    // One clock reading serves as the creation time and as the start when the list has no readable
    // one.
    context.now = QDateTime::currentDateTime();
    TTodoArgs args = ParseTodoParams(params, context);
    args.rowGuid = QUuid::createUuid();
    AddTodo(args);
}

QUuid TApplDatabase::AddUserResource(const QString& userName, bool create)
{
    return FindOrAddUserResource(Connection(), GuidType(), userName, create);
}

}  // namespace zv
