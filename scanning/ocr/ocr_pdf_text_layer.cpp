#include "scanning/ocr/ocr_pdf_text_layer.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

#include <podofo/podofo.h>
#include <poppler/qt6/poppler-qt6.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "foundation/files/file_contents.h"
#include "foundation/files/file_paths.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "scanning/ocr/ocr_backup.h"
#include "scanning/ocr/ocr_page_pool.h"
#include "scanning/pages/image_io.h"
#include "scanning/pages/image_list_item.h"

namespace zv {

namespace {

// Pages are rendered at this resolution unless PdfOcrPrintDPI gives one.
constexpr int kDefaultRenderDpi = 300;
// A page with more images than this is rendered whole instead of recognising each image.
constexpr int kMostImagesRecognisedApart = 3;
// The invisible text lies 5 points inside the page's edges.
constexpr double kTextMargin = 5;
// The invisible text's size in points.
constexpr double kTextSize = 6;

const QString kCrLf = QStringLiteral("\r\n");

void addLine(QString& text, const QString& line)
{
    text += kCrLf + line;
}

QString pageLine(int page, const QString& text)
{
    return LoadResString(rsOcrPage) + u' ' + QString::number(page) + QStringLiteral(": ") + text;
}

std::unique_ptr<Poppler::Document> openPoppler(const QByteArray& bytes)
{
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    if (!document || document->isLocked())
        return nullptr;
    document->setRenderHint(Poppler::Document::Antialiasing);
    document->setRenderHint(Poppler::Document::TextAntialiasing);
    return document;
}

// ---------------------------------------------------------------- embedded images

// One embedded image of a page: JPEG data as it stands, or the image decoded; type 0 when qpdf
// cannot decode it.
struct EmbeddedImage {
    int type = 0;
    QByteArray jpeg;
    QImage decoded;
};

int intKey(QPDFObjectHandle dict, const char* key)
{
    QPDFObjectHandle value = dict.getKey(key);
    return value.isInteger() ? value.getIntValueAsInt() : 0;
}

bool isOnlyFilter(QPDFObjectHandle filter, const char* name)
{
    if (filter.isName())
        return filter.getName() == name;
    return filter.isArray() && filter.getArrayNItems() == 1 && filter.getArrayItem(0).isName()
           && filter.getArrayItem(0).getName() == name;
}

// The number of colour components of a colour space (1 grey, 3 RGB); 0 for any other.
int componentsOf(QPDFObjectHandle space)
{
    if (space.isName()) {
        const std::string name = space.getName();
        if (name == "/DeviceGray" || name == "/CalGray")
            return 1;
        if (name == "/DeviceRGB" || name == "/CalRGB")
            return 3;
        return 0;
    }
    if (!space.isArray() || space.getArrayNItems() < 1 || !space.getArrayItem(0).isName())
        return 0;
    const std::string family = space.getArrayItem(0).getName();
    if (family == "/CalGray")
        return 1;
    if (family == "/CalRGB")
        return 3;
    if (family == "/ICCBased" && space.getArrayNItems() == 2 && space.getArrayItem(1).isStream()) {
        const int n = intKey(space.getArrayItem(1).getDict(), "/N");
        return n == 1 || n == 3 ? n : 0;
    }
    return 0;
}

// The sample at index x of a row of samples of that many bits (1, 2, 4 or 8).
int sampleAt(const unsigned char* row, int x, int bits)
{
    if (bits == 8)
        return row[x];
    const int bit = x * bits;
    return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
}

// The palette of an indexed colour space, or empty when it is not one this decoder reads.
QList<QRgb> paletteOf(QPDFObjectHandle space)
{
    if (!space.isArray() || space.getArrayNItems() != 4 || !space.getArrayItem(0).isName()
        || space.getArrayItem(0).getName() != "/Indexed")
        return {};
    const int components = componentsOf(space.getArrayItem(1));
    QPDFObjectHandle hival = space.getArrayItem(2);
    QPDFObjectHandle lookup = space.getArrayItem(3);
    if (components == 0 || !hival.isInteger())
        return {};
    std::string table;
    if (lookup.isString()) {
        table = lookup.getStringValue();
    } else if (lookup.isStream()) {
        const std::shared_ptr<Buffer> data = lookup.getStreamData(qpdf_dl_specialized);
        table.assign(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    }
    const int colours = std::min(hival.getIntValueAsInt() + 1, 256);
    if (colours < 1 || table.size() < size_t(colours * components))
        return {};
    QList<QRgb> palette;
    for (int i = 0; i < colours; ++i) {
        const auto* entry = reinterpret_cast<const unsigned char*>(table.data()) + i * components;
        palette << (components == 1 ? qRgb(entry[0], entry[0], entry[0]) : qRgb(entry[0], entry[1], entry[2]));
    }
    return palette;
}

// The image of decoded samples; null for a layout this decoder does not read.
QImage decodeSamples(QPDFObjectHandle dict, const Buffer& data)
{
    const int width = intKey(dict, "/Width");
    const int height = intKey(dict, "/Height");
    QPDFObjectHandle maskKey = dict.getKey("/ImageMask");
    const bool mask = maskKey.isBool() && maskKey.getBoolValue();
    const int bits = mask ? 1 : intKey(dict, "/BitsPerComponent");
    QPDFObjectHandle space = dict.getKey("/ColorSpace");
    const QList<QRgb> palette = mask ? QList<QRgb>() : paletteOf(space);
    const int components = mask || !palette.isEmpty() ? 1 : componentsOf(space);
    if (width <= 0 || height <= 0 || components == 0 || (bits != 1 && bits != 2 && bits != 4 && bits != 8))
        return {};
    if (components == 3 && bits != 8)
        return {};
    const qsizetype rowBytes = (qsizetype(width) * bits * components + 7) / 8;
    if (qsizetype(data.getSize()) < rowBytes * height)
        return {};
    QPDFObjectHandle decode = dict.getKey("/Decode");
    const bool inverted = decode.isArray() && decode.getArrayNItems() >= 2 && decode.getArrayItem(0).isNumber()
                          && decode.getArrayItem(0).getNumericValue() > decode.getArrayItem(1).getNumericValue();
    const unsigned char* samples = data.getBuffer();

    if (bits == 1 && palette.isEmpty()) {
        // A mask paints where its sample is 0; a grey sample 0 is black.
        QImage image(width, height, QImage::Format_Mono);
        image.setColorTable(inverted ? QList<QRgb>{qRgb(255, 255, 255), qRgb(0, 0, 0)}
                                     : QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)});
        for (int y = 0; y < height; ++y)
            memcpy(image.scanLine(y), samples + y * rowBytes, size_t(rowBytes));
        return image;
    }
    if (components == 3) {
        QImage image(width, height, QImage::Format_RGB888);
        for (int y = 0; y < height; ++y)
            memcpy(image.scanLine(y), samples + y * rowBytes, size_t(rowBytes));
        return image;
    }
    if (!palette.isEmpty()) {
        QImage image(width, height, QImage::Format_Indexed8);
        image.setColorTable(palette);
        for (int y = 0; y < height; ++y) {
            uchar* line = image.scanLine(y);
            for (int x = 0; x < width; ++x)
                line[x] = uchar(std::min(sampleAt(samples + y * rowBytes, x, bits), int(palette.size()) - 1));
        }
        return image;
    }
    QImage image(width, height, QImage::Format_Grayscale8);
    const int top = (1 << bits) - 1;
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const int level = sampleAt(samples + y * rowBytes, x, bits) * 255 / top;
            line[x] = uchar(inverted ? 255 - level : level);
        }
    }
    return image;
}

