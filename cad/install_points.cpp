#include "cad/install_points.h"

#include "cad/cad_automation.h"
#include "capture/install_points.h"

namespace zv {

TInstallPointTable CadInstallPoints()
{
    return {
        FunctionInstallPoint("CadApplicationFactory", &InstallCadApplicationFactory),
    };
}

void RegisterCadInstallPoints()
{
    RegisterCaptureInstallPoints();
    RegisterInstallPoints("cad", &CadInstallPoints);
}

}  // namespace zv
