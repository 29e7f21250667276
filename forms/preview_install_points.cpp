#include "forms/preview_install_points.h"

#include "archive/install_points.h"
#include "forms/file_thumbnails.h"

namespace zv {

TInstallPointTable PreviewInstallPoints()
{
    return {FunctionInstallPoint("FileThumbnailer", &InstallFileThumbnailer)};
}

void RegisterPreviewInstallPoints()
{
    RegisterArchiveInstallPoints();
    RegisterInstallPoints("preview", &PreviewInstallPoints);
}

}  // namespace zv
