#include "scanning/ocr/ocr_install_points.h"

#include "archive/install_points.h"
#include "scanning/ocr/ocr_backup.h"
#include "scanning/ocr/ocr_external.h"
#include "scanning/ocr/ocr_page_pool.h"

namespace zv {

TInstallPointTable OcrInstallPoints()
{
    return {
        FunctionInstallPoint("OcrPageRecognizer", &InstallOcrPageRecognizer),
        FunctionInstallPoint("OcrPause", &InstallOcrPause),
        MakeInstallPoint<int>("OcrProgramWaitLimit", &OcrProgramWaitLimit, &SetOcrProgramWaitLimit,
                              [](int ms) { return std::to_string(ms); }),
    };
}

void RegisterOcrInstallPoints()
{
    RegisterArchiveInstallPoints();
    RegisterInstallPoints("ocr", &OcrInstallPoints);
}

}  // namespace zv
