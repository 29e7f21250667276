// The security page of the options dialog and its protected commands.

#include "options/form_options.h"

namespace zv {

void TFormOptions::StoreProtectedActions()
{
    // The grids are copied into the model with every other control before storing.
}

}  // namespace zv
