#pragma once

#include "foundation/settings/registry.h"

namespace zv {

// The administration server of this program: it runs in the program's own process with the
// user's rights. Registry writes go to the user's registry files; copying a file and unpacking
// a ZIP archive write straight to the target and raise an EZeError that names the target when
// the user may not write there. Services and the firewall are handled by the system routines
// (ControlServiceState, AddFirewallRule).
AdminServerRef CreateInProcessAdminServer();

}  // namespace zv
