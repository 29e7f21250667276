/*
 * Turns the configured OCR software into an engine object and runs one image through it.
 * RecognizeImageText creates a fresh engine per call through CreateOcrEngine, hands it the image
 * and joins its output lines. The settings must stay alive for the whole call, because the cloud
 * engine keeps a reference to them.
 */
#include "scanning/ocr/ocr_engine_choice.h"

#include <QIODevice>

#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"
#include "scanning/ocr/vision_ocr_engine.h"

namespace zv {

namespace {

// The message of the engine choice for software without an engine, as the engines word it.
const char* const kInapplicableOcr = "Inapplicable OCR selected";

QString noOcrSoftwareMessage()
{
    return LoadResString(rsNoOcrSoftware) + u' ' + Capitalize(LoadResString(rsSeeMenuOptionsSettings))
           + QStringLiteral(", ") + LoadResString(rsPageFullTextOcr) + u'.';
}

}  // namespace

std::unique_ptr<TCustomOcrEngine> CreateOcrEngine(TOcrSoftware software, const TConfiguration& settings)
{
    switch (software) {
    case ocrTransym:
        return std::make_unique<TTransymOcrEngine>();
    case ocrWinRT:
        return std::make_unique<TWindowsOcrEngine>();
    case ocrTesseract:
        return std::make_unique<TIEVisionOcrEngine>(settings);
    case ocrOmniPage:
        return std::make_unique<TOmnipageOcrEngine>(settings);
    case ocrAzure:
        return std::make_unique<TAzureOcrEngine>(settings);
    case ocrNone:
        throw EZeError(noOcrSoftwareMessage());
    // These values have no engine class. ExecuteOcrToFile handles them by an outside program or
    // the hot folder, so asking for an engine ends in the error below.
    case ocrMacro:
    case ocrExeName:
    case ocrUNUSED:
    case ocrScan2Pdf:
    case ocrHotFolder:
        break;
    }
    throw EZeError(QString::fromLatin1(kInapplicableOcr));
}

QString RecognizeImageText(QIODevice& stream, const QString& format, const TOcrProgressEvent& progressEvent,
                           const TConfiguration& settings)
{
    const std::unique_ptr<TCustomOcrEngine> engine = CreateOcrEngine(settings.OcrSoftware, settings);
    engine->ProgressEvent = progressEvent;
    engine->SetImage(stream, format);
    engine->Recognize();
    // Trimming follows the join, so blank lines at either end go too: "", "A", "B", "" becomes
    // "A", CR LF, "B".
    return engine->Output().join(QStringLiteral("\r\n")).trimmed();
}

}  // namespace zv
