#include "scanning/frames/sceye_frame.h"

#include "foundation/exceptions.h"
#include "foundation/files/file_errors.h"
#include "foundation/files/file_security.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"
#include "scanning/frames/auto_scan.h"
#include "scanning/frames/scan_frame_texts.h"
#include "scanning/frames/sceye_frame_camera.h"
#include "scanning/frames/sceye_frame_options.h"
#include "scanning/pages/image_list_item.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

namespace zv {

namespace {

constexpr int kHelpSceyeInfo = 9200;
const QString kSceye = QStringLiteral("Sceye");

// A state picture: a short text of the camera state, hidden until it is the state shown.
QLabel* picture(QWidget* parent, const char* name, const ResText& text)
{
    auto* l = new QLabel(LoadResString(text), parent);
    l->setObjectName(QLatin1String(name));
    l->setFrameShape(QFrame::StyledPanel);
    l->hide();
    return l;
}

QComboBox* list(QWidget* parent, const char* name, const QStringList& items, int index)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->addItems(items);
    box->setCurrentIndex(index);
    box->setMaxVisibleItems(ConfigurationOrDefaults().DropDownCount);
    return box;
}

QCheckBox* check(QWidget* parent, const char* name, const QString& caption, const QString& hint = {})
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setToolTip(hint);
    return box;
}

QAction* action(QWidget* parent, const char* name, const QString& caption, const QString& hint = {})
{
    auto* act = new QAction(caption, parent);
    act->setObjectName(QLatin1String(name));
    act->setToolTip(hint.isEmpty() ? caption : hint);
    return act;
}

QStringList jpegQualities()
{
    QStringList items;
    for (int q = 10; q <= 100; q += 10)
        items << QStringLiteral("%1 %").arg(q);
    return items;
}

QString exceptionText(const std::exception& e)
{
    if (const auto* ze = dynamic_cast<const EZeError*>(&e))
        return ze->message();
    return QString::fromUtf8(e.what());
}

// Sets a box's state without running its click handler.
void setChecked(QCheckBox* box, bool checked)
{
    const QSignalBlocker block(box);
    box->setChecked(checked);
}

} // namespace

