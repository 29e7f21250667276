#pragma once

// The OCR's install points (see foundation/install_points.h): the page recognizer, the pauses
// of warnings and alarms, and the wait limit of outside OCR programs.
//
// Thread rule: main thread only, while no worker reads the points (between tests).

#include "foundation/install_points.h"

namespace zv {

// The OCR's table.
TInstallPointTable OcrInstallPoints();

// Adds the table, and those of the archive and database folders, to the registry (once; a
// second call does nothing).
void RegisterOcrInstallPoints();

}  // namespace zv
