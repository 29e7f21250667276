// The archive exchange package: the current result's rows, files and information packed into
// one ZIP file.

#include "archive/archive_db.h"

namespace zv {

void TArchiveDB::CreateArchiveExchange(const QString& fileName, const QString& comment)
{
    Q_UNUSED(fileName);
    Q_UNUSED(comment);
}

}  // namespace zv
