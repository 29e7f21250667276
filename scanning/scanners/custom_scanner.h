#pragma once

// Scanner objects: one acquisition source for the time of one or more scans. A scanner reads
// what its device can do when it is made, takes the settings of the user or a scan profile in
// SetupScanner, runs the acquisition in ExecuteScan and keeps the acquired pages as page images
// until the caller takes them over.
//
// The kind of a source is told by its name alone (scanner_sources.h). Every name that is neither
// a WIA name nor "ScanSnap direct" is a SANE device, served by TSaneScanner, which stands where
// the TWAIN scanner stood (sctTwain).
//
// Thread rule: scanners are made, set up and run on the main thread only. ExecuteScan returns
// when the acquisition has ended; meanwhile the progress callback and the page handler run on the
// main thread, so that a cancel command of the user interface can set CancelScan between pages.

#include <functional>
#include <memory>
#include <vector>

#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include "foundation/res_text.h"
#include "scanning/scanners/scan_profile.h"

class QWidget;

namespace zv {

class TImageListItem;
class TCustomScanner;

ZV_RESTEXT(rsScanCutError, "Fehler beim Zuschneiden");
ZV_RESTEXT(rsScanError, "Fehler beim Scannen");

// The kind of an acquisition source.
enum TScannerType { sctTwain, sctWIA, sctScanSnap };

// Progress of a running scan: the scanner and the percentage of the page being read.
using TScanProgressEvent = std::function<void(TCustomScanner* sender, int percent)>;

// The page size above which the pages of one scan go to temporary files.
inline constexpr qint64 kScanMemoryLimit = 50'000'000;

class TCustomScanner {
public:
    virtual ~TCustomScanner();
    TCustomScanner(const TCustomScanner&) = delete;
    TCustomScanner& operator=(const TCustomScanner&) = delete;

    // sctWIA for a name that begins with "WIA: " (exact case), sctScanSnap for "ScanSnap direct"
    // in any case, otherwise sctTwain.
    static TScannerType ScannerTypeByName(const QString& zeSourceName);
    // The scanner for the source name, which the caller owns; `onProgress` receives the progress
    // of its scans and `owner` is the window its messages belong to. Raises EZeError ""<name>"
    // wurde nicht gefunden." for a source that does not exist, a WIA name (this system has no WIA
    // devices) and "ScanSnap direct" while ScanSnap Manager does not run, and "Verbindung zu "<name>" konnte
    // nicht hergestellt werden." when the device cannot be opened.
    static std::unique_ptr<TCustomScanner> CreateScanner(const QString& zeSourceName, TScanProgressEvent onProgress,
                                                         QWidget* owner = nullptr);

    TScannerType ScannerType() const { return m_scannerType; }
    const QString& SourceName() const { return m_sourceName; }
    // After creation the device's capabilities and current values; after SetupScanner the frame
    // applied.
    const TScannerSettings& CurrSettings() const { return m_currSettings; }
    // The pixel types (in the numbering of GetPixelTypeString) and the resolutions in dpi the
    // device offers.
    const QList<int>& SupportedPixelTypes() const { return m_supportedPixelTypes; }
    int SupportedPixelTypeCount() const { return int(m_supportedPixelTypes.size()); }
    const QList<int>& SupportedResolutions() const { return m_supportedResolutions; }
    int SupportedResolutionCount() const { return int(m_supportedResolutions.size()); }
    // Set during a scan: the scan stops after the page being delivered. Cleared by every scan.
    bool CancelScan() const { return m_cancelScan; }
    void SetCancelScan(bool cancel) { m_cancelScan = cancel; }

    // The display text of a pixel type.
    virtual QString GetPixelTypeString(int pixelType) const = 0;
    // Replaces the lines by a description of the device.
    virtual void GetScannerInfos(QStringList& infos) = 0;
    // Applies the settings whose flags are set before a scan. A setting the device refuses shows
    // its message and the scan goes on without it.
    virtual void SetupScanner(bool showUI, const TScannerSettings& settings, const TScanProfile* profile) = 0;
    // Runs one acquisition; true when it succeeded. The base clears CancelScan.
    virtual bool ExecuteScan();

protected:
    TCustomScanner(TScannerType type, const QString& sourceName, TScanProgressEvent onProgress, QWidget* owner);

    // Hands the percentage to the progress callback; a failure in it goes to the central error
    // routine.
    void DoProgress(int percent);
    QWidget* Owner() const { return m_owner; }

    TScannerSettings m_currSettings;
    QList<int> m_supportedPixelTypes;
    QList<int> m_supportedResolutions;

private:
    TScannerType m_scannerType;
    QString m_sourceName;
    TScanProgressEvent m_onProgress;
    QWidget* m_owner;
    bool m_cancelScan = false;
};

// A scanner that delivers page images. The pages of the last scan stay with the scanner until
// TakeScannedImages hands them over; the next scan and the scanner's end free the pages that
// nobody took.
class TCustomImageEnScanner : public TCustomScanner {
public:
    ~TCustomImageEnScanner() override;

    // The pages of the last scan, in order; they stay the scanner's until TakeScannedImages.
    QList<TImageListItem*> ScannedImages() const;
    int ImageCount() const;
    TImageListItem* Images(int index) const;
    // Hands the pages of the last scan over to the caller and empties the list.
    std::vector<std::unique_ptr<TImageListItem>> TakeScannedImages();

    // Every page goes to a temporary file instead of memory; off by default.
    bool UseTmpFiles() const { return m_useTmpFiles; }
    void SetUseTmpFiles(bool use) { m_useTmpFiles = use; }
    // The bytes of the page images of the current scan.
    qint64 FullImgSize() const { return m_fullImgSize; }
    // The largest width (x) and height (y) in pixels of a page: wider or taller pages are cut at
    // their right or bottom edge; 0 or less cuts nothing. (-1, -1) by default.
    QPoint AutoCut() const { return m_autoCut; }
    void SetAutoCut(QPoint autoCut) { m_autoCut = autoCut; }

    // The device's current resolution in dpi; -1 for what it does not report.
    virtual void ReadResolutionFromDriver(double& xRes, double& yRes) = 0;
    // Clears CancelScan, FullImgSize and the page list.
    bool ExecuteScan() override;

    // Replaces the items by the displayed captions of the program's page formats, in list order
    // (the paper-format choice of a source).
    static void GetPageFormats(QStringList& items);

protected:
    TCustomImageEnScanner(TScannerType type, const QString& sourceName, TScanProgressEvent onProgress,
                          QWidget* owner);

    // Takes one delivered page at its horizontal resolution: cuts it to AutoCut, gives it the
    // current frame (or the measured paper size, see the source rule below), keeps it in memory
    // or, with UseTmpFiles or above kScanMemoryLimit bytes of the scan, in a temporary file, and
    // appends it. A failure is shown through the central error routine and loses that page only.
    // With CancelScan set it asks the acquisition to end (AbortRequested). Main thread.
    void AcquireBitmap(const QImage& bitmap, int xResolution);
    // Set by AcquireBitmap when CancelScan asks the acquisition to end after this page.
    bool AbortRequested() const { return m_abortRequested; }

private:
    std::vector<std::unique_ptr<TImageListItem>> m_scannedImages;
    bool m_useTmpFiles = false;
    qint64 m_fullImgSize = 0;
    QPoint m_autoCut{-1, -1};
    bool m_abortRequested = false;
};

}  // namespace zv