TSceyeFrame::TSceyeFrame(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameSceye"));
    PanelSceyeControl = new QWidget(this);
    PanelSceyeControl->setObjectName(QStringLiteral("PanelSceyeControl"));
    PanelSceyeControl->setMinimumSize(344, 260);
    new QVBoxLayout(PanelSceyeControl);
    ImageSceyeClosed = picture(this, "ImageSceyeClosed", rsSceyeStateClosed);
    ImageSceyeOpened = picture(this, "ImageSceyeOpened", rsSceyeStateOpened);
    ImageSceyeOpenedLaser = picture(this, "ImageSceyeOpenedLaser", rsSceyeStateLaser);
    ImageSceyeError = picture(this, "ImageSceyeError", rsSceyeStateError);
    // Not initialised yet: the camera counts as closed.
    ImageSceyeClosed->show();

    ActSceyeInfo = action(this, "ActSceyeInfo", LoadResString(rsScanFrameInfo));
    ActExecuteScan
        = action(this, "ActExecuteScan", QStringLiteral("&Scannen"), LoadResString(rsScanFrameScanHint));
    ActExecuteScanEx = action(
        this, "ActExecuteScanEx", QStringLiteral("Sta&pelscan..."), QStringLiteral("Produktives Scannen"));
    ActStartLive = action(this, "ActStartLive", QStringLiteral("Livebild aktivieren"));
    ActStopLive = action(this, "ActStopLive", QStringLiteral("Livebild beenden"));
    ActReInit = action(this, "ActReInit", QStringLiteral("Neu initialisieren"));
    ActPauseStream = action(this, "ActPauseStream", QStringLiteral("Pause Stream"));
    ActProceedStream = action(this, "ActProceedStream", QStringLiteral("Proceed Stream"));
    ActViewLog = action(this, "ActViewLog", QStringLiteral("Ereignis-Log öffnen"));
    ActAnimation = action(this, "ActAnimation", QStringLiteral("Animation"));
    ActAnimation->setCheckable(true);
    ActAnimation->setChecked(true);

    BtnExecuteScan = new QPushButton(ActExecuteScan->text(), this);
    BtnExecuteScan->setObjectName(QStringLiteral("BtnExecuteScan"));
    BtnScanEx = new QPushButton(ActExecuteScanEx->text(), this);
    BtnScanEx->setObjectName(QStringLiteral("BtnScanEx"));
    setScanButtons(false);

    LabelDPI = new QLabel(this);
    CoboxDPI = list(this, "CoboxDPI", { "100 dpi", "200 dpi", "300 dpi", "400 dpi" }, -1);
    LabelColorMode = new QLabel(this);
    CoboxColorMode
        = list(this, "CoboxColorMode", { QStringLiteral("Schwarz/Weiß"), "Graustufen", "Farbe (24bit)" }, 0);
    LabelJpegQuality = new QLabel(QStringLiteral("&JPeg-Qualität"), this);
    CoboxJpegQuality = list(this, "CoboxJpegQuality", jpegQualities(), 9);
    LabelJpegQuality->setEnabled(false);
    CoboxJpegQuality->setEnabled(false);
    LabelOptimize = new QLabel(QStringLiteral("&Erweitert"), this);
    CoboxOptimize = list(this, "CoboxOptimize",
        { "<keine Optimierung>", "Textfilter", "Kontrastanhebung", "Weichzeichner" }, 0);
    CBDynWhiteComp = check(this, "CBDynWhiteComp", QStringLiteral("&Weißabgleich"));
    CBAutoCut = check(this, "CBAutoCut", QStringLiteral("Auto-&Zuschnitt"));
    CBLaser = check(this, "CBLaser", QStringLiteral("&Laser"),
        QStringLiteral("Schaltet die Laser-Positionierungshilfe ein oder aus"));
    CBLed = check(this, "CBLed", QStringLiteral("LE&D-Beleuchtung"),
        QStringLiteral("Schaltet die LED-Beleuchtung der Kamera ein oder aus"));
    CBLaserLedAutoOff = check(this, "CBLaserLedAutoOff", QStringLiteral("Beim &Schließen ausschalten"),
        QStringLiteral("Laser und LED beim Schließen des Scandialogs ausschalten"));
    CBExecuteOCR = check(this, "CBExecuteOCR", QString());
    m_cbProtectPDF = check(this, "CBProtectPDF", QString());
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setToolTip(LoadResString(rsScanFrameProgressHint));
    ProgressBar->setTextVisible(false);

    PopupMenuActions = new QMenu(this);
    PopupMenuActions->addActions({ ActSceyeInfo, ActAnimation, ActStartLive, ActStopLive, ActReInit,
        ActPauseStream, ActProceedStream, ActViewLog });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { PopupMenuActions->popup(mapToGlobal(at)); });

    // Every control stays visible, with the camera picture on the left and the options beside it.
    auto* options = new QGridLayout;
    options->addWidget(LabelDPI, 0, 0);
    options->addWidget(CoboxDPI, 0, 1);
    options->addWidget(LabelColorMode, 1, 0);
    options->addWidget(CoboxColorMode, 1, 1);
    options->addWidget(LabelJpegQuality, 2, 0);
    options->addWidget(CoboxJpegQuality, 2, 1);
    options->addWidget(LabelOptimize, 3, 0);
    options->addWidget(CoboxOptimize, 3, 1);
    auto* cutRow = new QHBoxLayout;
    cutRow->addWidget(CBAutoCut);
    cutRow->addWidget(CBDynWhiteComp);
    options->addLayout(cutRow, 4, 0, 1, 2);
    options->addWidget(CBLaser, 5, 0, 1, 2);
    options->addWidget(CBLed, 6, 0, 1, 2);
    options->addWidget(CBLaserLedAutoOff, 7, 0, 1, 2);
    options->addWidget(CBExecuteOCR, 8, 0, 1, 2);
    options->addWidget(m_cbProtectPDF, 9, 0, 1, 2);
    options->addWidget(BtnExecuteScan, 10, 0, 1, 2);
    options->addWidget(BtnScanEx, 11, 0, 1, 2);
    options->addWidget(ProgressBar, 12, 0, 1, 2);
    auto* pictures = new QHBoxLayout;
    pictures->addStretch(1);
    for (QLabel* p : { ImageSceyeClosed, ImageSceyeOpened, ImageSceyeOpenedLaser, ImageSceyeError })
        pictures->addWidget(p);
    options->addLayout(pictures, 13, 0, 1, 2);
    options->setRowStretch(14, 1);
    auto* main = new QHBoxLayout(this);
    main->addWidget(PanelSceyeControl, 1);
    main->addLayout(options);

    connect(BtnExecuteScan, &QPushButton::clicked, ActExecuteScan, &QAction::trigger);
    connect(BtnScanEx, &QPushButton::clicked, ActExecuteScanEx, &QAction::trigger);
    connect(ActExecuteScan, &QAction::triggered, this, CaughtSlot([this] { ExecuteScan(true); }));
    connect(ActExecuteScanEx, &QAction::triggered, this, CaughtSlot([this] { ActExecuteScanExecuteEx(); }));
    connect(ActSceyeInfo, &QAction::triggered, this, CaughtSlot([this] { ActSceyeInfoExecute(); }));
    connect(ActViewLog, &QAction::triggered, this, CaughtSlot([this] { ActViewLogExecute(); }));
    connect(ActReInit, &QAction::triggered, this, CaughtSlot([this] { ActReInitExecute(); }));
    connect(ActAnimation, &QAction::triggered, this,
        [this] { log(QStringLiteral("TSceyeFrame.ActAnimationExecute")); });
    const struct {
        QAction* action;
        const char* handler;
        void (ISceyeCamera::*call)();
    } streamActions[] = {
        { ActStartLive, "ActStartLiveExecute", &ISceyeCamera::StartLive },
        { ActStopLive, "ActStopLiveExecute", &ISceyeCamera::StopLive },
        { ActPauseStream, "ActPauseStreamExecute", &ISceyeCamera::PauseStream },
        { ActProceedStream, "ActProceedStreamExecute", &ISceyeCamera::ProceedStream },
    };
    for (const auto& a : streamActions) {
        connect(a.action, &QAction::triggered, this,
            CaughtSlot([this, handler = QLatin1String(a.handler), call = a.call] {
                log(QStringLiteral("TSceyeFrame.") + handler);
                if (m_camera)
                    (m_camera.get()->*call)();
            }));
    }
    connect(CoboxColorMode, &QComboBox::currentIndexChanged, this, [this] { coboxColorModeChange(); });
    // The switches follow every change of their boxes, also one the dialog makes (a document
    // type that is no PDF unticks the protection).
    connect(CBExecuteOCR, &QCheckBox::toggled, this,
        CaughtSlot([this] { SetOcrActive(CBExecuteOCR->isChecked()); }));
    connect(m_cbProtectPDF, &QCheckBox::toggled, this,
        CaughtSlot([this] { SetProtectPdf(m_cbProtectPDF->isChecked()); }));
    connect(CBLaser, &QCheckBox::clicked, this, CaughtSlot([this] { SetLaser(CBLaser->isChecked()); }));
    connect(CBLed, &QCheckBox::clicked, this, CaughtSlot([this] { SetLed(CBLed->isChecked()); }));
    connect(CBAutoCut, &QCheckBox::clicked, this, CaughtSlot([this] {
        if (m_camera)
            m_camera->SetAutoDetection(CBAutoCut->isChecked());
    }));
}