EmbeddedImage embeddedImage(QPDFObjectHandle image)
{
    QPDFObjectHandle dict = image.getDict();
    try {
        if (isOnlyFilter(dict.getKey("/Filter"), "/DCTDecode")) {
            const std::shared_ptr<Buffer> data = image.getRawStreamData();
            return {kPdfImageJpeg, QByteArray(reinterpret_cast<const char*>(data->getBuffer()), qsizetype(data->getSize())),
                    {}};
        }
        const std::shared_ptr<Buffer> data = image.getStreamData(qpdf_dl_specialized);
        QImage decoded = decodeSamples(dict, *data);
        if (decoded.isNull())
            return {};
        return {decoded.depth() == 1 ? kPdfImageTiff : kPdfImagePng, {}, std::move(decoded)};
    } catch (const std::exception&) {
        // A filter qpdf cannot decode (CCITT, JBIG2, JPEG 2000) or damaged data.
        return {};
    }
}

// The images of the page (from 1), nested form XObjects included; none when qpdf cannot read
// the file or the page.
std::vector<EmbeddedImage> pageImages(const QByteArray& bytes, int pageNumber)
{
    std::vector<EmbeddedImage> images;
    try {
        QPDF pdf;
        pdf.setSuppressWarnings(true);
        pdf.processMemoryFile("document", bytes.constData(), size_t(bytes.size()));
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(pdf).getAllPages();
        if (pageNumber > int(pages.size()))
            return {};
        pages[size_t(pageNumber - 1)].forEachImage(
            true, [&images](QPDFObjectHandle& image, QPDFObjectHandle&, const std::string&) {
                images.push_back(embeddedImage(image));
            });
    } catch (const std::exception&) {
        return {};
    }
    return images;
}

