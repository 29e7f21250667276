#include "options/form_opt_scan_profile.h"

#include <QString>

namespace zv {

// The editor itself is still to be built; until then no profile is changed.
bool ShowOptScanProfileForm(QWidget*, const QString&, const QString&)
{
    return false;
}

}  // namespace zv
