#pragma once

// The install points of the document-template editor (see foundation/install_points.h): the
// factories of the default-field frame and of the visibility dialog.
//
// Thread rule: main thread only, while no worker reads the points (between tests).

#include "foundation/install_points.h"

namespace zv {

// The template editor's table.
TInstallPointTable TemplateInstallPoints();

// Adds the table to the registry (once; a second call does nothing).
void RegisterTemplateInstallPoints();

}  // namespace zv
