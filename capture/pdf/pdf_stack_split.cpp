#include "capture/pdf/pdf_stack_split.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QSizeF>

#include <podofo/podofo.h>
#include <poppler/qt6/poppler-qt6.h>
#include <qpdf/QPDF.hh>

#include "capture/pdf/pdf_api.h"
#include "capture/pdf/pdf_files.h"
#include "capture/pdf/pdf_page_operations.h"
#include "database/module_links.h"
#include "foundation/files/file_contents.h"
#include "foundation/files/file_paths.h"
#include "foundation/files/zip_archive.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "scanning/frames/form_image_stack.h"
#include "scanning/frames/page_writer.h"
#include "scanning/frames/pdf_document_info.h"
#include "scanning/frames/stack_split.h"
#include "scanning/ocr/ocr_pdf_text_layer.h"
#include "scanning/ocr/pdf_page_images.h"

namespace zv {

namespace {

// The pages of the manual rule's parts: A4, in millimetres and in points.
const QSizeF kA4Mm(210, 297);
constexpr double kPointsPerMm = 72.0 / 25.4;

// RenderPdfPageImage; `expected` receives the name the file was to have.
QString pageImageFile(PdfApi::TPdfApiDocument& document, int pageNumber, int renderAlways, QString& expected)
{
    QByteArray bytes;
    QString name;
    if (renderAlways == 0) {
        try {
            const std::vector<PdfEmbeddedImage> images = PdfPageImages(document.QpdfPage(pageNumber));
            if (images.size() == 1) {
                bytes = EmbeddedImageFileBytes(images.front());
                name = QStringLiteral("InternalSplitDocument") + QString::number(pageNumber)
                       + ImageTypeExtension(images.front().type);
            }
        } catch (const std::exception&) {
            // Images that cannot be read: the page is rendered.
            bytes.clear();
        }
    }
    if (bytes.isEmpty()) {
        name = QStringLiteral("InternalSplitDocumentRP") + QString::number(pageNumber) + QStringLiteral(".tif");
        if (const std::unique_ptr<Poppler::Page> page = document.PopplerPage(pageNumber))
            bytes = RenderedPageTiffBytes(*page, kStackSplitRenderDpi);
    }
    expected = GetProgramTempDir() + name;
    MakeFileNameUnique(expected);
    if (bytes.isEmpty())
        return {};
    // A scratch file, read once and deleted: written without being synced to the disk.
    QFile file(expected);
    if (!file.open(QIODevice::NewOnly))
        return {};
    if (file.write(bytes) != bytes.size()) {
        file.remove();
        return {};
    }
    return expected;
}

// Copies the pages first to last from the source into a new part file and adds it; a part that
// cannot be written is noted in the error log and left out. False when it was left out.
bool extractPart(const QString& fileName, int first, int last, QStringList& dstFiles)
{
    const QString range = PdfApi::PageRangeText(first, last);
    const QString partFile = PdfApi::SplitPartFileName(fileName, range);
    if (!ExtractPdfPages(fileName, partFile, range)) {
        PdfApi::NoteSplitPartNotWritten(partFile);
        return false;
    }
    dstFiles << partFile;
    return true;
}

// The stack values of the macro language for the page being tested, back to "no split" however
// the split ends.
class StackScanValues {
public:
    ~StackScanValues()
    {
        SetStackScanImage(nullptr);
        SetStackScanPageNo(-1);
    }
    void SetPage(int pageNumber, std::unique_ptr<TImageListItem> image)
    {
        SetStackScanImage(nullptr);
        m_image = std::move(image);
        SetStackScanPageNo(pageNumber);
        SetStackScanImage(m_image.get());
    }
    void ClearImage()
    {
        SetStackScanImage(nullptr);
        m_image.reset();
    }

private:
    std::unique_ptr<TImageListItem> m_image;
};

// ---------------------------------------------------------------- the manual rule

// A page of the part for a dropped picture: the new document's first page for the first
// picture of a part without source pages, else a new page at the picture's place (from 0).
PoDoFo::PdfPage* pictureCarrier(PoDoFo::PdfMemDocument& document, int index, bool firstPageFree)
{
    if (firstPageFree)
        return document.GetPage(0);
    const PoDoFo::PdfRect a4(0, 0, kA4Mm.width() * kPointsPerMm, kA4Mm.height() * kPointsPerMm);
    // The library's insertion cannot place a page behind the last one: that page is appended.
    if (index >= document.GetPageCount())
        return document.CreatePage(a4);
    return document.InsertPage(a4, index);
}

// Draws the dropped picture on a page of its own at its place (from 1) in the part; a picture
// that cannot be read is reported and left out.
void addPicture(PoDoFo::PdfMemDocument& document, int position, const QString& pictureFile, bool firstPageFree)
{
    std::unique_ptr<TImageListItem> picture;
    std::unique_ptr<PoDoFo::PdfImage> image;
    try {
        picture = std::make_unique<TImageListItem>(pictureFile, -1);
        image = PdfImageOfPage(document, *picture, false);
    } catch (const std::exception&) {
        image.reset();
    } catch (const PoDoFo::PdfError&) {
        image.reset();
    }
    if (!image) {
        MessageDlgText(nullptr, SafeFormat(LoadResString(rsImageFormatNotSupported), {pictureFile}), TMsgDlgType::mtError,
                       {TMsgDlgBtn::mbOK});
        return;
    }
    PoDoFo::PdfPage* page = pictureCarrier(document, position - 1, firstPageFree && position == 1);
    PlaceImageOnPage(*page, *image, kA4Mm, picture->ImgWidth, picture->ImgHeight);
}

// Writes one document of the window as a part and adds it; a part that fails leaves no file.
void writeManualPart(const QString& fileName, const TImageStackModel& thumbs, const std::vector<int>& rows, bool pdfA,
                     QStringList& dstFiles)
{
    QStringList sourcePages;
    std::vector<std::pair<int, QString>> pictures;  // place in the part (from 1), file
    for (size_t k = 0; k < rows.size(); ++k) {
        const TImageStackThumb& thumb = thumbs.Thumb(rows[k]);
        if (thumb.ImageID >= 0)
            sourcePages << QString::number(thumb.ImageID + 1);
        else
            pictures.emplace_back(int(k) + 1, thumb.FileName);
    }
    const QString partFile = PdfApi::SplitPartFileName(fileName, sourcePages.join(u'_'));
    const QString savingFailed = SafeFormat(LoadResString(rsOcrErrorSavingIn), {partFile});
    try {
        QByteArray bytes;
        if (!sourcePages.isEmpty()
            && !(ExtractPdfPages(fileName, partFile, sourcePages.join(u',')) && ReadFileToAnsiString(partFile, bytes)))
            throw EZeError(savingFailed);
        QuietPoDoFo();
        PoDoFo::PdfMemDocument document;
        try {
            if (sourcePages.isEmpty())
                pictureCarrier(document, 0, false);
            else
                document.LoadFromBuffer(bytes.constData(), long(bytes.size()));
            for (const auto& [position, pictureFile] : pictures)
                addPicture(document, position, pictureFile, sourcePages.isEmpty());
            SetPdfCreatorInfo(document, {}, {}, {});
            if (pdfA)
                SetPdfAMode2(document);
        } catch (const PoDoFo::PdfError&) {
            throw EZeError(savingFailed);
        }
        if (!SavePdfDocument(document, partFile))
            throw EZeError(savingFailed);
    } catch (...) {
        PdfApi::DeleteSplitFile(partFile);
        throw;
    }
    dstFiles << partFile;
}

}  // namespace

QString RenderPdfPageImage(PdfApi::TPdfApiDocument& document, int pageNumber, int renderAlways)
{
    QString expected;
    return pageImageFile(document, pageNumber, renderAlways, expected);
}

bool SplitPdfByPageCount(const QString& fileName, int pageCount, bool deleteSrc, QStringList& dstFiles)
{
    dstFiles.clear();
    int pages = 0;
    {
        const TQpdfFile file = OpenQpdfFile(fileName);
        try {
            pages = int(file.pdf->getAllPages().size());
        } catch (const std::exception&) {
            throw EZeError(SafeFormat(LoadResString(rsOcrNotOpened), {fileName}));
        }
    }
    const int partSize = std::max(pageCount, 1);
    bool allWritten = true;
    if (pages > 0 && partSize < pages) {
        try {
            for (int first = 1; first <= pages; first += partSize)
                allWritten &= extractPart(fileName, first, std::min(first + partSize - 1, pages), dstFiles);
        } catch (...) {
            PdfApi::DiscardSplitParts(dstFiles);
            throw;
        }
    }
    // A part left out lives on in the source alone.
    return PdfApi::FinishSplit(fileName, deleteSrc && allWritten, dstFiles);
}

bool SplitPdfByBarcode(const QString& fileName, const QString& barcodeType, const QString& barcodeText,
                       const TRect& rectPercent, int renderAlways, bool deleteSrc, QStringList& dstFiles)
{
    PdfApi::TSeparatorSplitWays ways;
    ways.PageImage = [renderAlways](PdfApi::TPdfApiDocument& document, int pageNumber, QString& expected) {
        return pageImageFile(document, pageNumber, renderAlways, expected);
    };
    return PdfApi::SplitAtSeparatorPages(fileName, barcodeType, barcodeText, rectPercent, ways, deleteSrc, dstFiles);
}

bool SplitPdfByMacroText(const QString& fileName, const QString& macroText, const QString& macroResult,
                         int renderAlways, bool deleteSrc, QStringList& dstFiles)
{
    dstFiles.clear();
    StackScanValues values;
    if (macroText.isEmpty() || macroResult.isEmpty())
        throw EZeError(QStringLiteral("Split PDF: ") + SafeFormat(LoadResString(rsIsEmpty), {QStringLiteral("Makro Text")}));
    PdfApi::TPdfApiDocument document;
    document.LoadFromFile(fileName);
    const int pageCount = document.PageCount();
    std::unique_ptr<IProgressWindow> progress = PdfApi::CreateSplitProgressWindow(fileName, pageCount);

    std::vector<std::pair<int, int>> ranges;
    int first = 1;
    bool cancelled = false;
    RaiseLibraryErrorsAsZeError([&] {
        for (int p = 2; p <= pageCount; ++p) {
            QString expected;
            const QString imageFile = pageImageFile(document, p, renderAlways, expected);
            if (imageFile.isEmpty())
                PdfApi::RaiseSplitPageImageMissing(p, expected);
            std::unique_ptr<TImageListItem> image;
            {
                const auto removeImageFile = qScopeGuard([&] { PdfApi::DeleteSplitFile(imageFile); });
                image = std::make_unique<TImageListItem>(imageFile, -1);
            }
            if (image->ImgWidth <= 0 || image->ImgHeight <= 0)
                PdfApi::RaiseSplitPageImageUnreadable(p, imageFile);
            values.SetPage(p, std::move(image));
            const QString value = ExecuteZeMacroLine(macroText);
            const QString mask = ExecuteZeMacroLine(macroResult);
            const bool begins = MatchesFileNameMask(value, mask);
            values.ClearImage();
            if (begins) {
                ranges.emplace_back(first, p - 1);
                first = p;
            }
            if (p == pageCount && !ranges.empty())
                ranges.emplace_back(first, p);
            if (PdfApi::StepSplitProgress(progress.get())) {
                cancelled = true;
                return;
            }
        }
    });
    document.Close();
    if (progress)
        progress->SetCancelEnabled(false);
    if (cancelled || ranges.empty()) {
        dstFiles << fileName;
        return false;
    }
    bool allWritten = true;
    try {
        for (const auto& [from, to] : ranges)
            allWritten &= extractPart(fileName, from, to, dstFiles);
    } catch (...) {
        PdfApi::DiscardSplitParts(dstFiles);
        throw;
    }
    // A part left out lives on in the source alone.
    return PdfApi::FinishSplit(fileName, deleteSrc && allWritten, dstFiles);
}

bool SplitPdfManually(const QString& fileName, bool deleteSrc, bool pdfA, QStringList& dstFiles, int minPageCount)
{
    dstFiles.clear();
    PdfApi::TPdfApiDocument document;
    document.LoadFromFile(fileName);
    const int pageCount = document.PageCount();
    if (pageCount < minPageCount)
        return PdfApi::FinishSplit(fileName, deleteSrc, dstFiles);

    TFormImageStack form(QApplication::activeWindow());
    form.SetAllowImportImages(true);
    TImageStackModel& thumbs = form.Thumbnails();
    const int dpi = ConfigurationOrDefaults().QuickPdfDpi;
    // A page that never reached the window, or a part that failed, lives on in the source alone.
    bool somethingLeftOut = false;
    for (int index = 0; index < pageCount; ++index) {
        QImage image;
        if (const std::unique_ptr<Poppler::Page> page = document.PopplerPage(index + 1))
            image = page->renderToImage(dpi, dpi);
        if (image.isNull()) {
            somethingLeftOut = true;
            MessageDlgText(nullptr, SafeFormat(LoadResString(rsStackPageNotPreviewed), {index + 1}),
                           TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
            continue;
        }
        thumbs.AppendImage(image, index);
    }
    document.Close();
    thumbs.SetChecked(0, true);
    if (form.ShowModal() != mrOk)
        return PdfApi::FinishSplit(fileName, deleteSrc, dstFiles);

    for (const std::vector<int>& rows : thumbs.Documents()) {
        try {
            writeManualPart(fileName, thumbs, rows, pdfA, dstFiles);
        } catch (const std::exception& e) {
            somethingLeftOut = true;
            Beep();
            if (MessageDlgText(nullptr, ErrorMessageOf(e), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel})
                != mrOk)
                return !dstFiles.isEmpty();
        }
    }
    return PdfApi::FinishSplit(fileName, deleteSrc && !somethingLeftOut, dstFiles);
}

}  // namespace zv
