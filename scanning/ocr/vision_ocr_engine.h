#pragma once

// The vision engine: Tesseract through libtesseract, with the German or English language data.

#include <QString>

#include "foundation/settings/configuration.h"
#include "scanning/ocr/ocr_engines.h"

namespace tesseract {
class TessBaseAPI;
}

namespace zv {

// Recognises with the LSTM engine and automatic page segmentation. Each thread keeps one
// prepared Tesseract and hands it the next page; it is prepared again when the language or the
// data folder changes. Tesseract's OpenMP threads on that thread are limited to one unless the
// user set OMP_THREAD_LIMIT, since pages are recognised on several threads at once.
class TIEVisionOcrEngine : public TCustomOcrEngine {
public:
    // Checks the language data file (LanguageCode of OcrLanguage + ".traineddata" in
    // TessDataFolder) and prepares this thread's Tesseract for it. Raises EZeError "Die Datei
    // "<path>" wurde nicht gefunden." for a missing file and "Die Datei "<path>" konnte nicht
    // gelesen werden." when Tesseract cannot load it.
    explicit TIEVisionOcrEngine(const TConfiguration& settings = ConfigurationOrDefaults());

    // Recognises the whole page; a page without text gives no lines.
    void Recognize() override;

    // "eng" for the OCR language 9, "deu" for every other.
    static QString LanguageCode(int ocrLanguage);
    // The folder of the language data with trailing "/": TESSDATA_PREFIX when set, else the
    // folder the system's Tesseract packages install them to.
    static QString TessDataFolder();

private:
    tesseract::TessBaseAPI* m_api = nullptr;  // this thread's, not owned
};

}  // namespace zv
