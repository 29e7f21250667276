#pragma once

// The install points of the disc burning (see foundation/install_points.h): the drive layer.
//
// Thread rule: main thread only, while no worker reads the points (between tests).

#include "foundation/install_points.h"

namespace zv {

// The disc burning's table.
TInstallPointTable DiscInstallPoints();

// Adds the table, and those of the folders below, to the registry (once; a second call does
// nothing).
void RegisterDiscInstallPoints();

}  // namespace zv
