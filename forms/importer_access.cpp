#include "importer_access.h"

namespace zv {

namespace {
TImporterAccess* g_programImporter = nullptr;
}

TImporterAccess* ProgramImporterAccess()
{
    return g_programImporter;
}

void InstallProgramImporterAccess(TImporterAccess* importer)
{
    g_programImporter = importer;
}

}  // namespace zv
