// The scanner pages of the options dialog: the overview links, the scan profile and page
// format lists, and the ScanSnap page.

#include "options/form_options.h"

namespace zv {

}  // namespace zv
