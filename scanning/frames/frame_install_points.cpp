#include "scanning/frames/frame_install_points.h"

#include "scanning/frames/page_writer.h"
#include "scanning/ocr/ocr_install_points.h"

namespace zv {

TInstallPointTable FrameInstallPoints()
{
    return {
        FunctionInstallPoint("ProtectPdfDefault", &InstallProtectPdfDefault),
    };
}

void RegisterFrameInstallPoints()
{
    RegisterOcrInstallPoints();
    RegisterInstallPoints("frames", &FrameInstallPoints);
}

}  // namespace zv