// ---------------------------------------------------------------- the pages' recognition

// A new empty file "InternalOcrToPDF" + extension in the folder, its name made unique. Pages
// recognised side by side take their names one at a time.
QString reserveTempFile(const QString& folder, const QString& extension)
{
    static std::mutex naming;
    const std::lock_guard lock(naming);
    QString fileName = folder + QStringLiteral("InternalOcrToPDF") + extension;
    MakeFileNameUnique(fileName);
    WriteAnsiStringToFile({}, fileName, false);
    return fileName;
}

QString writeTempImage(const QString& folder, const QImage& image, const QString& extension)
{
    TImageIO imgIO;
    imgIO.Params.TiffCompression = image.depth() == 1 ? TTiffCompression::CcittG4 : TTiffCompression::None;
    imgIO.Params.PngCompression = 1;
    QByteArray bytes;
    if (!imgIO.Save(image, extension.mid(1), bytes))
        throw EZeError(SafeFormat(LoadResString(rsOcrNotSaved), {extension}));
    const QString fileName = reserveTempFile(folder, extension);
    WriteAnsiStringToFile(bytes, fileName, true);
    return fileName;
}

QString writeEmbeddedImage(const QString& folder, const EmbeddedImage& image)
{
    const QString extension = ImageTypeExtension(image.type);
    if (image.type != kPdfImageJpeg)
        return writeTempImage(folder, image.decoded, extension);
    const QString fileName = reserveTempFile(folder, extension);
    WriteAnsiStringToFile(image.jpeg, fileName, true);
    return fileName;
}

