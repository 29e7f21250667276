// Preparing an archive on SQL Server for the server's own full-text search.

#include "archive/archive_db.h"

namespace zv {

bool TArchiveDB::ActivateMsSqlFulltextIndex(bool inExistingArchive)
{
    Q_UNUSED(inExistingArchive);
    return false;
}

}  // namespace zv
