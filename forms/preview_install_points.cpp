#include "forms/preview_install_points.h"

#include "archive/install_points.h"
#include "forms/file_thumbnails.h"
#include "forms/qrp_page_hook.h"

namespace zv {

TInstallPointTable PreviewInstallPoints()
{
    return {FunctionInstallPoint("FileThumbnailer", &InstallFileThumbnailer),
            FunctionInstallPoint("QrpPageReader", &InstallQrpPageReader)};
}

void RegisterPreviewInstallPoints()
{
    RegisterArchiveInstallPoints();
    RegisterInstallPoints("preview", &PreviewInstallPoints);
}

}  // namespace zv
