#include "options/form_opt_imp_dir.h"

#include <QString>

namespace zv {

// The editor itself is still to be built; until then no profile is changed.
bool ShowOptImpDirForm(QWidget*, TImportProfiles&, const QString&, const QString&)
{
    return false;
}

}  // namespace zv
