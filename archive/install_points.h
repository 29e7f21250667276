#pragma once

// The archive folder's install points (see foundation/install_points.h): the factories of the
// document commands' undo list, of the system-task worker and of the full-text worker, the
// system-task queue writer, the blockchain sender of the proof task, the full-text queue's
// hook, the two OCR hooks (deleting the "~" copy of a document file, running OCR into a file),
// the source of the installation's owner data for a new contact database and the switch
// FtiSQLiteAutoInc.
//
// Thread rule: main thread only, while no worker reads the points (between tests).

#include "foundation/install_points.h"

namespace zv {

// The archive folder's table.
TInstallPointTable ArchiveInstallPoints();

// Adds the table, and the database folder's, to the registry (once; a second call does
// nothing).
void RegisterArchiveInstallPoints();

}  // namespace zv