TSceyeFrame::~TSceyeFrame() = default;

void TSceyeFrame::log(const QString& line)
{
    m_eventLog << line;
}

void TSceyeFrame::loadCaptions()
{
    LabelDPI->setText(u'&' + LoadResString(rsScanFrameResolution));
    LabelDPI->setBuddy(CoboxDPI);
    LabelColorMode->setText(u'&' + LoadResString(rsScanFrameMode));
    LabelColorMode->setToolTip(LoadResString(rsScanFrameColorMode));
    CoboxColorMode->setToolTip(LoadResString(rsScanFrameColorMode));
    LabelColorMode->setBuddy(CoboxColorMode);
    LabelJpegQuality->setBuddy(CoboxJpegQuality);
    LabelOptimize->setBuddy(CoboxOptimize);
    CBExecuteOCR->setText(InsertAccelerator(LoadResString(rsScanFrameFullText), QStringLiteral("r")));
    CBExecuteOCR->setToolTip(LoadResString(rsScanFrameOcrHint));
    m_cbProtectPDF->setText(u'&' + LoadResString(rsScanFrameEncrypt));
    m_cbProtectPDF->setToolTip(LoadResString(rsScanFrameProtectHint) + QStringLiteral(". \r\n")
        + LoadResString(rsScanFrameProtectHint2));
}

