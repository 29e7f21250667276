// The document, archiving, audit and retention pages of the options dialog.

#include "options/form_options.h"

namespace zv {

}  // namespace zv
