#pragma once

// The preview's install points (see foundation/install_points.h): the file thumbnailer and the
// reader of prepared reports' pages.
//
// Thread rule: main thread only, while no worker reads the points (between tests).

#include "foundation/install_points.h"

namespace zv {

// The preview's table.
TInstallPointTable PreviewInstallPoints();

// Adds the table, and those of the archive and database folders, to the registry (once; a
// second call does nothing).
void RegisterPreviewInstallPoints();

}  // namespace zv