void TSceyeFrame::connectCamera()
{
    // The events arrive from the camera's own event delivery: what they raise is reported here.
    ISceyeCamera& cam = *m_camera;
    cam.OnCamOpen = CaughtSlot([this] {
        log(QStringLiteral("SC_MVCamCamOpen"));
        camOpen();
    });
    cam.OnCamClosed = CaughtSlot([this] {
        log(QStringLiteral("SC_MVCamCamClosed"));
        showCameraPicture(ImageSceyeClosed);
        setScanButtons(false);
    });
    cam.OnCamError = CaughtSlot([this] {
        log(QStringLiteral("SC_MVCamCamError"));
        setScanButtons(false);
        showCameraPicture(ImageSceyeError);
    });
    cam.OnConnectionStatusChanged = CaughtSlot([this](int oldStatus, int newStatus) {
        log(QStringLiteral("SC_MVCamConnectionStatusChanged, OldStatus=%1, NewStatus=%2")
                .arg(oldStatus)
                .arg(newStatus));
        if (DevActive)
            CBExecuteOCR->setText(
                QStringLiteral("DevActive: OldStatus=%1, NewStatus=%2").arg(oldStatus).arg(newStatus));
    });
    cam.OnInitialized = CaughtSlot([this] { log(QStringLiteral("SC_MVCamInitialized")); });
    cam.OnLiveStreamOff = CaughtSlot([this] {
        log(QStringLiteral("SC_MVCamLiveStreamOff"));
        setScanButtons(false);
    });
    cam.OnLiveStreamOn = CaughtSlot([this] {
        log(QStringLiteral("SC_MVCamLiveStreamOn"));
        setScanButtons(true);
    });
    cam.OnNotifyImageReady = CaughtSlot([this](const QString& fileName) { notifyImageReady(fileName); });
}

