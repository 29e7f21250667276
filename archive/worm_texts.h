#pragma once

// The names of the write-once modes and the texts about switching them, shared by the archive
// and the options dialog that switches them.

#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsWormAlreadyActive, "%s ist bereits aktiviert.");
ZV_RESTEXT(rsWormRdxTitle, "RDX WORM");
ZV_RESTEXT(rsWormRdxMode, "RDX WORM-Mode");
// The short name of the RDX WORM mode in the protocol and in the audit page's state text.
ZV_RESTEXT(rsWormRdxProtocol, "RDX-WORM");
ZV_RESTEXT(rsWormActivated, "%s wurde aktiviert.");
ZV_RESTEXT(rsWormDeactivated, "%s wurde deaktiviert.");
ZV_RESTEXT(rsWormNotPossible, "nicht möglich");
ZV_RESTEXT(rsWormGoBDMode, "GoBD-Modus");
ZV_RESTEXT(rsWormActivateCaption, "%s aktivieren");

inline constexpr int kHelpRdxWorm = 1999;
inline constexpr int kHelpGoBDMode = 2300;

}  // namespace zv
