// The view, grid, optimisation and database pages of the options dialog.

#include "options/form_options.h"

namespace zv {

}  // namespace zv
