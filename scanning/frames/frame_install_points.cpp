/*
 * Binds four named install points to the code that sets them and registers that table as "frames".
 */
#include "scanning/frames/frame_install_points.h"

#include "scanning/frames/form_image_stack.h"
#include "scanning/frames/page_writer.h"
#include "scanning/frames/sceye_frame_camera.h"
#include "scanning/frames/stack_split.h"
#include "scanning/ocr/ocr_install_points.h"

namespace zv {

// The page number is the one entry given a getter, a setter and a text form; the other three pass
// an install function.
TInstallPointTable FrameInstallPoints()
{
    return {
        FunctionInstallPoint("ProtectPdfDefault", &InstallProtectPdfDefault),
        FunctionInstallPoint("ImageStackModalRunner", &InstallImageStackModalRunner),
        FunctionInstallPoint("SceyeCameraFactory", &InstallSceyeCameraFactory),
        MakeInstallPoint<int>("StackScanPageNo", &StackScanPageNo, &SetStackScanPageNo,
                              [](int pageNo) { return std::to_string(pageNo); }),
    };
}

void RegisterFrameInstallPoints()
{
    RegisterOcrInstallPoints();
    RegisterInstallPoints("frames", &FrameInstallPoints);
}

}  // namespace zv
