#include "scanning/frames/page_writer.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QSizeF>

#include <podofo/podofo.h>

#include "archive/fulltext_retrieval.h"
#include "database/doc_file_attributes.h"
#include "foundation/ansi_codec.h"
#include "foundation/files/ciphers.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "scanning/frames/pdf_document_info.h"
#include "scanning/ocr/ocr_document.h"
#include "scanning/ocr/ocr_external.h"
#include "scanning/ocr/ocr_page_pool.h"
#include "scanning/ocr/ocr_pdf_text_layer.h"
#include "scanning/pages/image_io.h"
#include "scanning/pages/image_list_item.h"

namespace zv {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kPointsPerMm = 72.0 / kMmPerInch;
// A4 in millimetres, upright.
constexpr double kA4Width = 210;
constexpr double kA4Height = 297;
// The invisible text lies 5 mm inside the page's edges.
constexpr double kTextMarginMm = 5;
// The TIFF tags of the first page, and the base of the page text tags.
constexpr int kTiffTagSoftware = 305;
constexpr int kTiffTagDateTime = 306;
constexpr int kTiffTextTagBase = 40000;

int g_pageCounter = -1;

TProtectPdfDefault& protectPdfDefault()
{
    static TProtectPdfDefault protect;
    return protect;
}

enum class DocumentKind { Pdf, Tiff, Image };

DocumentKind kindOf(const QString& fileName)
{
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == QLatin1String("pdf"))
        return DocumentKind::Pdf;
    if (ext == QLatin1String("tif") || ext == QLatin1String("tiff"))
        return DocumentKind::Tiff;
    return DocumentKind::Image;
}

// The OCR while writing is in force: asked for, the full text kept in database and file, an OCR
// software chosen and the file's extension among the full-text file types.
bool ocrInForce(bool ocrDirect, const QString& fileName, const TConfiguration& config)
{
    return ocrDirect && config.FtiMode == fcmDbFile && config.OcrSoftware != ocrNone
           && config.FtiFileTypes.contains(u'.' + QFileInfo(fileName).suffix() + u'.', Qt::CaseInsensitive);
}

// The PDF page of a captured page in millimetres: the scanned frame's size (the page-size names
// A0 to A6 and their landscape forms stand for exactly these sizes), A4 for a frame below 1 mm
// either way, and without a frame A4, turned when the image is wider than high.
QSizeF pdfPageSizeMM(const TImageListItem& page)
{
    const TRect& frame = page.ImgFrameMM;
    if (frame.Left < 0)
        return page.ImgWidth > page.ImgHeight ? QSizeF(kA4Height, kA4Width) : QSizeF(kA4Width, kA4Height);
    const double width = frame.Right - frame.Left;
    const double height = frame.Bottom - frame.Top;
    if (width < 1 || height < 1)
        return {kA4Width, kA4Height};
    return {width, height};
}

QString pdfErrorText(const PoDoFo::PdfError& error)
{
    const char* name = PoDoFo::PdfError::ErrorName(error.GetError());
    return QStringLiteral("PDF: ") + QString::fromLatin1(name ? name : "error");
}

// The answer to a page that could not be written: true goes on (Ignore), false cancels.
bool ignorePageError(int pageNumber, const char* kindName, const QString& reason)
{
    const QString text = SafeFormat(LoadResString(rsPageNotExported), {pageNumber, QString::fromLatin1(kindName)})
                         + QStringLiteral(": ") + reason;
    return MessageDlgText(nullptr, text, TMsgDlgType::mtError, {TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbIgnore}, 0,
                          TMsgDlgBtn::mbCancel)
           == mrIgnore;
}

