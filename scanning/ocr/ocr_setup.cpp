#include "scanning/ocr/ocr_setup.h"

#include <exception>

#include <QFileInfo>

#include "foundation/ui_seams.h"
#include "scanning/ocr/ocr_engines.h"

namespace zv {

namespace {

// The last hour of the day OcrExecuteTime names; 254 and 255 stand for now.
constexpr int kLastOcrHour = 23;
constexpr int kOcrNowDeferred = 254;

}  // namespace

QString FindScan2PdfExe()
{
    return {};
}

void AutoSetupBestOCR(TConfiguration& settings)
{
    settings.OcrSoftware = ocrNone;
    settings.OcrExeName.clear();
    try {
        const QString converter = FindScan2PdfExe();
        if (QFileInfo(converter).fileName().compare(QLatin1String("ScanToPdf.exe"), Qt::CaseInsensitive) == 0
            && QFileInfo::exists(converter)) {
            settings.OcrSoftware = ocrScan2Pdf;
            settings.OcrExeName = converter;
        }
        // The FineReader of the scanner's software and the Windows runtime OCR have no
        // counterpart here, so that nothing of theirs is set up or chosen.
        if (settings.OcrSoftware == ocrNone) {
            const QString omniPage = GetOmniPageComName();
            if (!omniPage.isEmpty()) {
                settings.OcrSoftware = ocrOmniPage;
                settings.OcrExeName = omniPage;
            }
        }
        if (settings.OcrSoftware == ocrNone) {
            settings.OcrSoftware = ocrTesseract;
            settings.OcrExeName.clear();
        }
    } catch (const std::exception&) {
        settings.OcrSoftware = ocrNone;
    }
    settings.OcrValidFormats = OcrEngineExtensions(settings.OcrSoftware);
}

QDateTime GetConfiguredOcrTime(const TConfiguration& settings)
{
    const int value = settings.OcrExecuteTime;
    const QDateTime now = QDateTime::currentDateTime();
    if (value <= kLastOcrHour)
        return QDateTime(now.date(), QTime(value, 0));
    if (value < kOcrNowDeferred)
        WriteErrorLog(QStringLiteral("TScanProfile.GetOcrExecuteTime: invalid Cfg.OcrExecuteTime"));
    return now;
}

}  // namespace zv