void TSceyeFrame::InitializeFrame()
{
    m_eventLog.clear();
    log(QStringLiteral("TSceyeFrame.InitializeFrame"));
    loadCaptions();
    m_camera = CreateSceyeCamera(PanelSceyeControl);
    if (QWidget* control = m_camera->Control())
        PanelSceyeControl->layout()->addWidget(control);
    connectCamera();

    TSceyeOptions o;
    o.DpiIndex = CoboxDPI->currentIndex();
    o.ColorModeIndex = CoboxColorMode->currentIndex();
    o.JpegQualityIndex = CoboxJpegQuality->currentIndex();
    o.OptimizeIndex = CoboxOptimize->currentIndex();
    o.AutoCut = CBAutoCut->isEnabled();
    ReadSceyeOptions(SceyeOptionsFileName(), o);
    CoboxDPI->setCurrentIndex(o.DpiIndex);
    CoboxColorMode->setCurrentIndex(o.ColorModeIndex);
    CoboxJpegQuality->setCurrentIndex(o.JpegQualityIndex);
    CoboxOptimize->setCurrentIndex(o.OptimizeIndex);
    setChecked(CBAutoCut, o.AutoCut);
    setChecked(CBDynWhiteComp, o.DynWhiteComp);
    setChecked(CBLaser, o.Laser);
    setChecked(CBLed, o.LED);
    setChecked(CBLaserLedAutoOff, o.LaserLedAutoOff);
    setChecked(CBExecuteOCR, o.OcrActive);
    setChecked(m_cbProtectPDF, o.ProtectDoc);
    ActAnimation->setChecked(o.Animation);

    coboxColorModeChange();
    SetOcrActive(CBExecuteOCR->isChecked());
    SetProtectPdf(m_cbProtectPDF->isChecked());
    if (ICapturePageList* list = pageList())
        list->SetExternalProgressBar(ProgressBar);
}

void TSceyeFrame::initCamera()
{
    const int code = m_camera ? m_camera->InitCamera() : -1;
    setScanButtons(code == 0);
    if (code != 0) {
        ShowErrorMessageFmt(LoadResString(rsSceyeInitError) + QStringLiteral(" (%d)"), { kSceye, code });
        return;
    }
    m_camera->SetAutoDetection(CBAutoCut->isChecked());
}

void TSceyeFrame::ShowFrame()
{
    log(QStringLiteral("TSceyeFrame.ShowFrame"));
    initCamera();
    if (ICapturePageList* list = pageList()) {
        list->XferMemItem()->setVisible(false);
        list->DeviceProgressItem()->setVisible(false);
    }
    const bool ocr = ConfigurationOrDefaults().OcrSoftware != ocrNone;
    CBExecuteOCR->setEnabled(ocr);
    if (!ocr)
        SetOcrActive(false);
    SetLaser(CBLaser->isChecked());
    SetLed(CBLed->isChecked());
}

void TSceyeFrame::ClearFrame()
{
    log(QStringLiteral("TSceyeFrame.ClearFrame"));
    ProgressBar->setValue(0);
    if (CBLaserLedAutoOff->isChecked() && m_camera) {
        m_camera->LaserSwitch(false);
        m_camera->LEDSwitch(false);
    }
}

void TSceyeFrame::FinalizeFrame()
{
    log(QStringLiteral("TSceyeFrame.FinalizeFrame"));
    if (m_camera) {
        try {
            m_camera->ExitControl();
        } catch (const std::exception&) {
            // Closing a camera that is gone already changes nothing.
        }
        try {
            m_camera->Release();
        } catch (const std::exception& e) {
            if (Configuration())
                WriteErrorLog(LoadResString(rsSceyeExitError) + QStringLiteral("\r\n") + exceptionText(e));
        }
        m_camera.reset();
    }
    TSceyeOptions o;
    o.DpiIndex = CoboxDPI->currentIndex();
    o.ColorModeIndex = CoboxColorMode->currentIndex();
    o.JpegQualityIndex = CoboxJpegQuality->currentIndex();
    o.OptimizeIndex = CoboxOptimize->currentIndex();
    o.AutoCut = CBAutoCut->isChecked();
    o.DynWhiteComp = CBDynWhiteComp->isChecked();
    o.Laser = CBLaser->isChecked();
    o.LED = CBLed->isChecked();
    o.LaserLedAutoOff = CBLaserLedAutoOff->isChecked();
    o.OcrActive = CBExecuteOCR->isChecked();
    o.ProtectDoc = m_cbProtectPDF->isChecked();
    o.Animation = ActAnimation->isChecked();
    WriteSceyeOptions(SceyeOptionsFileName(), o);
    m_eventLog.clear();
}

void TSceyeFrame::InitializeSize(QWidget*, QWidget*)
{
    log(QStringLiteral("TSceyeFrame.InitializeSize"));
}

