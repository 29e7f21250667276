#pragma once

// The main window folder's install points (see foundation/install_points.h): the hooks of
// mainwindow/shell/main_hooks.h, the run's main window and the process-wide values its creation
// sets (CurrDocEditPending, CurrDocEditStartedAt, DocumentClipboardFormat).
//
// Thread rule: main thread only, while no worker reads the points (between tests).

#include "foundation/install_points.h"

namespace zv {

// The folder's table.
TInstallPointTable MainWindowInstallPoints();

// Adds the table, and those of the folders below, to the registry (once; a second call does
// nothing).
void RegisterMainWindowInstallPoints();

}  // namespace zv
