// The script event of a document file that the archive moved.

#include "archive/document_file_events.h"

#include <QVariant>

#include "archive/archive_db.h"
#include "foundation/settings/configuration.h"

namespace zv {

namespace {

// The operations of the archive that move files of stored documents; import and the version
// dialog pass 2.
constexpr int kMovedByFileOperation = 1;

}  // namespace

void RaiseDocumentFileMoved(TArchiveDB& archive, const QString& oldName, const QString& newName,
                            TMovedFileRole role)
{
    const TConfiguration* config = Configuration();
    if (!config || !config->AllowEventScripting || !archive.OnExecuteCommand)
        return;
    bool scriptResult = true;
    archive.OnExecuteCommand(&archive, true, QStringLiteral("OnDocumentFileMoved"),
                             QVariantList{oldName, newName, int(role), kMovedByFileOperation}, scriptResult);
}

}  // namespace zv
