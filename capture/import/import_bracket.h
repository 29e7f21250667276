#pragma once

// The archive's import bracket shared by the import items: BeginDocImport before the steps,
// EndDocImport after them however they end. What EndDocImport raises (widening the current
// search, the AfterImportDocuments hook) reaches the caller; after a failed step the step's
// error wins only when closing goes well.

#include "archive/archive_db.h"

namespace zv {

template <typename Steps> void insideImportBracket(TArchiveDB& db, Steps steps)
{
    db.BeginDocImport();
    try {
        steps();
    } catch (...) {
        db.EndDocImport();
        throw;
    }
    db.EndDocImport();
}

}  // namespace zv
