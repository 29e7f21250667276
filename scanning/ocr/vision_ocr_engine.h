#pragma once

// The vision engine: Tesseract through libtesseract, with the German or English language data.

#include <memory>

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

    // Recognises the whole page; a page without text gives no lines. Raises EZeError "Tesseract
    // konnte nicht ausgeführt werden." when Tesseract fails on the page (wider or higher than
    // 32767 pixels).
    void Recognize() override;

    // The language Tesseract was prepared with for this engine ("deu", "eng").
    QString LoadedLanguage() const;

    // "eng" for the OCR language 9, "deu" for every other.
    static QString LanguageCode(int ocrLanguage);
    // The folder of the language data with trailing "/": TESSDATA_PREFIX when set, else the
    // folder the system's Tesseract packages install them to.
    static QString TessDataFolder();

private:
    // This thread's Tesseract when the engine was made; shared with the thread, so that the engine
    // keeps it when the thread prepares a new one for another language.
    std::shared_ptr<tesseract::TessBaseAPI> m_api;
};

}  // namespace zv
