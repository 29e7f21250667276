#include "scanning/ocr/ocr_pdf_text_layer.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

#include <podofo/podofo.h>
#include <poppler/qt6/poppler-qt6.h>

#include "foundation/files/file_contents.h"
#include "foundation/files/file_paths.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "scanning/ocr/ocr_backup.h"
#include "scanning/ocr/ocr_page_pool.h"
#include "scanning/ocr/pdf_page_images.h"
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

// The image encoded in the format its extension names: a 1-bit image as CCITT Group 4, PNG at
// the fast level; empty when it cannot be encoded.
QByteArray encodedImage(const QImage& image, const QString& extension)
{
    TImageIO imgIO;
    imgIO.Params.TiffCompression = image.depth() == 1 ? TTiffCompression::CcittG4 : TTiffCompression::None;
    imgIO.Params.PngCompression = 1;
    QByteArray bytes;
    if (!imgIO.Save(image, extension.mid(1), bytes))
        return {};
    return bytes;
}

QString writeTempImage(const QString& folder, const QByteArray& bytes, const QString& extension)
{
    if (bytes.isEmpty())
        throw EZeError(SafeFormat(LoadResString(rsOcrNotSaved), {extension}));
    const QString fileName = reserveTempFile(folder, extension);
    WriteAnsiStringToFile(bytes, fileName, true);
    return fileName;
}

QString writeEmbeddedImage(const QString& folder, const PdfEmbeddedImage& image)
{
    return writeTempImage(folder, EmbeddedImageFileBytes(image), ImageTypeExtension(image.type));
}

QString writeRenderedPage(const QString& folder, const Poppler::Page& page, int dpi)
{
    const QByteArray bytes = RenderedPageTiffBytes(page, dpi);
    if (bytes.isEmpty())
        throw EZeError(SafeFormat(LoadResString(rsOcrNotSaved), {QStringLiteral("InternalOcrToPDF.tif")}));
    return writeTempImage(folder, bytes, QStringLiteral(".tif"));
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
    const std::vector<PdfEmbeddedImage> images = PdfPageImages(work.bytes, pageNumber);
    if (images.empty()) {
        outcome.failed = true;
        addLine(outcome.errorLines,
                SafeFormat(LoadResString(rsOcrNotFound), {QStringLiteral("Image on Page ") + QString::number(pageNumber)}));
        return outcome;
    }
    const int angle = 360 - PdfPageRotation(*page);
    const int count = int(images.size());
    const bool undecodable = std::any_of(images.begin(), images.end(), [](const PdfEmbeddedImage& i) { return i.type == 0; });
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

QByteArray EmbeddedImageFileBytes(const PdfEmbeddedImage& image)
{
    if (image.type == kPdfImageJpeg)
        return image.jpeg;
    const QString extension = ImageTypeExtension(image.type);
    if (extension.isEmpty() || image.decoded.isNull())
        return {};
    return encodedImage(image.decoded, extension);
}

QByteArray RenderedPageTiffBytes(const Poppler::Page& page, int dpi)
{
    QImage rendered = page.renderToImage(dpi, dpi);
    if (rendered.isNull())
        return {};
    rendered = rendered.convertToFormat(rendered.allGray() ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
    const int dotsPerMeter = qRound(dpi / 0.0254);
    rendered.setDotsPerMeterX(dotsPerMeter);
    rendered.setDotsPerMeterY(dotsPerMeter);
    return encodedImage(rendered, QStringLiteral(".tif"));
}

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

void IsolatePageContent(PoDoFo::PdfPage& page)
{
    PoDoFo::PdfObject* contents = page.GetContents();
    if (!contents)
        return;
    if (contents->IsArray()) {
        // A painter adds its own stream at the end of the list.
        PoDoFo::PdfArray& streams = contents->GetArray();
        if (streams.empty())
            return;
        PoDoFo::PdfVecObjects* objects = page.GetObject()->GetOwner();
        PoDoFo::PdfObject* save = objects->CreateObject();
        save->GetStream()->Set("q\n");
        PoDoFo::PdfObject* restore = objects->CreateObject();
        restore->GetStream()->Set("\nQ\n");
        streams.insert(streams.begin(), save->Reference());
        streams.push_back(restore->Reference());
    } else if (contents->HasStream()) {
        // A painter appends to the one stream.
        char* data = nullptr;
        PoDoFo::pdf_long length = 0;
        contents->GetStream()->GetFilteredCopy(&data, &length);
        std::string wrapped = "q\n";
        wrapped.append(data, size_t(length));
        PoDoFo::podofo_free(data);
        wrapped += "\nQ\n";
        contents->GetStream()->Set(wrapped.data(), PoDoFo::pdf_long(wrapped.size()));
        // Set compresses anew and leaves the old filter's parameters behind.
        contents->GetDictionary().RemoveKey(PoDoFo::PdfName("DecodeParms"));
    }
}

void DrawInvisibleText(PoDoFo::PdfPage& page, PoDoFo::PdfFont& font, const QString& text, double left, double bottom,
                       double width, double height)
{
    IsolatePageContent(page);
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

int NormalisedPageRotation(int rotation)
{
    const int turned = ((rotation % 360) + 360) % 360;
    return turned % 90 == 0 ? turned : 0;
}

int PdfPageRotation(const Poppler::Page& page)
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

int OcrPdfPageCount(const QString& fileName)
{
    QByteArray bytes;
    if (!ReadFileToAnsiString(fileName, bytes))
        return -1;
    const std::unique_ptr<Poppler::Document> document = openPoppler(bytes);
    return document ? document->numPages() : -1;
}

}  // namespace zv
