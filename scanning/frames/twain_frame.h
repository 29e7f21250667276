#pragma once

// The scanner frame on the scan page of the properties dialog: the user picks a source, sets
// resolution, colour mode, feeder, duplex and paper format, and scans into the page list beside
// it. The frame owns the scanner of the chosen source and keeps the settings of every source
// (twain_frame_settings.h).
//
// SANE devices have no dialog of their own: with "Benutzeroberfläche des Scanners öffnen" ticked
// the scan runs with the device's current settings. The memory-transfer and device-progress
// choices of the page list are stored per source but change nothing on SANE.
//
// Thread rule: main thread only. A scan keeps the main thread's events flowing, so the stop
// button works between pages; meanwhile every other control and command of the frame is
// disabled and the handlers that would change the source or start a scan do nothing.

#include "forms/form_db_edit_scan_frames.h"
#include "scanning/frames/capture_page_list.h"

#include <QWidget>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;

namespace zv {

class TCustomImageEnScanner;
class TCustomScanner;

class TTwainFrame : public QWidget, public ITwainFrame {
    Q_OBJECT
public:
    explicit TTwainFrame(QWidget* parent = nullptr);
    ~TTwainFrame() override;

    QWidget* FrameWidget() override { return this; }
    // Captions, the frame's stored key, the paper formats, and the progress bar lent to the
    // page list.
    void InitializeFrame() override;
    // Saves the frame's key and the current source's settings and frees the scanner; during a
    // scan it cancels the scan, and the scanner goes when the scan has returned.
    void FinalizeFrame() override;
    // Re-arms the OCR question, fills the source list once and selects the last source.
    void ShowFrame() override;
    void ClearFrame() override;
    void SetFrameImageEdit(IImageFrame* pageList) override { m_frameImageEdit = pageList; }
    IImageFrame* FrameImageEdit() const override { return m_frameImageEdit; }
    QCheckBox* CBProtectPDF() override { return m_cbProtectPDF; }
    QAbstractButton* BtnExecuteScan() override;

    // The scanner of the chosen source (owned), or null.
    TCustomImageEnScanner* Scanner() const { return m_scanner.get(); }
    const QString& LastUsedSource() const { return m_lastUsedSource; }
    bool OcrWarning() const { return m_ocrWarning; }
    bool Scanning() const { return m_scanning; }

    // Fills the source list with the SANE devices. A source that was selected stays so while it
    // is listed; one that is gone is left (its settings saved) and its scanner freed.
    void FillSourceList();
    // Makes the scanner of the selected source; false when that failed (no scanner then, no
    // message). True also without a selection.
    bool SelectSource();
    // The user picked a source: saves the old source's settings (only when its scanner was
    // opened), makes the new scanner; a failure shows "'<source>' konnte nicht aktiviert
    // werden." and refills the list.
    void CoboxSourceChange();
    void ReadScannerCapabilities();
    void LoadSourceSettings(const QString& source);
    void SaveSourceSettings(const QString& source);
    void SetShowUserInterface(bool show);
    void SetOcrActive(bool on);
    void SetProtectPdf(bool on);
    // Asks the OCR and palette questions, then scans; nothing while the frame is disabled.
    void ActExecuteScanExecute();
    // Scans into the page list. Without a source: "Wählen Sie bitte die Scanner."; without a
    // page list raises "Interner Fehler.: FFrameImageEdit not assigned". While it runs only the
    // stop button is offered; the scan button and every control's state come back in every case.
    void ExecuteScan();
    void ActCancelScanExecute();
    void ActTwainInfoExecute();
    void ScanAcquireProgress(TCustomScanner* sender, int percent);

    QLabel* LabelSource = nullptr;
    QComboBox* CoboxSource = nullptr;
    QToolButton* BtnSource = nullptr;
    QCheckBox* CBShowUserInterface = nullptr;
    QLabel* LabelResolutionX = nullptr;
    QComboBox* CoboxResolutionX = nullptr;
    QLabel* LabelPixelType = nullptr;
    QComboBox* CoboxPixelType = nullptr;
    QCheckBox* CBFeederEnabled = nullptr;
    QCheckBox* CBAutoFeed = nullptr;
    QCheckBox* CBDuplex = nullptr;
    QCheckBox* CBExecuteOCR = nullptr;
    QLabel* LabelFrame = nullptr;
    QComboBox* CoboxFrame = nullptr;
    QPushButton* BtnCancelScan = nullptr;
    QProgressBar* ProgressBar = nullptr;

    QAction* ActTwainRefresh = nullptr;
    QAction* ActTwainInfo = nullptr;
    QAction* ActExecuteScan = nullptr;
    QAction* ActCancelScan = nullptr;
    QMenu* PopupMenuSource = nullptr;
    QAction* PopupMenuSourceEnableAllOptions = nullptr;
    QAction* PopupMenuProperties = nullptr;

private:
    void loadCaptions();
    void updateScanCaption(bool showUI);
    void actUpdateTwainSourceSelected();
    void cbFeederEnabledClick();
    void setupScannerFromControls();
    void setResolutionItems(const QList<int>& resolutions);
    // Disables every control and command but the stop button until unlockAfterScan gives each
    // its state back.
    void lockForScan();
    void unlockAfterScan();
    ICapturePageList* pageList() const { return CapturePageListOf(m_frameImageEdit); }
    bool isTwainScanner() const;

    IImageFrame* m_frameImageEdit = nullptr;
    std::unique_ptr<TCustomImageEnScanner> m_scanner;
    QString m_lastUsedSource;
    bool m_ocrWarning = true;
    bool m_scanning = false;
    bool m_finalizedWhileScanning = false;
    std::function<void()> m_unlock;
    QCheckBox* m_cbProtectPDF = nullptr;
    QPushButton* m_btnExecuteScan = nullptr;
};

} // namespace zv