QString writeRenderedPage(const QString& folder, const Poppler::Page& page, int dpi)
{
    QImage rendered = page.renderToImage(dpi, dpi);
    if (rendered.isNull())
        throw EZeError(SafeFormat(LoadResString(rsOcrNotSaved), {QStringLiteral("InternalOcrToPDF.tif")}));
    rendered = rendered.convertToFormat(rendered.allGray() ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    const int dotsPerMeter = qRound(dpi / 0.0254);
    rendered.setDotsPerMeterX(dotsPerMeter);
    rendered.setDotsPerMeterY(dotsPerMeter);
    return writeTempImage(folder, rendered, QStringLiteral(".tif"));
}

int pageRotation(const Poppler::Page& page)
{
    switch (page.orientation()) {
    case Poppler::Page::Portrait:
        return 0;
    case Poppler::Page::Landscape:
        return 90;
    case Poppler::Page::UpsideDown:
        return 180;
    case Poppler::Page::Seascape:
        return 270;
    }
    return 0;
}

// Whether the page has any text. Its words are asked for one by one: the text of a page turned
// by 270 degrees comes back empty as a whole.
bool carriesText(const Poppler::Page& page)
{
    const std::vector<std::unique_ptr<Poppler::TextBox>> words = page.textList();
    return std::any_of(words.begin(), words.end(),
                       [](const std::unique_ptr<Poppler::TextBox>& word) { return !word->text().trimmed().isEmpty(); });
}

// What one page's reading and recognition gave.
struct PageOutcome {
    bool missing = false;     // the page could not be found
    bool failed = false;      // an image was missing or a recognition failed
    bool recognised = false;  // the page's text is not empty after a recognition
    QString text;
    QString errorLines;       // CR LF before each
};

// What every page's work is given.
struct PageWork {
    QByteArray bytes;
    QString tempFolder;
    int printDpi = 0;
    TConfigurationSnapshot settings;
};

PageOutcome recognisePage(const PageWork& work, int pageNumber)
{
    PageOutcome outcome;
    const std::unique_ptr<Poppler::Document> document = openPoppler(work.bytes);
    const std::unique_ptr<Poppler::Page> page = document ? document->page(pageNumber - 1) : nullptr;
    if (!page) {
        outcome.missing = true;
        return outcome;
    }
    if (carriesText(*page))
        return outcome;
    const std::vector<EmbeddedImage> images = pageImages(work.bytes, pageNumber);
    if (images.empty()) {
        outcome.failed = true;
        addLine(outcome.errorLines,
                SafeFormat(LoadResString(rsOcrNotFound), {QStringLiteral("Image on Page ") + QString::number(pageNumber)}));
        return outcome;
    }
    const int angle = 360 - pageRotation(*page);
    const int count = int(images.size());
    const bool undecodable = std::any_of(images.begin(), images.end(), [](const EmbeddedImage& i) { return i.type == 0; });
    const bool rendering = count > kMostImagesRecognisedApart || work.printDpi > 0 || undecodable;
    const int dpi = work.printDpi > 0 ? work.printDpi : kDefaultRenderDpi;
    for (int i = 0; i < count; ++i) {
        QString tempFile;
        try {
            tempFile = rendering ? writeRenderedPage(work.tempFolder, *page, dpi)
                                 : writeEmbeddedImage(work.tempFolder, images[size_t(i)]);
            TImageListItem item(tempFile, 1);
            item.UseSettings(work.settings);
            if (!rendering && angle >= 5 && angle <= 355)
                item.RotateImage(angle);
            outcome.text += RecognizeOcrPage(item).trimmed();
            outcome.recognised = outcome.recognised || !outcome.text.isEmpty();
            QFile::remove(tempFile);
            if (rendering)
                break;
        } catch (const std::exception& e) {
            if (!tempFile.isEmpty())
                QFile::remove(tempFile);
            outcome.failed = true;
            addLine(outcome.errorLines, pageLine(pageNumber, ErrorMessageOf(e)) + QStringLiteral(" (3)"));
        } catch (...) {
            if (!tempFile.isEmpty())
                QFile::remove(tempFile);
            outcome.failed = true;
            addLine(outcome.errorLines, pageLine(pageNumber, LoadResString(rsUnknown)) + QStringLiteral(" (3)"));
        }
    }
    return outcome;
}

// ---------------------------------------------------------------- writing the text layer

// Phase two: draws the recognised texts invisibly and saves the file; the result of phase one
// may become 2 (a page not drawn), 3 or 4.
int writeTextLayer(const QString& fileName, int pageCount, const std::vector<QString>& texts, int result,
                   QString& errorText, bool inThread, const TConfiguration& settings)
{
    QuietPoDoFo();
    QByteArray bytes;
    PoDoFo::PdfMemDocument document;
    try {
        if (!ReadFileToAnsiString(fileName, bytes))
            throw PoDoFo::PdfError(PoDoFo::ePdfError_FileNotFound);
        document.LoadFromBuffer(bytes.constData(), long(bytes.size()));
    } catch (const PoDoFo::PdfError&) {
        addLine(errorText, SafeFormat(LoadResString(rsOcrNotOpened), {fileName}) + QStringLiteral(" (4)"));
        return 4;
    }
    if (document.GetPageCount() != pageCount) {
        addLine(errorText, QStringLiteral("LPDF.PageCount <> LPageCount (5) ") + fileName);
        return 3;
    }
    // The file may have changed since its pages were recognised: a page that carries text by now
    // gets none drawn over it.
    const std::unique_ptr<Poppler::Document> current = openPoppler(bytes);
    bool drawn = false;
    for (int page = 1; page <= pageCount; ++page) {
        const QString& text = texts[size_t(page - 1)];
        if (text.isEmpty())
            continue;
        if (current) {
            const std::unique_ptr<Poppler::Page> currentPage = current->page(page - 1);
            if (currentPage && carriesText(*currentPage))
                continue;
        }
        try {
            PoDoFo::PdfPage* pdfPage = document.GetPage(page - 1);
            PoDoFo::PdfFont* font = CreateTextLayerFont(document, false);
            if (!pdfPage)
                throw PoDoFo::PdfError(PoDoFo::ePdfError_InvalidHandle);
            const PoDoFo::PdfRect box = pdfPage->GetMediaBox();
            DrawInvisibleText(*pdfPage, *font, text, box.GetLeft() + kTextMargin, box.GetBottom() + kTextMargin,
                              box.GetWidth() - 2 * kTextMargin, box.GetHeight() - 2 * kTextMargin);
            drawn = true;
        } catch (const PoDoFo::PdfError&) {
            result = 2;
            addLine(errorText, pageLine(page, SafeFormat(LoadResString(rsOcrNotSaved), {QStringLiteral("Text")}))
                                   + QStringLiteral(" (4)"));
        }
    }
    if (!drawn)
        return 3;
    MakeOcrBackup(fileName, inThread, settings);
    if (SavePdfDocument(document, fileName))
        return result;
    ShowOcrWarning({}, SafeFormat(LoadResString(rsOcrErrorSavingIn), {fileName}), inThread);
    return SavePdfDocument(document, fileName) ? result : 4;
}

}  // namespace

