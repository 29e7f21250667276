#pragma once

// The cad folder's install points (see foundation/install_points.h): the factory of the drawing
// program's automation, the archive the macro commands work on, and what the set-up wizards ask
// of the desktop, the application database and the properties dialog.
//
// Thread rule: main thread only, while no worker reads the points (between tests).

#include "foundation/install_points.h"

namespace zv {

// The cad folder's table.
TInstallPointTable CadInstallPoints();

// Adds the table, and those of the folders below, to the registry (once; a second call does
// nothing).
void RegisterCadInstallPoints();

}  // namespace zv
