// Importing a comma text file as new documents, its columns mapped to fields by a map file.

#include "archive/archive_db.h"

namespace zv {

void TArchiveDB::ImportCommaText(const QString& fileName)
{
    Q_UNUSED(fileName);
}

}  // namespace zv