void QuietPoDoFo()
{
    static std::once_flag once;
    std::call_once(once, [] {
        PoDoFo::PdfError::EnableLogging(false);
        PoDoFo::PdfError::EnableDebug(false);
    });
}

PoDoFo::PdfFont* CreateTextLayerFont(PoDoFo::PdfMemDocument& document, bool embed)
{
    PoDoFo::PdfFont* font = nullptr;
    if (embed) {
        if (QFileInfo::exists(QString::fromLatin1(kEmbeddedTextFontFile)))
            font = document.CreateFont("DejaVu Sans", false, false, false,
                                       PoDoFo::PdfEncodingFactory::GlobalWinAnsiEncodingInstance(),
                                       PoDoFo::PdfFontCache::eFontCreationFlags_None, true, kEmbeddedTextFontFile);
        else
            WriteErrorLog(SafeFormat(LoadResString(rsPdfAFontMissing), {QString::fromLatin1(kEmbeddedTextFontFile)}));
    }
    if (!font)
        font = document.CreateFont("Helvetica", false, false, false, PoDoFo::PdfEncodingFactory::GlobalWinAnsiEncodingInstance(),
                                   PoDoFo::PdfFontCache::eFontCreationFlags_AutoSelectBase14, false);
    if (!font)
        throw PoDoFo::PdfError(PoDoFo::ePdfError_InvalidHandle);
    return font;
}

