#include "output/templates/template_install_points.h"

#include "output/templates/template_option_frames.h"

namespace zv {

TInstallPointTable TemplateInstallPoints()
{
    return {
        FunctionInstallPoint("DefaultFieldsFrameFactory", &InstallDefaultFieldsFrameFactory),
        FunctionInstallPoint("SecureUserRightsFormFactory", &InstallSecureUserRightsFormFactory),
    };
}

void RegisterTemplateInstallPoints()
{
    RegisterInstallPoints("templates", &TemplateInstallPoints);
}

}  // namespace zv
