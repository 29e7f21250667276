#pragma once

// The document-camera frame: captures pages with the Sceye camera into the page list beside it,
// offers the camera's options, a repeated capture on a timer (auto_scan.h) and an event log.
// The camera is an ISceyeCamera (sceye_frame_camera.h); on this system none can be made, so the
// frame cannot be created outside tests and SceyeControlAvailable says why.
//
// Thread rule: main thread only.

#include "forms/form_db_edit_scan_frames.h"
#include "foundation/res_text.h"
#include "scanning/frames/capture_page_list.h"

#include <QStringList>
#include <QWidget>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;

namespace zv {

class ISceyeCamera;

ZV_RESTEXT(rsSceyeInitError, "Fehler beim Initialisieren von %s.");
ZV_RESTEXT(rsSceyeNotDeleted, "\"%s\" konnte nicht gelöscht werden.");
ZV_RESTEXT(rsSceyeExitError, "Sceye-Fehler beim Beenden:");
ZV_RESTEXT(rsSceyeInformation, "Information");
// The camera states the frame shows.
ZV_RESTEXT(rsSceyeStateClosed, "Kamera geschlossen");
ZV_RESTEXT(rsSceyeStateOpened, "Kamera bereit");
ZV_RESTEXT(rsSceyeStateLaser, "Kamera bereit, Laser an");
ZV_RESTEXT(rsSceyeStateError, "Kamerafehler");

class TSceyeFrame : public QWidget, public ISceyeFrame {
    Q_OBJECT
public:
    // Builds the controls; the camera is made by InitializeFrame.
    explicit TSceyeFrame(QWidget* parent = nullptr);
    ~TSceyeFrame() override;

    QWidget* FrameWidget() override { return this; }
    // Captions, the camera (raises what making it raises), the stored options and the progress
    // bar lent to the page list.
    void InitializeFrame() override;
    // Initialises the camera: the scan buttons are enabled when that succeeds, otherwise
    // "Fehler beim Initialisieren von Sceye. (<code>)".
    void ShowFrame() override;
    void ClearFrame() override;
    // Closes the camera (a failure goes to the error log) and writes "FrameSceye.ini".
    void FinalizeFrame() override;
    void InitializeSize(QWidget* hostPanel, QWidget* form) override;
    void SetFrameImageEdit(IImageFrame* pageList) override { m_frameImageEdit = pageList; }
    IImageFrame* FrameImageEdit() const override { return m_frameImageEdit; }
    QCheckBox* CBProtectPDF() override { return m_cbProtectPDF; }

    // Takes one picture into the page list; with `setOptions` the options go to the camera
    // first. The scan button and the cursor come back in every case; errors pass on.
    void ExecuteScan(bool setOptions);
    // The options passed to the camera.
    int GetScanDpi();
    int GetColorMode() const;
    int GetSaveAddParam() const;
    void SetOcrActive(bool on);
    void SetProtectPdf(bool on);
    void SetLaser(bool on);
    void SetLed(bool on);
    // The repeated capture through the process-wide repeated-scanning window.
    void ActExecuteScanExecuteEx();
    void ActSceyeInfoExecute();
    void ActViewLogExecute();
    void ActReInitExecute();

    ISceyeCamera* Camera() const { return m_camera.get(); }
    const QStringList& EventLog() const { return m_eventLog; }
    bool ScanReady() const { return m_scanReady; }
    // The state picture shown: "ImageSceyeClosed" (also before the camera is initialised),
    // "ImageSceyeOpened", "ImageSceyeOpenedLaser" or "ImageSceyeError".
    QString ShownPicture() const;

    QWidget* PanelSceyeControl = nullptr;
    QLabel* ImageSceyeClosed = nullptr;
    QLabel* ImageSceyeOpened = nullptr;
    QLabel* ImageSceyeOpenedLaser = nullptr;
    QLabel* ImageSceyeError = nullptr;
    QPushButton* BtnScanEx = nullptr;
    QLabel* LabelDPI = nullptr;
    QComboBox* CoboxDPI = nullptr;
    QLabel* LabelColorMode = nullptr;
    QComboBox* CoboxColorMode = nullptr;
    QLabel* LabelJpegQuality = nullptr;
    QComboBox* CoboxJpegQuality = nullptr;
    QLabel* LabelOptimize = nullptr;
    QComboBox* CoboxOptimize = nullptr;
    QCheckBox* CBDynWhiteComp = nullptr;
    QCheckBox* CBAutoCut = nullptr;
    QCheckBox* CBLaser = nullptr;
    QCheckBox* CBLed = nullptr;
    QCheckBox* CBLaserLedAutoOff = nullptr;
    QCheckBox* CBExecuteOCR = nullptr;
    QProgressBar* ProgressBar = nullptr;
    QMenu* PopupMenuActions = nullptr;
    QAction* ActSceyeInfo = nullptr;
    QAction* ActExecuteScan = nullptr;
    QAction* ActExecuteScanEx = nullptr;
    QAction* ActStartLive = nullptr;
    QAction* ActStopLive = nullptr;
    QAction* ActReInit = nullptr;
    QAction* ActPauseStream = nullptr;
    QAction* ActProceedStream = nullptr;
    QAction* ActViewLog = nullptr;
    QAction* ActAnimation = nullptr;
    QPushButton* BtnExecuteScan = nullptr;

private:
    void loadCaptions();
    void log(const QString& line);
    void initCamera();
    void connectCamera();
    void applyScanOptions();
    void setScanButtons(bool enabled);
    void showCameraPicture(QLabel* picture);
    void coboxColorModeChange();
    void camOpen();
    void notifyImageReady(const QString& fileName);
    ICapturePageList* pageList() const { return CapturePageListOf(m_frameImageEdit); }
    ICapturePageList* requirePageList() const;

    IImageFrame* m_frameImageEdit = nullptr;
    std::unique_ptr<ISceyeCamera> m_camera;
    QStringList m_eventLog;
    bool m_scanCanceled = false;
    bool m_scanReady = false;
    QCheckBox* m_cbProtectPDF = nullptr;
};

// Whether a camera control can be made; false with the reason in `errorText`.
bool SceyeControlAvailable(QString& errorText);

} // namespace zv
