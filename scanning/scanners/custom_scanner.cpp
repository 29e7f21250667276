/*
 * Holds what scanners have in common: telling the kind of source from its name, passing on
 * progress, and turning incoming bitmaps into page items. ExecuteScan clears the state of the
 * previous run, so it has to run before AcquireBitmap receives the first page. AcquireBitmap then
 * cuts, frames and stores one page per call and raises the abort flag once a scan is cancelled.
 * Errors in a callback or a single page are shown to the user and do not reach the caller.
 */
#include "scanning/scanners/custom_scanner.h"

#include <exception>

#include "foundation/files/file_security.h"
#include "foundation/settings/configuration.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "scanning/pages/image_list_item.h"
#include "scanning/scanners/page_format.h"
#include "scanning/scanners/scanner_sources.h"

namespace zv {

namespace {

const QString kPaperStreamPrefix = QStringLiteral("PaperStream IP");
constexpr double kPaperSizeTolerance = 0.04;

// A page without a frame of its own from a source that reports no scan area gets the frame of its
// measured size, snapped to a standard paper size.
TRect pageFrame(const QString& sourceName, const TRect& frame, QSize pixels, int xResolution)
{
    const bool measure = ConfigurationOrDefaults().testScanAutoSize || sourceName.startsWith(kPaperStreamPrefix);
    // A frame with Left at 0 or more is a real one and is kept. The lower limit on the resolution
    // also rules out 0 and negative values.
    if (!measure || frame.Left >= 0 || xResolution <= 50)
        return frame;
    // The horizontal resolution serves both sides.
    int width = PixelsToMM(pixels.width(), xResolution);
    int height = PixelsToMM(pixels.height(), xResolution);
    SnapToPaperSize(width, height, kPaperSizeTolerance);
    return {0, 0, width, height};
}

}  // namespace

// ---------------------------------------------------------------- TCustomScanner

TCustomScanner::TCustomScanner(TScannerType type, const QString& sourceName, TScanProgressEvent onProgress,
                               QWidget* owner)
    : m_scannerType(type), m_sourceName(sourceName), m_onProgress(std::move(onProgress)), m_owner(owner)
{
    m_currSettings.ImageFrameMM = kNoImageFrame;
}

TCustomScanner::~TCustomScanner() = default;

// The WIA prefix is matched with case, the ScanSnap name without. Any other name, an empty one
// too, counts as TWAIN.
TScannerType TCustomScanner::ScannerTypeByName(const QString& zeSourceName)
{
    if (zeSourceName.startsWith(QLatin1String(kWiaSourcePrefix)))
        return sctWIA;
    if (zeSourceName.compare(QLatin1String(kScanSnapSourceName), Qt::CaseInsensitive) == 0)
        return sctScanSnap;
    return sctTwain;
}

bool TCustomScanner::ExecuteScan()
{
    m_cancelScan = false;
    return true;
}

void TCustomScanner::DoProgress(int percent)
{
    if (!m_onProgress)
        return;
    // An exception from the progress handler is shown here, so it cannot break off the scan that
    // reports the progress.
    try {
        m_onProgress(this, percent);
    } catch (const std::exception& e) {
        ShowErrorMessage(ErrorMessageOf(e));
    }
}

// ---------------------------------------------------------------- TCustomImageEnScanner

TCustomImageEnScanner::TCustomImageEnScanner(TScannerType type, const QString& sourceName,
                                             TScanProgressEvent onProgress, QWidget* owner)
    : TCustomScanner(type, sourceName, std::move(onProgress), owner)
{
}

TCustomImageEnScanner::~TCustomImageEnScanner() = default;

// The pointers are borrowed: the pages still belong to this scanner and go away with the next
// ExecuteScan.
QList<TImageListItem*> TCustomImageEnScanner::ScannedImages() const
{
    QList<TImageListItem*> pages;
    for (const auto& page : m_scannedImages)
        pages.append(page.get());
    return pages;
}

int TCustomImageEnScanner::ImageCount() const
{
    return int(m_scannedImages.size());
}

TImageListItem* TCustomImageEnScanner::Images(int index) const
{
    // An index out of range, negative ones included, makes at() throw std::out_of_range.
    return m_scannedImages.at(size_t(index)).get();
}

std::vector<std::unique_ptr<TImageListItem>> TCustomImageEnScanner::TakeScannedImages()
{
    // Hands over ownership and leaves an empty list behind. m_fullImgSize keeps its total until
    // the next ExecuteScan.
    return std::exchange(m_scannedImages, {});
}

bool TCustomImageEnScanner::ExecuteScan()
{
    TCustomScanner::ExecuteScan();
    m_fullImgSize = 0;
    m_abortRequested = false;
    // Destroys pages that were not taken since the last run.
    m_scannedImages.clear();
    return true;
}

void TCustomImageEnScanner::GetPageFormats(QStringList& items)
{
    items.clear();
    const TPageFormats& formats = PageFormats();
    for (int i = 0; i < formats.Count(); ++i)
        items.append(formats.GetItem(i)->Caption());
}

void TCustomImageEnScanner::AcquireBitmap(const QImage& bitmap, int xResolution)
{
    if (bitmap.isNull())
        return;
    QImage page = bitmap;
    try {
        // A cut of 0, or one not smaller than the page, leaves that side whole. The cut keeps the
        // top left corner.
        const int width = m_autoCut.x() > 0 && m_autoCut.x() < page.width() ? m_autoCut.x() : page.width();
        const int height = m_autoCut.y() > 0 && m_autoCut.y() < page.height() ? m_autoCut.y() : page.height();
        if (width != page.width() || height != page.height())
            page = page.copy(0, 0, width, height);
    } catch (const std::exception& e) {
        ShowErrorMessage(LoadResString(rsScanCutError) + QStringLiteral(":\r\n") + ErrorMessageOf(e));
    }

    TRect frame = m_currSettings.ImageFrameMM;
    try {
        // Measured after the cut, so the frame fits the page that is stored.
        frame = pageFrame(SourceName(), frame, page.size(), xResolution);
    } catch (const std::exception&) {
        frame = m_currSettings.ImageFrameMM;
    }

    try {
        // The total does not include this page yet, so the page that crosses the limit still goes
        // to memory and the next one to a file.
        const bool useTmpFile = m_useTmpFiles || m_fullImgSize > kScanMemoryLimit;
        auto item = std::make_unique<TImageListItem>(page, xResolution, frame, useTmpFile);
        // The size has to be read before the item is moved into the list.
        m_fullImgSize += item->ImgStream().size();
        m_scannedImages.push_back(std::move(item));
    } catch (const std::exception& e) {
        ShowErrorMessage(LoadResString(rsScanError) + QStringLiteral(" (TCustomScanner.AcquireBitmap):\r\n") +
                         ErrorMessageOf(e));
    }

    // Tested after storing, so a page that arrives while the scan is being cancelled is still
    // kept.
    if (CancelScan())
        m_abortRequested = true;
}

}  // namespace zv
