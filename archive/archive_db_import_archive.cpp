// Importing every table of another archive into this one.

#include "archive/archive_db.h"

namespace zv {

void TArchiveDB::ImportDocArchive(TArchiveDB& source, QStringList* log)
{
    Q_UNUSED(source);
    Q_UNUSED(log);
}

}  // namespace zv