void warnComment()
{
    MessageDlgText(nullptr, LoadResString(rsCommentsNotStored), TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
}

// One page made ready for its document: deskewed and converted (a failed conversion kept as the
// reason for the page's question), then recognised on the OCR pool.
struct PreparedPage {
    QString failure;
    bool recognised = false;
    QString text;
    QString ocrError;
};

// The writing of one document: the pages in list order. In consuming mode they are freed only
// once their file is saved, so a document that is not saved leaves every page in the list.
class DocumentWriter {
public:
    DocumentWriter(TImageItemList& pages, bool consume, int correctSkew, const TOcrProgressEvent& onProgress)
        : m_pages(pages), m_consume(consume), m_correctSkew(correctSkew), m_onProgress(onProgress),
          m_count(int(pages.size()))
    {
    }

    int count() const { return m_count; }
    TImageListItem& page(int k) { return *m_pages[size_t(k)]; }
    // In consuming mode frees the document's pages (written or left out by Ignore); called when
    // the file is saved.
    void release()
    {
        if (m_consume)
            m_pages.erase(m_pages.begin(), m_pages.begin() + m_count);
    }

    void deskew(TImageListItem& item) const
    {
        if (m_correctSkew > 0)
            item.CorrectSkew(true, m_correctSkew == 1);
    }

    // Deskews and converts every page, then recognises those that converted side by side.
    std::vector<PreparedPage> prepare(const std::function<void(TImageListItem&)>& convert, bool recognise)
    {
        std::vector<PreparedPage> prepared(static_cast<size_t>(m_count));
        for (int k = 0; k < m_count; ++k) {
            try {
                deskew(page(k));
                convert(page(k));
            } catch (const std::exception& e) {
                prepared[size_t(k)].failure = ErrorMessageOf(e);
            }
        }
        if (!recognise)
            return prepared;
        // The page work reads the run's settings through the pages, on the pool's threads.
        const TConfigurationSnapshot settings(TConfigurationSnapshot(), &ConfigurationOrDefaults());
        for (int k = 0; k < m_count; ++k)
            page(k).UseSettings(settings);
        const std::vector<PreparedPage> outcomes = MapPagesInParallel<PreparedPage>(m_count, [&](int number) {
            PreparedPage outcome = prepared[size_t(number - 1)];
            if (!outcome.failure.isEmpty())
                return outcome;
            try {
                outcome.text = RecognizeOcrPage(*m_pages[size_t(number - 1)]);
                outcome.recognised = true;
            } catch (const std::exception& e) {
                outcome.ocrError = ErrorMessageOf(e);
            } catch (...) {
                outcome.ocrError = LoadResString(rsUnknown);
            }
            return outcome;
        });
        for (int k = 0; k < m_count; ++k)
            page(k).UseSettings({});
        return outcomes;
    }

    // The recognised text of a page, met in page order: its progress reported, its error
    // raised.
    QString takeText(const PreparedPage& prepared) const
    {
        if (!prepared.recognised)
            throw EZeError(prepared.ocrError);
        if (m_onProgress)
            m_onProgress(nullptr, 100);
        return prepared.text;
    }

private:
    TImageItemList& m_pages;
    bool m_consume;
    int m_correctSkew;
    const TOcrProgressEvent& m_onProgress;
    int m_count;
};

// The state of one call, for the finishing steps.
struct WriteResult {
    bool written = false;
    bool cancelled = false;
    bool ocrDone = false;
    bool isProtected = false;
};

// A step on the saved file (protection, signature, outside OCR) that raises goes to the error
// log: the file stays as written and is still reported written, so that it is imported.
template <typename Step> void onSavedFile(const QString& fileName, Step step)
{
    try {
        step();
    } catch (const std::exception& e) {
        WriteErrorLog(fileName + QStringLiteral(": ") + ErrorMessageOf(e));
    } catch (...) {
        WriteErrorLog(fileName + QStringLiteral(": ") + LoadResString(rsUnknown));
    }
}

void signPdf(const QString& fileName, const TConfiguration& config, bool& isProtected)
{
    isProtected = DocFileHooks().SignPdfFile(fileName, config.UserSignatureOptions.PfxFileName,
                                             DecryptText(config.UserSignatureOptions.PfxPwEncr), TPdfSignOptions());
}

WriteResult writePdf(const QString& fileName, DocumentWriter& writer, bool ocrPerPage, bool protect,
                     const TConfiguration& config)
{
    QuietPoDoFo();
    WriteResult result;
    // Each page's size is chosen from the page as captured, before deskewing.
    std::vector<QSizeF> pageSizes;
    for (int k = 0; k < writer.count(); ++k)
        pageSizes.push_back(pdfPageSizeMM(writer.page(k)));
    const std::vector<PreparedPage> prepared =
        writer.prepare([](TImageListItem& item) { item.ConvertToOptimizedPdfFormat(); }, ocrPerPage);
    PoDoFo::PdfMemDocument document;
    PoDoFo::PdfFont* font = nullptr;
    bool compress = false;
    int placed = 0;
    for (int k = 0; k < writer.count(); ++k) {
        ++g_pageCounter;
        TImageListItem& item = writer.page(k);
        const PreparedPage& ready = prepared[size_t(k)];
        PoDoFo::PdfPage* pdfPage = nullptr;
        QSizeF pageMM;
        try {
            if (!ready.failure.isEmpty())
                throw EZeError(ready.failure);
            pageMM = pageSizes[size_t(k)];
            if (item.ImgFormat == QLatin1String("bmp") || item.ImgFormat == QLatin1String("tif"))
                compress = true;
            try {
                std::unique_ptr<PoDoFo::PdfImage> image = PdfImageOfPage(document, item, compress);
                pdfPage = document.CreatePage(
                    PoDoFo::PdfRect(0, 0, pageMM.width() * kPointsPerMm, pageMM.height() * kPointsPerMm));
                PlaceImageOnPage(*pdfPage, *image, pageMM, item.ImgWidth, item.ImgHeight);
            } catch (const PoDoFo::PdfError& e) {
                throw EZeError(pdfErrorText(e));
            }
            ++placed;
        } catch (const std::exception& e) {
            if (pdfPage)
                document.DeletePages(document.GetPageCount() - 1, 1);
            if (!ignorePageError(placed + 1, "PDF", ErrorMessageOf(e))) {
                result.cancelled = true;
                return result;
            }
            continue;
        }
        if (ocrPerPage) {
            // An OCR error ends the writing; the document is not saved.
            const QString text = writer.takeText(ready);
            result.ocrDone = true;
            if (!text.isEmpty()) {
                try {
                    if (!font)
                        font = CreateTextLayerFont(document, config.ScanCreatePDFA);
                    DrawInvisibleText(*pdfPage, *font, text, kTextMarginMm * kPointsPerMm, kTextMarginMm * kPointsPerMm,
                                      (pageMM.width() - 2 * kTextMarginMm) * kPointsPerMm,
                                      (pageMM.height() - 2 * kTextMarginMm) * kPointsPerMm);
                } catch (const PoDoFo::PdfError& e) {
                    throw EZeError(pdfErrorText(e));
                }
            }
        }
    }
    if (placed == 0)
        return result;
    try {
        document.SetPageMode(config.QuickPdfPageMode <= 5
                                 ? PoDoFo::EPdfPageMode(PoDoFo::ePdfPageModeUseNone + config.QuickPdfPageMode)
                                 : PoDoFo::ePdfPageModeUseNone);
        SetPdfCreatorInfo(document, {}, {}, {});
        if (config.ScanCreatePDFA)
            SetPdfAMode2(document);
    } catch (const PoDoFo::PdfError& e) {
        throw EZeError(pdfErrorText(e));
    }
    if (!SavePdfDocument(document, fileName))
        throw EZeError(SafeFormat(LoadResString(rsOcrErrorSavingIn), {fileName}));
    result.written = true;
    writer.release();
    // PDF files are protected on the saved file.
    const bool sign = config.UserSignatureOptions.Enabled;
    onSavedFile(fileName, [&] {
        if (protect && result.ocrDone && !sign)
            result.isProtected = ProtectPdfDefault(fileName) == 0;
        if (protect && result.ocrDone && !result.isProtected && sign)
            signPdf(fileName, config, result.isProtected);
    });
    return result;
}

// Adds the recognised words to the keyword string and writes it as the file's extracted text.
void saveKeywords(const QString& fileName, const QString& text, QString& keywords, const TConfiguration& config)
{
    TFullTextRetrieval::GetKeyWordsFromString(text, keywords, kwuUpdate, nullptr, TFtiWordSettings::Of(&config));
    WriteExtractedText(fileName, keywords);
}

WriteResult writeTiff(const QString& fileName, DocumentWriter& writer, bool ocrPerPage, const TConfiguration& config)
{
    WriteResult result;
    for (int k = 0; k < writer.count(); ++k) {
        if (!writer.page(k).Comment.isEmpty())
            warnComment();
    }
    const std::vector<PreparedPage> prepared =
        writer.prepare([](TImageListItem& item) { item.ConvertTo(QStringLiteral("tif"), false); }, ocrPerPage);
    const QString sidecar = ExtractedTextFileName(fileName, false);
    const bool sidecarExisted = QFileInfo::exists(sidecar);
    bool sidecarWritten = false;
    TTiffPageWriter tiff;
    QString keywords = QStringLiteral(".");
    const bool textInTag = config.FtiTiffOcrTag >= kFirstTiffOcrTag && config.FtiTiffOcrTag <= kLastTiffOcrTag;
    for (int k = 0; k < writer.count(); ++k) {
        ++g_pageCounter;
        TImageListItem& item = writer.page(k);
        const PreparedPage& ready = prepared[size_t(k)];
        const int pageNumber = tiff.PageCount() + 1;
        try {
            if (!ready.failure.isEmpty())
                throw EZeError(ready.failure);
            QIODevice& stream = item.ImgStream();
            stream.seek(0);
            TImageIO imgIO;
            QImage image;
            if (!imgIO.Load(stream, item.ImgFormat, 0, image))
                throw EZeError(SafeFormat(LoadResString(rsImageFormatNotSupported), {item.ImgFormat}));
            TTiffAsciiTags tags;
            if (tiff.PageCount() == 0) {
                tags.emplace_back(kTiffTagSoftware, toAnsi(GetProgramCaption() + u' ' + GetProductWebAddress()));
                tags.emplace_back(kTiffTagDateTime,
                                  QDateTime::currentDateTime().toString(QStringLiteral("yyyy:MM:dd HH:mm:ss")).toLatin1());
            }
            // The page goes in first and its OCR follows: after an OCR error, Ignore keeps the
            // image without its text.
            const QString text = ocrPerPage && ready.recognised ? writer.takeText(ready) : QString();
            if (!text.isEmpty() && textInTag)
                tags.emplace_back(kTiffTextTagBase + config.FtiTiffOcrTag, toAnsi(text));
            if (!tiff.AddPage(image, imgIO.Params, tags))
                throw EZeError(SafeFormat(LoadResString(rsImageFormatNotSupported), {item.ImgFormat}));
            if (ocrPerPage && !ready.recognised)
                writer.takeText(ready);
            if (!text.isEmpty() && !textInTag) {
                saveKeywords(fileName, text, keywords, config);
                sidecarWritten = true;
            }
        } catch (const std::exception& e) {
            if (!ignorePageError(pageNumber, "Tiff", ErrorMessageOf(e))) {
                // Nothing of the document stays: no file, and no extracted text this call wrote.
                if (sidecarWritten && !sidecarExisted)
                    QFile::remove(sidecar);
                result.cancelled = true;
                return result;
            }
        }
    }
    // Every page left out: no file, as for a PDF.
    if (tiff.PageCount() == 0)
        return result;
    const QByteArray bytes = tiff.Finish();
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EZeError(SafeFormat(LoadResString(rsOcrErrorSavingIn), {fileName}));
    result.written = true;
    writer.release();
    return result;
}

WriteResult writeImage(const QString& fileName, const QString& imgFormat, DocumentWriter& writer, bool ocrPerPage,
                       const TOcrProgressEvent& onProgress, const TConfiguration& config)
{
    WriteResult result;
    TImageListItem& item = writer.page(0);
    if (!item.Comment.isEmpty())
        warnComment();
    writer.deskew(item);
    item.ConvertTo(imgFormat, false);
    g_pageCounter = 0;
    if (writer.count() > 1)
        throw EZeError(LoadResString(rsOnlySingleImages));
    item.SaveToFile(fileName);
    if (ocrPerPage) {
        const QString text = item.ExecuteOCR(onProgress, false);
        result.ocrDone = true;
        QString keywords = QStringLiteral(".");
        if (!text.isEmpty())
            saveKeywords(fileName, text, keywords, config);
    }
    result.written = true;
    writer.release();
    return result;
}

// The outside OCR roads, and the protection or signature not given yet.
void finish(const QString& fileName, const WriteResult& result, bool ocrWanted, bool protect,
            const TConfiguration& config)
{
    if (ocrWanted && !result.ocrDone) {
        onSavedFile(fileName, [&] {
            switch (config.OcrSoftware) {
            case ocrMacro:
            case ocrExeName:
            case ocrScan2Pdf: {
                bool done = false;
                try {
                    done = RunExternalOcr(fileName, config.OcrExeName, config.OcrSoftware == ocrScan2Pdf, {}, false, config);
                } catch (const EZeError&) {
                    done = false;
                }
                if (!done)
                    ShowErrorMessage(SafeFormat(LoadResString(rsNotExecuted), {QStringLiteral("OCR")}) + u'\n'
                                         + config.OcrExeName,
                                     QStringLiteral("OCR"), kExternalOcrHelpTopic);
                break;
            }
            case ocrOmniPage:
                ocr::ExecuteOcrToFile(fileName, false, {}, {}, {}, &config);
                break;
            case ocrNone:
            case ocrUNUSED:
            case ocrTransym:
            case ocrWinRT:
            case ocrTesseract:
            case ocrHotFolder:
            case ocrAzure:
                break;
            }
        });
    }
    if (protect && !result.isProtected) {
        onSavedFile(fileName, [&] {
            if (config.UserSignatureOptions.Enabled) {
                bool ignored = false;
                signPdf(fileName, config, ignored);
            } else {
                DocFileHooks().ProtectPdfFile(fileName, {}, false);
            }
        });
    }
}

}  // namespace