int TSceyeFrame::GetScanDpi()
{
    if (CoboxDPI->currentIndex() < 0)
        CoboxDPI->setCurrentIndex(CoboxDPI->findText(QStringLiteral("300 dpi")));
    return SceyeDpiFromText(CoboxDPI->currentText());
}

int TSceyeFrame::GetColorMode() const
{
    return SceyeColorMode(CoboxColorMode->currentIndex());
}

int TSceyeFrame::GetSaveAddParam() const
{
    return SceyeSaveAddParam(
        CoboxJpegQuality->currentText(), CBDynWhiteComp->isChecked(), CoboxOptimize->currentIndex());
}

void TSceyeFrame::applyScanOptions()
{
    m_camera->SetSaveDPI(GetScanDpi());
    m_camera->SetSaveColorMode(GetColorMode());
    m_camera->SetSaveAddParam(GetSaveAddParam());
    m_camera->SetAutoDetection(CBAutoCut->isChecked());
    m_camera->SetAnimation(SceyeAnimationValue(ActAnimation->isChecked()), 2);
}

ICapturePageList* TSceyeFrame::requirePageList() const
{
    ICapturePageList* list = pageList();
    if (!list)
        throw EZeError(LoadResString(rsInternalError) + QLatin1String(kNoPageListError));
    return list;
}

void TSceyeFrame::ExecuteScan(bool setOptions)
{
    struct Restore {
        QPushButton* button;
        ~Restore()
        {
            button->setEnabled(true);
            QApplication::restoreOverrideCursor();
        }
    };
    m_scanCanceled = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Restore restore { BtnExecuteScan };
    BtnExecuteScan->setEnabled(false);
    ProgressBar->setValue(0);
    if (!m_camera)
        throw EZeError(LoadResString(rsSceyeNotAvailable));
    if (setOptions)
        applyScanOptions();
    const QString target = SceyeCaptureFileName(GetColorMode());
    if (QFile::exists(target) && !QFile::remove(target))
        ShowErrorMessageFmt(LoadResString(rsSceyeNotDeleted), { target });
    m_scanCanceled = false;
    m_scanReady = false;
    m_camera->GetLastFrameExt(target, 1);
    ICapturePageList* list = requirePageList();
    auto item = std::make_unique<TImageListItem>(target, -1);
    const int dpi = GetScanDpi();
    item->ImgDPI = dpi;
    item->ImgFrameMM = SceyePageFrame(item->ImgWidth, item->ImgHeight, dpi);
    list->AddImage(std::move(item), false);
}

void TSceyeFrame::notifyImageReady(const QString& fileName)
{
    log(QStringLiteral("SC_MVCamNotifyImageReady: ") + fileName);
    m_scanReady = true;
    requirePageList()->AddImage(std::make_unique<TImageListItem>(fileName, -1), false);
}

void TSceyeFrame::SetOcrActive(bool on)
{
    if (CBExecuteOCR->isChecked() != on)
        setChecked(CBExecuteOCR, on);
    if (ICapturePageList* list = pageList())
        list->SetOcrActive(on && !ConfigurationOrDefaults().OcrValidFormats.isEmpty());
    if (OnUpdateDocumentTypes)
        OnUpdateDocumentTypes();
}

void TSceyeFrame::SetProtectPdf(bool on)
{
    if (m_cbProtectPDF->isChecked() != on)
        setChecked(m_cbProtectPDF, on);
    if (ICapturePageList* list = pageList())
        list->SetProtectPDF(on);
    if (OnUpdateDocumentTypes)
        OnUpdateDocumentTypes();
}

void TSceyeFrame::SetLaser(bool on)
{
    if (m_camera)
        m_camera->LaserSwitch(on);
    showCameraPicture(on ? ImageSceyeOpenedLaser : ImageSceyeOpened);
}

