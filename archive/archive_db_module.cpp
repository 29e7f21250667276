// The archive as the central data module and the application database see it.

#include "archive/archive_db_module.h"

#include <functional>

#include "archive/archive_db.h"
#include "archive/archive_document.h"
#include "database/dataaccess/fd_connection.h"
#include "database/dmodul.h"
#include "database/field_attrs.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

// Builds the archive for the data module and answers questions about its current document, its
// document counts and its pick lists. The event handlers are bound to the module's address, so the
// module must still exist whenever the archive raises one of them. The caller owns the returned
// archive. The questions about the current document share the document query and give an empty
// string while it is closed or has no rows.
std::unique_ptr<IModuleArchive> CreateModuleArchive(TDModul& module)
{
    auto archive = std::make_unique<TArchiveDB>();
    archive->SetApplDB(&module.ApplDatabase());
    archive->SyncCreateBackup = false;
    archive->SyncDataPriority = sdpMainDB;
    archive->SyncFilePriority = sfpUserDlg;

    TArchiveDB& a = *archive;
    a.AfterAddDocsToSearch = std::bind_front(&TDModul::DocArchiveAfterAddDocsToSearch, &module);
    a.AfterImportDocuments = std::bind_front(&TDModul::DocArchiveAfterImportDocuments, &module);
    a.AfterFileCreate = std::bind_front(&TDModul::DocArchiveAfterFileCreate, &module);
    a.DirWatchAddIgnoredFile = std::bind_front(&TDModul::DocArchiveDirWatchAddIgnoredFile, &module);
    a.OnCaptionChange = std::bind_front(&TDModul::DocArchiveCaptionChange, &module);
    a.OnChangeDocTableSource = std::bind_front(&TDModul::DocArchiveChangeDocTableSource, &module);
    a.OnCreateNewDocument = std::bind_front(&TDModul::DocArchiveCreateNewDocument, &module);
    a.OnGridSelectFocusedRow = std::bind_front(&TDModul::DocArchiveGridSelectFocusedRow, &module);
    a.BeforePostDocument = std::bind_front(&TDModul::DocArchiveBeforePostDocument, &module);
    return archive;
}

QString TArchiveDB::CurrentDocApplName()
{
    if (!m_queryDoc->Active() || m_queryDoc->IsEmpty())
        return {};
    // The query may run without this column, so a missing field gives an empty name instead of an
    // error.
    const TField* field = m_queryDoc->FindField(QStringLiteral("applname"));
    return field ? field->AsString() : QString();
}

QString TArchiveDB::CurrentDocFileName()
{
    if (!m_queryDoc->Active() || m_queryDoc->IsEmpty())
        return {};
    // The name comes from the current document object, not from a query field; the test above
    // keeps a closed or empty query from answering with it.
    return m_currDocument->FileName();
}

void TArchiveDB::GetDocumentCount(const QString& applName, int& active, int& archived)
{
    // The longer overload also counts the trash, which this one takes in a local variable and
    // drops.
    int trash = 0;
    GetDocumentCount(QStringLiteral("applname"), applName, active, archived, trash, true, true, false, false);
}

void TArchiveDB::RefreshPickList(const QString& fieldName)
{
    // Missing field attributes and an unknown field name end in the same exception.
    TFieldAttr* field = FieldAttrs() ? FieldAttrs()->GetDBFieldByName(fieldName) : nullptr;
    if (!field)
        throw EZeError(SafeFormat(LoadResString(rsDbFieldNotFound), {fieldName}));
    // The items are loaded before the change is announced, so whatever reacts to the announcement
    // finds the new list.
    field->LoadPickItems();
    field->DoAfterPickListChanged();
}

}  // namespace zv