bool SavePdfDocument(PoDoFo::PdfMemDocument& document, const QString& fileName)
{
    try {
        PoDoFo::PdfRefCountedBuffer buffer;
        PoDoFo::PdfOutputDevice device(&buffer);
        document.Write(&device);
        QSaveFile file(fileName);
        return file.open(QIODevice::WriteOnly) && file.write(buffer.GetBuffer(), qint64(device.GetLength())) == qint64(device.GetLength())
               && file.commit();
    } catch (const PoDoFo::PdfError&) {
        return false;
    }
}

void DrawInvisibleText(PoDoFo::PdfPage& page, PoDoFo::PdfFont& font, const QString& text, double left, double bottom,
                       double width, double height)
{
    PoDoFo::PdfPainter painter;
    font.SetFontSize(kTextSize);
    painter.SetPage(&page);
    painter.SetFont(&font);
    painter.SetTextRenderingMode(PoDoFo::ePdfTextRenderingMode_Invisible);
    QString line = text;
    line.replace(u'\n', u' ').replace(u'\r', u' ');
    const QByteArray utf8 = line.toUtf8();
    painter.DrawMultiLineText(left, bottom, width, height,
                              PoDoFo::PdfString(reinterpret_cast<const PoDoFo::pdf_utf8*>(utf8.constData())));
    // Only a finished drawing reaches the page: after an error the half-drawn operators are
    // dropped with the painter.
    painter.FinishPage();
}

QString ImageTypeExtension(int imageType)
{
    switch (imageType) {
    case kPdfImageJpeg:
        return QStringLiteral(".jpg");
    case kPdfImageBmp:
        return QStringLiteral(".bmp");
    case kPdfImageTiff:
        return QStringLiteral(".tif");
    case kPdfImagePng:
        return QStringLiteral(".png");
    default:
        return {};
    }
}

int InternalOcrToPDF(const QString& fileName, QString& errorText, bool inThread, const TConfiguration& settings)
{
    PageWork work;
    std::unique_ptr<Poppler::Document> document;
    if (ReadFileToAnsiString(fileName, work.bytes))
        document = openPoppler(work.bytes);
    if (!document) {
        addLine(errorText, SafeFormat(LoadResString(rsOcrNotOpened), {fileName}) + QStringLiteral(" (1)"));
        return 3;
    }
    const int pageCount = document->numPages();
    document.reset();
    work.tempFolder = GetProgramTempDir();
    work.printDpi = settings.PdfOcrPrintDPI;
    // The caller's settings outlive the pages' work, which ends before this returns.
    work.settings = TConfigurationSnapshot(TConfigurationSnapshot(), &settings);

    const std::vector<PageOutcome> outcomes =
        MapPagesInParallel<PageOutcome>(pageCount, [&work](int page) { return recognisePage(work, page); });

    bool failed = false;
    bool recognised = false;
    std::vector<QString> texts;
    for (int page = 1; page <= pageCount; ++page) {
        const PageOutcome& outcome = outcomes[size_t(page - 1)];
        if (outcome.missing) {
            addLine(errorText, SafeFormat(LoadResString(rsOcrNotFound),
                                          {QFileInfo(fileName).fileName() + u' ' + LoadResString(rsOcrPage)
                                           + QString::number(page)}));
            return 3;
        }
        errorText += outcome.errorLines;
        failed = failed || outcome.failed;
        recognised = recognised || outcome.recognised;
        texts.push_back(outcome.text);
    }
    if (!recognised)
        return failed ? 3 : 1;
    return writeTextLayer(fileName, pageCount, texts, failed ? 2 : 0, errorText, inThread, settings);
}

int OcrPdfPageCount(const QString& fileName)
{
    QByteArray bytes;
    if (!ReadFileToAnsiString(fileName, bytes))
        return -1;
    const std::unique_ptr<Poppler::Document> document = openPoppler(bytes);
    return document ? document->numPages() : -1;
}

}  // namespace zv
