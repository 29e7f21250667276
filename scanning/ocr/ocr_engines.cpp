/*
 * Holds the shared engine base, the concrete engines except Tesseract, and the lookups on OCR
 * software and file extensions. A caller gives an engine its image with SetImage, calls Recognize
 * and then reads Output. The base keeps either a decoded page of its own or a pointer to the
 * caller's bitmap, and m_image shows which one is current. The Transym, OmniPage and Windows
 * engines raise in their constructors, so only the cloud engine does recognition work here.
 */
#include "scanning/ocr/ocr_engines.h"

#include <algorithm>

#include <QBuffer>
#include <QIODevice>

#include "database/rest_api.h"
#include "foundation/files/file_security.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// Messages of the engines' own components, as those components word them.
const char* const kTransymMissing = "Unable to load TOCRdll.dll. Please install Transym OCR.";
const char* const kWindowsOcrNoLanguage = "Windows RT OCR: no Langauge found";

// The extensions each OCR software accepts.
struct OcrExtensions {
    TOcrSoftware software;
    const char* extensions;
};
constexpr OcrExtensions kOcrExtensions[] = {
    {ocrTransym, ".pdf.bmp.tif.tiff."},
    {ocrScan2Pdf, ".pdf.tif.tiff.jpg.jpeg."},
    {ocrWinRT, ".pdf.jpg.jpeg.bmp.ico.emf.wmf.tif.tiff.gif.png."},
    {ocrTesseract, ".pdf.tif.tiff.bmp.jpg.jpeg.gif."},
    {ocrOmniPage, ".pdf.bmp.tif.tiff.jpg.jpeg."},
    {ocrHotFolder, ".pdf."},
    // What the cloud read service takes of the formats the pages can be written in.
    {ocrAzure, ".pdf.jpg.jpeg.png.bmp.tif.tiff."},
};

[[noreturn]] void raiseNotFound(const QString& name)
{
    throw EZeError(SafeFormat(LoadResString(rsNotFoundQuoted), {name}));
}

}  // namespace

// ---------------------------------------------------------------- TCustomOcrEngine

TCustomOcrEngine::TCustomOcrEngine() : m_deleteTmpImg(!DevActive) {}

TCustomOcrEngine::~TCustomOcrEngine() = default;

void TCustomOcrEngine::storeFormat(const QString& format)
{
    m_imgExt = format.toLower();
    if (m_imgExt.startsWith(u'.'))
        m_imgExt.remove(0, 1);
}

void TCustomOcrEngine::SetImage(QIODevice& stream, const QString& format)
{
    storeFormat(format);
    // Cleared before loading, so a failed decode leaves the engine without an image instead of
    // pointing at an earlier page.
    m_image = nullptr;
    if (!m_imgIO.Load(stream, m_imgExt, 0, m_ownedImage))
        throw EZeError(SafeFormat(LoadResString(rsImageNotReadable), {m_imgExt}));
    m_image = &m_ownedImage;
    m_imgIO.Params.TiffCompression = TTiffCompression::None;
}

void TCustomOcrEngine::SetImage(const QImage* bitmap, const QString& format)
{
    storeFormat(format);
    // Frees a page decoded earlier; from here on m_image refers to memory the caller owns.
    m_ownedImage = QImage();
    m_image = bitmap;
}

int TCustomOcrEngine::ImageDpi() const
{
    // A decoded page counts only if its file stated a resolution. A caller's bitmap is taken at
    // its own value. The factor is metres per inch: 11811 dots per metre give 299.9994, rounded to
    // 300.
    if (!m_image || (m_image == &m_ownedImage && !m_imgIO.Params.ResolutionKnown))
        return 0;
    return std::max(0, qRound(m_image->dotsPerMeterX() * 0.0254));
}

void TCustomOcrEngine::DoProgress(int percent)
{
    if (ProgressEvent)
        ProgressEvent(this, percent);
}

void TCustomOcrEngine::SetOutputText(const QString& text)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Just one line end is dropped, so "A", LF, LF still gives "A" and an empty line. Empty text
    // is handled apart because split would return one empty entry instead of no lines.
    if (lines.endsWith(u'\n'))
        lines.chop(1);
    m_output = lines.isEmpty() ? QStringList() : lines.split(u'\n');
}