std::unique_ptr<PoDoFo::PdfImage> PdfImageOfPage(PoDoFo::PdfMemDocument& document, TImageListItem& page, bool compress)
{
    QIODevice& stream = page.ImgStream();
    stream.seek(0);
    const QByteArray bytes = stream.readAll();
    const QString unsupported = SafeFormat(LoadResString(rsImageFormatNotSupported), {page.ImgFormat});
    auto image = std::make_unique<PoDoFo::PdfImage>(&document);
    if (page.ImgFormat == QLatin1String("jpg") || page.ImgFormat == QLatin1String("jpeg")) {
        try {
            image->LoadFromJpegData(reinterpret_cast<const unsigned char*>(bytes.constData()), PoDoFo::pdf_long(bytes.size()));
        } catch (const PoDoFo::PdfError&) {
            throw EZeError(unsupported);
        }
        return image;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TImageIO imgIO;
    QImage decoded;
    if (!imgIO.Load(buffer, page.ImgFormat, 0, decoded) || decoded.isNull())
        throw EZeError(unsupported);

    QByteArray samples;
    int bits = 8;
    const int width = decoded.width();
    const int height = decoded.height();
    if (decoded.depth() == 1) {
        // One bit per pixel, 1 = white as DeviceGray reads it.
        const QImage grey = decoded.convertToFormat(QImage::Format_Grayscale8);
        bits = 1;
        const int rowBytes = (width + 7) / 8;
        samples.fill('\0', qsizetype(rowBytes) * height);
        for (int y = 0; y < height; ++y) {
            const uchar* line = grey.constScanLine(y);
            auto* row = reinterpret_cast<uchar*>(samples.data()) + qsizetype(y) * rowBytes;
            for (int x = 0; x < width; ++x) {
                if (line[x] >= 128)
                    row[x / 8] |= uchar(0x80 >> (x % 8));
            }
        }
        image->SetImageColorSpace(PoDoFo::ePdfColorSpace_DeviceGray);
    } else if (decoded.isGrayscale()) {
        const QImage grey = decoded.convertToFormat(QImage::Format_Grayscale8);
        for (int y = 0; y < height; ++y)
            samples.append(reinterpret_cast<const char*>(grey.constScanLine(y)), width);
        image->SetImageColorSpace(PoDoFo::ePdfColorSpace_DeviceGray);
    } else {
        const QImage rgb = decoded.convertToFormat(QImage::Format_RGB888);
        for (int y = 0; y < height; ++y)
            samples.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), qsizetype(width) * 3);
        image->SetImageColorSpace(PoDoFo::ePdfColorSpace_DeviceRGB);
    }
    PoDoFo::TVecFilters filters;
    if (compress)
        filters.push_back(PoDoFo::ePdfFilter_FlateDecode);
    PoDoFo::PdfMemoryInputStream input(samples.constData(), PoDoFo::pdf_long(samples.size()));
    image->SetImageData(unsigned(width), unsigned(height), unsigned(bits), &input, filters);
    return image;
}

