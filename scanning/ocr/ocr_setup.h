#pragma once

// The set-up around the OCR: the choice of the OCR software on the first start, the search for
// the scanner maker's PDF converter, and the time a deferred OCR of a new document is due.
//
// Thread rule: main thread, but GetConfiguredOcrTime (any thread, with the caller's settings).

#include <QDateTime>
#include <QString>

#include "foundation/settings/configuration.h"

namespace zv {

// The path of the scanner maker's PDF converter. The converter registers itself among the
// programs of a Windows installation only, so none is found here: always empty.
QString FindScan2PdfExe();

// Chooses the OCR software of the first start: the scanner maker's converter "ScanToPdf.exe",
// else OmniPage when its automation server answers, else Tesseract (OcrExeName empty); any
// failure leaves none chosen. OcrValidFormats becomes the chosen software's extension list.
// Saving the settings is the caller's business.
void AutoSetupBestOCR(TConfiguration& settings);

// When a deferred OCR of a new document is due, by OcrExecuteTime: 0 to 23 today at that full
// hour (which may have passed: the task is due at once), 254 and 255 now, any other value now
// with the error-log line "TScanProfile.GetOcrExecuteTime: invalid Cfg.OcrExecuteTime".
QDateTime GetConfiguredOcrTime(const TConfiguration& settings = ConfigurationOrDefaults());

}  // namespace zv