void TSceyeFrame::SetLed(bool on)
{
    if (m_camera)
        m_camera->LEDSwitch(on);
}

void TSceyeFrame::setScanButtons(bool enabled)
{
    ActExecuteScan->setEnabled(enabled);
    ActExecuteScanEx->setEnabled(enabled);
    BtnExecuteScan->setEnabled(enabled);
    BtnScanEx->setEnabled(enabled);
}

void TSceyeFrame::showCameraPicture(QLabel* shown)
{
    for (QLabel* p : { ImageSceyeClosed, ImageSceyeOpened, ImageSceyeOpenedLaser, ImageSceyeError })
        p->setVisible(p == shown);
    if (!QCoreApplication::closingDown())
        QCoreApplication::processEvents();
}

QString TSceyeFrame::ShownPicture() const
{
    for (QLabel* p : { ImageSceyeClosed, ImageSceyeOpened, ImageSceyeOpenedLaser, ImageSceyeError }) {
        if (!p->isHidden())
            return p->objectName();
    }
    return {};
}

void TSceyeFrame::coboxColorModeChange()
{
    const bool jpeg = GetColorMode() == 1;
    CoboxJpegQuality->setEnabled(jpeg);
    LabelJpegQuality->setEnabled(jpeg);
}

void TSceyeFrame::camOpen()
{
    setScanButtons(true);
    const int led = m_camera ? m_camera->GetLEDStatus() : -1;
    if (led == 0 || led == 1) {
        CBLed->setEnabled(true);
    } else {
        setChecked(CBLed, false);
        CBLed->setEnabled(false);
    }
    showCameraPicture(CBLaser->isChecked() ? ImageSceyeOpenedLaser : ImageSceyeOpened);
}

void TSceyeFrame::ActExecuteScanExecuteEx()
{
    log(QStringLiteral("TSceyeFrame.ActExecuteScanExExecute"));
    TFormAutoScan* form = FormAutoScan();
    if (m_camera)
        m_camera->SetAnimation(1, 2);
    form->OnScan = [this](QObject*, bool first) { ExecuteScan(first); };
    form->exec();
    form->OnScan = nullptr;
    if (m_camera)
        m_camera->SetAnimation(SceyeAnimationValue(ActAnimation->isChecked()), 2);
}

void TSceyeFrame::ActSceyeInfoExecute()
{
    log(QStringLiteral("TSceyeFrame.ActSceyeInfoExecute"));
    if (!m_camera)
        return;
    int type = 0;
    QString firmware;
    QString serial;
    m_camera->GetCameraDetails(type, firmware, serial);
    const QString text = SceyeTypeLine(type) + QStringLiteral("\r\nFirmware: ") + firmware
        + QStringLiteral("\r\nSN: ") + serial;
    MessageDlgTitled(this, kSceye + u' ' + LoadResString(rsSceyeInformation), text,
        TMsgDlgType::mtInformation, TMsgDlgButtons { TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp }, kHelpSceyeInfo);
}

void TSceyeFrame::ActViewLogExecute()
{
    log(QStringLiteral("TSceyeFrame.ActViewLogExecute"));
    const QString fileName = GetProgramTempDir() + QStringLiteral("FSC_MVCam.log");
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)
        || file.write((m_eventLog.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8()) < 0
        || !file.commit()) {
        ShowErrorMessageFmt(LoadResString(sFileNotWritable), { fileName });
        return;
    }
    ShellExecuteShowError(QStringLiteral("open"), fileName, QString(), 1, true);
}

void TSceyeFrame::ActReInitExecute()
{
    log(QStringLiteral("TSceyeFrame.ActReInitExecute"));
    if (m_camera)
        m_camera->ExitControl();
    initCamera();
}

bool SceyeControlAvailable(QString& errorText)
{
    try {
        CreateSceyeCamera(nullptr);
        errorText.clear();
        return true;
    } catch (const std::exception& e) {
        errorText = exceptionText(e);
        return false;
    }
}

} // namespace zv
