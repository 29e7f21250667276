#pragma once

// The install points of the document properties dialog (see foundation/install_points.h): the
// main window it asks, its extensions, the template dialog, the scan frames' factories, the
// run's dialog, the start-tab index and the program's importer.
//
// Thread rule: main thread only, while no worker reads the points (between tests).

#include "foundation/install_points.h"

namespace zv {

// The dialog's table.
TInstallPointTable FormDBEditInstallPoints();

// Adds the table, and those of the preview, archive and database folders, to the registry
// (once; a second call does nothing).
void RegisterFormDBEditInstallPoints();

}  // namespace zv
