#pragma once

// The OCR engines: one abstract engine that turns one page image into lines of text, the engine
// chosen by the configured OCR software, and the lists of file extensions each engine accepts.
//
// An engine serves one recognition on the thread that made it and is never shared. Only the
// Tesseract engine and the cloud service are there on this system; the others fail in their
// creation as an engine without its component does.
//
// Thread rule: any thread. Code on a worker thread passes its configuration snapshot wherever a
// routine takes the settings.

#include <functional>
#include <memory>

#include <QImage>
#include <QString>
#include <QStringList>

#include "foundation/ixa_types.h"
#include "foundation/res_text.h"
#include "foundation/settings/configuration.h"
#include "scanning/pages/image_io.h"

class QIODevice;

namespace zv {

class TRestApiAzure;

ZV_RESTEXT(rsNoOcrSoftware, "Es ist keine OCR-Software definiert.");
ZV_RESTEXT(rsSeeMenuOptionsSettings, "siehe Menü \"Datei | Optionen | Einstellungen\"");
ZV_RESTEXT(rsPageFullTextOcr, "Seite \"Volltextindex | OCR\"");
ZV_RESTEXT(rsImageNotReadable, "Die Grafik im Format \"%s\" konnte nicht gelesen werden.");
ZV_RESTEXT(rsErrorExecuting, "Fehler beim Ausführen von \"%s\"");
ZV_RESTEXT(rsNotExecuted, "%s konnte nicht ausgeführt werden.");

// The help topic of OCR failures.
inline constexpr int kOcrHelpTopic = 4550;

class TCustomOcrEngine;

// Progress of a recognition: the engine and the percentage done (0 to 100).
using TOcrProgressEvent = std::function<void(TCustomOcrEngine* sender, int percentProgress)>;

class TCustomOcrEngine {
public:
    // Temporary images are kept for inspection in developer mode.
    TCustomOcrEngine();
    virtual ~TCustomOcrEngine();
    TCustomOcrEngine(const TCustomOcrEngine&) = delete;
    TCustomOcrEngine& operator=(const TCustomOcrEngine&) = delete;

    // Decodes the encoded image in the stream (read from its start) in the format the extension
    // names (with or without "."; kept lower case without the dot: ".TIF" is "tif"); the engine
    // owns the decoded page. TIFF copies written later are uncompressed. Raises EZeError
    // "Die Grafik im Format "<format>" konnte nicht gelesen werden." when it cannot be decoded.
    virtual void SetImage(QIODevice& stream, const QString& format);
    // Recognises the given page (not owned; it must outlive the recognition), its format stored
    // as above.
    virtual void SetImage(const QImage* bitmap, const QString& format);
    // Recognises the image into Output. Raises EZeError on failure.
    virtual void Recognize() = 0;
    // The recognised text, one line per entry.
    const QStringList& Output() const { return m_output; }
    // Calls ProgressEvent with this engine, when one is set.
    void DoProgress(int percent);

    TOcrProgressEvent ProgressEvent;

protected:
    // Makes the lines of the text Output: lines end at LF or CR LF, a last line end adds no line.
    void SetOutputText(const QString& text);
    void SetOutput(const QStringList& lines) { m_output = lines; }
    void ClearOutput() { m_output.clear(); }
    const QImage* Image() const { return m_image; }
    // The resolution of the image in dots per inch; 0 when it has none of its own.
    int ImageDpi() const;
    const QString& ImgExt() const { return m_imgExt; }
    TImageIO& ImgIO() { return m_imgIO; }
    bool DeleteTmpImg() const { return m_deleteTmpImg; }
    void SetDeleteTmpImg(bool deleteTmpImg) { m_deleteTmpImg = deleteTmpImg; }

private:
    void storeFormat(const QString& format);

    QStringList m_output;
    TImageIO m_imgIO;
    const QImage* m_image = nullptr;
    QImage m_ownedImage;
    QString m_imgExt;
    bool m_deleteTmpImg;
};

// Transym TOCR: the library has no Linux build; creation raises "Unable to load TOCRdll.dll."
// with the advice to install it.
class TTransymOcrEngine : public TCustomOcrEngine {
public:
    TTransymOcrEngine();
    void Recognize() override;
};

// OmniPage through automation: no automation server answers here; creation raises
// ""<class name>" wurde nicht gefunden." with the configured class name.
class TOmnipageOcrEngine : public TCustomOcrEngine {
public:
    explicit TOmnipageOcrEngine(const TConfiguration& settings);
    void Recognize() override;
};

// The Windows runtime OCR: creation raises "Windows RT OCR: no Langauge found".
class TWindowsOcrEngine : public TCustomOcrEngine {
public:
    TWindowsOcrEngine();
    void Recognize() override;
};

// The cloud read service: the page is sent as it was given and the service's lines are the
// output. The settings' AzureOcrUrl and AzureOcrKey are read at recognition; the settings must
// outlive the engine.
class TAzureOcrEngine : public TCustomOcrEngine {
public:
    // Makes the service's client on the calling thread.
    explicit TAzureOcrEngine(const TConfiguration& settings = ConfigurationOrDefaults());
    ~TAzureOcrEngine() override;

    // The base behaviour; the stream itself (not owned, it must outlive the recognition) is what
    // Recognize sends.
    void SetImage(QIODevice& stream, const QString& format) override;
    // A bitmap given after a stream replaces it.
    void SetImage(const QImage* bitmap, const QString& format) override;
    // Sends the stream to the service, or a page given only as a bitmap encoded in its format,
    // and takes the service's lines. No progress is reported. Raises the client's EZeError
    // (TRestApiAzure::OCR).
    void Recognize() override;

private:
    const TConfiguration& m_settings;
    std::unique_ptr<TRestApiAzure> m_azure;
    QIODevice* m_stream = nullptr;
};

// The TIFF text tags 40001 to 40019 (FtiTiffOcrTag 1 to 19) may hold an image file's text; any
// other setting sends it to the extracted-text sidecar.
inline constexpr int kFirstTiffOcrTag = 1;
inline constexpr int kLastTiffOcrTag = 19;

// The engines inside the program, which recognise one page image at a time: Transym, the
// Windows runtime, Tesseract and the cloud service.
bool IsInternalOcrSoftware(TOcrSoftware software);

// The extensions the OCR software accepts, each enclosed in "." (".pdf.tif.tiff."); empty for
// software without a list.
QString OcrEngineExtensions(TOcrSoftware software);

// Whether the extension (with or without ".", any case) is in the configured list
// OcrValidFormats; false for an empty text.
bool IsOcrValidFormat(const QString& ext, const TConfiguration& settings = ConfigurationOrDefaults());

// The class name of the installed OmniPage automation server: none answers here, so always empty.
QString GetOmniPageComName();

}  // namespace zv
