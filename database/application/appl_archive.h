#pragma once

#include <QString>

namespace zv {

class TFDQuery;

// What the application database needs of the open archive: its current document, its document
// counts, its document query (borrowed to rename a document type row by row, so that the
// archive's own events run for every document) and the refresh of a pick list. The archive
// implements it; the central data module links it.
class IApplArchive {
public:
    virtual ~IApplArchive() = default;

    virtual bool Connected() const = 0;
    // applname of the current document; empty when there is none.
    virtual QString CurrentDocApplName() = 0;
    // The file of the current document; empty when there is none.
    virtual QString CurrentDocFileName() = 0;
    // The number of active and of archived documents of a document type. Raises EZeError.
    virtual void GetDocumentCount(const QString& applName, int& active, int& archived) = 0;
    // The archive's document query. The borrower restores its SQL text and opens it again.
    virtual TFDQuery& DocumentQuery() = 0;
    // Reloads the pick list of the archive's field of that name and raises the archive's
    // AfterPickListChanged. Raises EZeError.
    virtual void RefreshPickList(const QString& fieldName) = 0;
};

}  // namespace zv
