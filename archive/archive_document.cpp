#include "archive/archive_document.h"

#include "database/query_document.h"

namespace zv {

TArchiveDocument::TArchiveDocument(TArchiveDB& owner, TFDQueryDocument& query)
    : m_owner(owner)
    , m_query(query)
{
}

int TArchiveDocument::DocID() const
{
    return m_query.FieldByName(QStringLiteral("docid")).AsInteger();
}

QString TArchiveDocument::FileName() const
{
    const TField* field = m_query.FindField(QStringLiteral("filename"));
    return field ? field->AsString() : QString();
}

}  // namespace zv
