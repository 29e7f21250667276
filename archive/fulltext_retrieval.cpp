#include "archive/fulltext_retrieval.h"

#include <QMutexLocker>


namespace zv {

TFullTextRetrieval::TFullTextRetrieval(TArchiveDB& owner, TFDConnection& connection, TFDQueryDocument& queryDoc)
    : m_owner(owner), m_connection(connection), m_queryDoc(queryDoc)
{
}

int TFullTextRetrieval::QueuedItemCount() const
{
    QMutexLocker lock(&m_queueLock);
    return m_queuedItems;
}

void TFullTextRetrieval::AddDocument(int docID, bool newDocument)
{
    Q_UNUSED(docID);
    Q_UNUSED(newDocument);
}

bool TFullTextRetrieval::IgnoreDocFile(const QString& fileName)
{
    Q_UNUSED(fileName);
    return false;
}

}  // namespace zv
