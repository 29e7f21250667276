#pragma once

// The choice of the OCR engine by the configured OCR software, and the recognition of one image
// with it.
//
// Thread rule: any thread; workers pass their configuration snapshot.

#include <memory>

#include "scanning/ocr/ocr_engines.h"

namespace zv {

// The engine of the OCR software: Transym, Windows runtime, Tesseract, OmniPage or the cloud
// service. Raises EZeError "Es ist keine OCR-Software definiert. Siehe Menü ..., Seite ..." for
// ocrNone, "Inapplicable OCR selected" for software without an engine, and the engine's own
// creation error.
std::unique_ptr<TCustomOcrEngine> CreateOcrEngine(TOcrSoftware software, const TConfiguration& settings);

// Recognises the encoded image in the stream (format as an extension, with or without ".") with
// the engine of the configured OCR software and returns the text trimmed at both ends, lines
// joined by CR LF. The progress event may be empty. Raises EZeError on every failure, the engine
// freed. Worker threads pass their configuration snapshot.
QString RecognizeImageText(QIODevice& stream, const QString& format, const TOcrProgressEvent& progressEvent,
                           const TConfiguration& settings = ConfigurationOrDefaults());

}  // namespace zv
