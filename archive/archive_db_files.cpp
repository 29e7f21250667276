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

}  // namespace zv
