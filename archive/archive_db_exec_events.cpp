// What the archive does for the current-document view at fixed moments of a document's life:
// the execute events of its type, whether it was added since Open, and queuing system tasks.

#include "archive/archive_db.h"
#include "archive/systask_thread.h"
#include "database/application/appl_database.h"
#include "foundation/settings/configuration.h"

namespace zv {

bool TArchiveDB::ExecuteExecEvent(const QString& eventName, const QVariantList& params)
{
    bool result = true;
    if (!OnExecuteCommand)
        return result;
    // Whether the type has bound commands is known only for the type the application database
    // stands on; for any other type the commands are looked up.
    if (m_applDB &&
        (!ApplDBIsSynchron() || m_applDB->TableAppl().FieldByName(QStringLiteral("hasexecevent")).AsBoolean())) {
        const QString command = m_applDB->GetCmdNameForExecEvent(CurrentDocApplName(), eventName);
        if (!command.isEmpty()) {
            result = true;
            OnExecuteCommand(this, false, command, {}, result);
        }
    }
    const TConfiguration* config = Configuration();
    if (config && config->AllowEventScripting) {
        result = true;
        OnExecuteCommand(this, true, eventName, params, result);
    }
    return result;
}

bool TArchiveDB::DocRecentlyAdded(int docID)
{
    if (docID == -1) {
        docID = CurrDocID();
        if (docID == 0 && m_queryDoc->State() == dsInsert)
            return true;
    }
    return m_newDocIDsSinceOpen.contains(docID);
}

void TArchiveDB::AddSysTask(int type, int docID, const QDateTime& taskDate, const QString& value1, int valueI,
                            const QString& ownerName)
{
    QueueSysTask(*this, TSysTaskRequest{type, docID, taskDate, value1, valueI, ownerName});
}

}  // namespace zv
