#include "foundation/settings/admin_mode.h"

#include "foundation/settings/configuration.h"
#include "foundation/ui_seams.h"

namespace zv {

bool AdminPasswordRequired()
{
    if (AdminActive)
        return false;
    const TConfiguration* config = Configuration();
    return !config || !config->AdminPass().isEmpty();
}

bool AskAdminPassword(const QString& prompt, bool showRefusal)
{
    const QString typed = InputPassword(LoadResString(rsAdminPasswordCaption),
                                        prompt.isEmpty() ? LoadResString(rsAdminPasswordPrompt) : prompt);
    if (typed.isEmpty())
        return false;
    TConfiguration* config = Configuration();
    if (config && config->CheckAdminPassword(typed))
        return true;
    if (showRefusal)
        ShowErrorMessage(LoadResString(rsAdminAccessDenied));
    return false;
}

}  // namespace zv
