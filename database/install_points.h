#pragma once

// The database folder's install points (see foundation/install_points.h): the hooks of
// module_hooks.h (event-script caller, folder-watch ignore hook, document-command runner
// factory, the macro interpreter's hooks and state, the info-log hook) and the run's runner with its flags
// DocExecuted and DocExecutedTime, the main-window operations, the template-field rule, the
// special-field hook, the module's archive and contact-database factories and its language
// validator, the run's data module, the connect-settings provider, the macro-line expander,
// the open-file dialog, the contact list source, the contacts folder, the document-file hooks
// and the open dialogs' options. The data-access layer's default login handler is not one of
// them.
//
// Thread rule: main thread only, while no worker reads the points (between tests).

#include "foundation/install_points.h"

namespace zv {

// The database folder's table.
TInstallPointTable DatabaseInstallPoints();

// Adds the table to the registry (a program that links the database library calls it once
// where it wants the points watched; a second call does nothing).
void RegisterDatabaseInstallPoints();

}  // namespace zv
