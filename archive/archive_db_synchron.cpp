// Synchronous copies and auditor archives of an archive.

#include "archive/archive_db.h"

namespace zv {

int TArchiveDB::CreateSynchronArchive(const QString& syncDatabaseName, bool auditorArchive)
{
    Q_UNUSED(syncDatabaseName);
    Q_UNUSED(auditorArchive);
    return 0;
}

}  // namespace zv
