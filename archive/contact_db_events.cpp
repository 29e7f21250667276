// The handlers of the contact query: the snapshots at the start of editing, the completion of a
// record before it is written, and the protocol, phrase index and lookup list after writing and
// around deleting.

#include "archive/contact_db.h"

#include "database/application/appl_database.h"
#include "foundation/ze_error.h"

namespace zv {

void TContactDB::QueryContactAfterInsert(TDataSet& dataSet)
{
    Q_UNUSED(dataSet);
    m_recognitionPhrasesAfterEdit.clear();
    m_lastRemarkAfterEdit.clear();
    m_contactIsNewRecord = true;
}

void TContactDB::QueryContactAfterEdit(TDataSet& dataSet)
{
    m_recognitionPhrasesAfterEdit = GetContactRecognitionText(CurrContactGuid());
    m_lastRemarkAfterEdit = dataSet.FieldByName(QStringLiteral("lastremark")).AsString();
    m_contactIsNewRecord = false;
}

void TContactDB::QueryContactBeforePost(TDataSet& dataSet)
{
    Q_UNUSED(dataSet);
}

void TContactDB::QueryContactAfterPost(TDataSet& dataSet)
{
    Q_UNUSED(dataSet);
}

void TContactDB::QueryContactBeforeDelete(TDataSet& dataSet)
{
    Q_UNUSED(dataSet);
}

void TContactDB::QueryContactAfterDelete(TDataSet& dataSet)
{
    Q_UNUSED(dataSet);
}

}  // namespace zv
