// The document files of the archive.

#include "archive/archive_db.h"
#include "foundation/files/file_paths.h"

namespace zv {

void TArchiveDB::FileSetReadOnly(const QString& fileName, bool readOnly)
{
    if (IsFileReadOnly(fileName) == readOnly)
        return;
    SetFileReadOnly(fileName, readOnly, true);
}

void TArchiveDB::MoveDocumentFile(const QString&, const QString&, TImpFileOperation, TBoolEx, TBoolEx,
                                  const QDateTime&, bool)
{
    // Moving files is being built; until then the files stay where they are.
}

}  // namespace zv
