#pragma once

#include <QString>

namespace zv {

class TArchiveDB;
class TFDQueryDocument;

// The document on which an archive's document query currently stands, read at the moment it is
// asked from whichever document table the query shows; it keeps no copy of the data. Each
// archive owns exactly one. Main thread only.
class TArchiveDocument {
public:
    // Stores the owner and its document query.
    TArchiveDocument(TArchiveDB& owner, TFDQueryDocument& query);
    TArchiveDocument(const TArchiveDocument&) = delete;
    TArchiveDocument& operator=(const TArchiveDocument&) = delete;

    TArchiveDB& Owner() const { return m_owner; }

    // "docid" of the current row as an integer.
    int DocID() const;
    // "filename" of the current row; empty when the query has no such column.
    QString FileName() const;

private:
    TArchiveDB& m_owner;
    TFDQueryDocument& m_query;
};

}  // namespace zv