// ---------------------------------------------------------------- engines without a component here

TTransymOcrEngine::TTransymOcrEngine()
{
    throw EZeError(QString::fromLatin1(kTransymMissing));
}

void TTransymOcrEngine::Recognize()
{
    // Not reached, since the constructor raises; the override is needed because Recognize is pure
    // virtual in the base.
    ClearOutput();
}

TOmnipageOcrEngine::TOmnipageOcrEngine(const TConfiguration& settings)
{
    // No automation class of that name, nor any other OmniPage class (GetOmniPageComName), exists.
    raiseNotFound(settings.OcrExeName);
}

void TOmnipageOcrEngine::Recognize()
{
    ClearOutput();
}

TWindowsOcrEngine::TWindowsOcrEngine()
{
    throw EZeError(QString::fromLatin1(kWindowsOcrNoLanguage));
}

void TWindowsOcrEngine::Recognize()
{
    ClearOutput();
}

// ---------------------------------------------------------------- TAzureOcrEngine

TAzureOcrEngine::TAzureOcrEngine(const TConfiguration& settings)
    : m_settings(settings), m_azure(std::make_unique<TRestApiAzure>())
{
}

// Defined here because the header only forward declares TRestApiAzure, and unique_ptr needs the
// complete type to delete it.
TAzureOcrEngine::~TAzureOcrEngine() = default;

void TAzureOcrEngine::SetImage(QIODevice& stream, const QString& format)
{
    TCustomOcrEngine::SetImage(stream, format);
    // Set only after the base has decoded the page; an image that cannot be decoded raises before
    // this line.
    m_stream = &stream;
}

void TAzureOcrEngine::SetImage(const QImage* bitmap, const QString& format)
{
    TCustomOcrEngine::SetImage(bitmap, format);
    m_stream = nullptr;
}

void TAzureOcrEngine::Recognize()
{
    // Old lines go first, so a failed request does not leave the previous page's text in Output.
    ClearOutput();
    m_azure->SetApiKey(m_settings.AzureOcrKey);
    m_azure->SetBaseUrl(m_settings.AzureOcrUrl);
    if (m_stream) {
        m_azure->OCR(*m_stream);
    } else {
        QBuffer encoded;
        encoded.open(QIODevice::ReadWrite);
        // Also catches Recognize without a prior SetImage. The bytes go straight into the buffer's
        // array, which leaves the device position at the start for the client to read from.
        if (!Image() || !ImgIO().Save(*Image(), ImgExt(), encoded.buffer()))
            throw EZeError(SafeFormat(LoadResString(rsImageNotReadable), {ImgExt()}));
        m_azure->OCR(encoded);
    }
    SetOutput(m_azure->ResultData());
}

QString OcrEngineExtensions(TOcrSoftware software)
{
    for (const OcrExtensions& entry : kOcrExtensions) {
        if (entry.software == software)
            return QString::fromLatin1(entry.extensions);
    }
    return {};
}

bool IsOcrValidFormat(const QString& ext, const TConfiguration& settings)
{
    if (ext.isEmpty())
        return false;
    QString dotted = ext.startsWith(u'.') ? ext : u'.' + ext;
    // The closing dot forces a whole match: "tif" becomes ".tif.", which is not found in ".tiff.",
    // whereas ".tif" would be.
    dotted += u'.';
    return settings.OcrValidFormats.contains(dotted, Qt::CaseInsensitive);
}

QString GetOmniPageComName()
{
    return {};
}

bool IsInternalOcrSoftware(TOcrSoftware software)
{
    switch (software) {
    case ocrTransym:
    case ocrWinRT:
    case ocrTesseract:
    case ocrAzure:
        return true;
    case ocrNone:
    case ocrMacro:
    case ocrExeName:
    case ocrUNUSED:
    case ocrScan2Pdf:
    // OmniPage counts as outside software here, although ExecuteOcrToFile still sends its image
    // files through the page-by-page road.
    case ocrOmniPage:
    case ocrHotFolder:
        return false;
    }
    return false;
}

}  // namespace zv
