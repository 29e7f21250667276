#include "archive/fulltext_retrieval.h"

#include <utility>

#include <QMutexLocker>

namespace zv {

namespace {

TFtiAddDocumentHook& addDocumentHook()
{
    static TFtiAddDocumentHook installed;
    return installed;
}

}  // namespace

TFtiAddDocumentHook InstallFtiAddDocumentHook(TFtiAddDocumentHook hook)
{
    return std::exchange(addDocumentHook(), std::move(hook));
}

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
    if (addDocumentHook())
        addDocumentHook()(*this, docID, newDocument);
}

bool TFullTextRetrieval::IgnoreDocFile(const QString& fileName)
{
    Q_UNUSED(fileName);
    return false;
}

}  // namespace zv
