// Copying the protocol of old archives ("docprtcl") into the protocol table "history".

#include "archive/archive_db.h"

namespace zv {

void TArchiveDB::CopyDocprtclToHistory(bool deleteBadRecords)
{
    Q_UNUSED(deleteBadRecords);
}

}  // namespace zv