void PlaceImageOnPage(PoDoFo::PdfPage& pdfPage, PoDoFo::PdfImage& image, const QSizeF& pageMM, int pixelWidth, int pixelHeight)
{
    const double pageWidth = pageMM.width() * kPointsPerMm;
    const double pageHeight = pageMM.height() * kPointsPerMm;
    double scale = 1;
    if (pixelWidth * kMmPerInch / 72 > pageMM.width() || pixelHeight * kMmPerInch / 72 > pageMM.height())
        scale = std::min(pageWidth / pixelWidth, pageHeight / pixelHeight);
    PoDoFo::PdfPainter painter;
    painter.SetPage(&pdfPage);
    painter.DrawImage((pageWidth - pixelWidth * scale) / 2, (pageHeight - pixelHeight * scale) / 2, &image,
                      scale * pixelWidth / image.GetWidth(), scale * pixelHeight / image.GetHeight());
    painter.FinishPage();
}

TProtectPdfDefault InstallProtectPdfDefault(TProtectPdfDefault protect)
{
    TProtectPdfDefault previous = std::move(protectPdfDefault());
    protectPdfDefault() = std::move(protect);
    return previous;
}

int ProtectPdfDefault(const QString& fileName)
{
    const TProtectPdfDefault& protect = protectPdfDefault();
    return protect ? protect(fileName) : kPdfProtectNotAvailable;
}

