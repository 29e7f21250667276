#pragma once

// The capture folder's install points (see foundation/install_points.h): the import's drive-type
// probe, the registrar of unknown file types, the program-wide list of import profiles and
// importer, the import's hooks of import_hooks.h, the text extraction's record of its last file, the
// automation factory and the drawing program's remembered class name.
//
// Thread rule: main thread only, while no worker reads the points (between tests).

#include "foundation/install_points.h"

namespace zv {

// The capture folder's table.
TInstallPointTable CaptureInstallPoints();

// Adds the table, and those of the folders below, to the registry (once; a second call does
// nothing).
void RegisterCaptureInstallPoints();

}  // namespace zv
