/*
 * Holds the program-wide importer pointer, which InstallProgramImporterAccess replaces without
 * taking ownership and which may be null, and gives three importer queries their defaults for
 * "nothing known".
 */
#include "forms/importer_access.h"

namespace zv {

namespace {
TImporterAccess* g_programImporter = nullptr;
}

TImportSettingFacts TImporterAccess::ImportSettingFacts(const TCustomImportSetting*) const
{
    return {};
}

int TImporterAccess::PdfPageCount(const QString&) const
{
    return -1;
}

std::optional<TImpFileOperation> TImporterAccess::FileOperationForFile(const QString&) const
{
    return std::nullopt;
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
