#include "archive/archive_document.h"

#include "archive/archive_db.h"

namespace zv {

TArchiveDocument::TArchiveDocument(TArchiveDB& owner)
    : m_owner(owner)
    , m_query(owner.QueryDoc())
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
