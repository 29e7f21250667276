#include "capture/install_points.h"

#include <memory>

#include "capture/import/import_profiles.h"
#include "capture/import/importable_file.h"
#include "forms/preview_install_points.h"

namespace zv {

TInstallPointTable CaptureInstallPoints()
{
    return {
        FunctionInstallPoint("ImportDriveTypeProbe", &InstallImportDriveTypeProbe),
        FunctionInstallPoint("ImportFileTypeRegistrar", &InstallImportFileTypeRegistrar),
        // Putting a list back adopts it; putting back none frees the one a test left.
        MakeInstallPoint<TImportProfiles*>(
            "ImportProfiles", &ExistingImportProfiles,
            [](TImportProfiles* profiles) {
                if (profiles != ExistingImportProfiles())
                    SetImportProfiles(std::unique_ptr<TImportProfiles>(profiles));
            },
            [](TImportProfiles* profiles) { return PointerFingerprint(profiles); }),
    };
}

void RegisterCaptureInstallPoints()
{
    RegisterPreviewInstallPoints();
    RegisterInstallPoints("capture", &CaptureInstallPoints);
}

}  // namespace zv