int PageWriterPageCounter()
{
    return g_pageCounter;
}

bool CreateDocumentFromPages(const QString& fileName, const QString& imgFormat, TImageItemList& pages, bool ocrDirect,
                             bool protect, int correctSkew, const TOcrProgressEvent& onProgress, bool consumePages)
{
    g_pageCounter = -1;
    if (pages.empty())
        return false;
    const TConfiguration& config = ConfigurationOrDefaults();
    const bool ocrWanted = ocrInForce(ocrDirect, fileName, config);
    const bool ocrPerPage = ocrWanted && IsInternalOcrSoftware(config.OcrSoftware);
    DocumentWriter writer(pages, consumePages, correctSkew, onProgress);
    WriteResult result;
    switch (kindOf(fileName)) {
    case DocumentKind::Pdf:
        result = writePdf(fileName, writer, ocrPerPage, protect, config);
        break;
    case DocumentKind::Tiff:
        result = writeTiff(fileName, writer, ocrPerPage, config);
        break;
    case DocumentKind::Image:
        result = writeImage(fileName, imgFormat, writer, ocrPerPage, onProgress, config);
        break;
    }
    if (result.cancelled || !result.written)
        return false;
    finish(fileName, result, ocrWanted, protect, config);
    return true;
}

}  // namespace zv
