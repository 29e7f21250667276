#include "cad/install_points.h"

#include "cad/cad_automation.h"
#include "cad/cad_macro_commands.h"
#include "capture/install_points.h"

namespace zv {

TInstallPointTable CadInstallPoints()
{
    return {
        FunctionInstallPoint("CadApplicationFactory", &InstallCadApplicationFactory),
        FunctionInstallPoint("CadArchiveProvider", &InstallCadArchiveProvider),
        FunctionInstallPoint("MacroValueFormatter", &InstallMacroValueFormatter),
    };
}

void RegisterCadInstallPoints()
{
    RegisterCaptureInstallPoints();
    RegisterInstallPoints("cad", &CadInstallPoints);
}

}  // namespace zv
