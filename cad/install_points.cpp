/*
 * Lists the cad folder's replaceable functions as pairs of a name and its installer, and hands
 * that table to the registry under the key "cad".
 */
#include "cad/install_points.h"

#include "cad/cad_automation.h"
#include "cad/cad_macro_commands.h"
#include "cad/setup/acad_setup.h"
#include "cad/setup/cad_setup_rows.h"
#include "capture/install_points.h"

namespace zv {

TInstallPointTable CadInstallPoints()
{
    return {
        FunctionInstallPoint("CadApplicationFactory", &InstallCadApplicationFactory),
        FunctionInstallPoint("CadArchiveProvider", &InstallCadArchiveProvider),
        FunctionInstallPoint("MacroValueFormatter", &InstallMacroValueFormatter),
        FunctionInstallPoint("CadApplDatabaseProvider", &InstallCadApplDatabaseProvider),
        FunctionInstallPoint("AssociatedProgramLookup", &InstallAssociatedProgramLookup),
        FunctionInstallPoint("DrawingLayoutInserter", &InstallDrawingLayoutInserter),
    };
}

void RegisterCadInstallPoints()
{
    // The capture folder's points are registered here too, so a caller of this function needs no
    // separate call for them.
    RegisterCaptureInstallPoints();
    RegisterInstallPoints("cad", &CadInstallPoints);
}

}  // namespace zv
