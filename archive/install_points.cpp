#include "archive/install_points.h"

#include "archive/operation_undo.h"

namespace zv {

TInstallPointTable ArchiveInstallPoints()
{
    return {
        FunctionInstallPoint("OperationUndoListFactory", &InstallOperationUndoListFactory),
    };
}

void RegisterArchiveInstallPoints()
{
    RegisterInstallPoints("archive", &ArchiveInstallPoints);
}

}  // namespace zv
