#pragma once

// The install points of the page writer and the stack split (see foundation/install_points.h):
// the default PDF protection, the page-stack window's modal runner and the macro language's stack values.
//
// Thread rule: main thread only, between tests.

#include "foundation/install_points.h"

namespace zv {

TInstallPointTable FrameInstallPoints();

// Adds the table, and those of the OCR below it, to the registry (once; a second call does
// nothing).
void RegisterFrameInstallPoints();

}  // namespace zv
