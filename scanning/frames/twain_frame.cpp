#include "scanning/frames/twain_frame.h"

#include "foundation/exceptions.h"
#include "foundation/exit_step.h"
#include "foundation/files/file_security.h"
#include "foundation/settings/configuration.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"
#include "scanning/frames/scan_frame_texts.h"
#include "scanning/frames/twain_frame_settings.h"
#include "scanning/pages/image_list_item.h"
#include "scanning/scanners/custom_scanner.h"
#include "scanning/scanners/page_format.h"
#include "scanning/scanners/sane_scanner.h"
#include "scanning/scanners/scanner_sources.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

namespace zv {

namespace {

constexpr int kHelpPalette = 8;
constexpr int kHelpOcrResolution = 1028;

QCheckBox* checkBox(QWidget* parent, const char* name)
{
    auto* box = new QCheckBox(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QLabel* label(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QComboBox* comboBox(QWidget* parent, const char* name, bool editable)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    box->setMaxVisibleItems(ConfigurationOrDefaults().DropDownCount);
    return box;
}

QAction* action(QWidget* parent, const char* name, const ResText& caption, const ResText& hint)
{
    auto* act = new QAction(LoadResString(caption), parent);
    act->setObjectName(QLatin1String(name));
    act->setToolTip(LoadResString(hint));
    act->setStatusTip(LoadResString(hint));
    return act;
}

// Sets a box's state without running its click handler.
void setCheckedQuietly(QCheckBox* box, bool checked)
{
    const QSignalBlocker block(box);
    box->setChecked(checked);
}

QString resText(const ResText& r)
{
    return LoadResString(r);
}

} // namespace

TTwainFrame::TTwainFrame(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameTwain"));
    LabelSource = label(this, "LabelSource");
    CoboxSource = comboBox(this, "CoboxSource", false);
    BtnSource = new QToolButton(this);
    BtnSource->setObjectName(QStringLiteral("BtnSource"));
    BtnSource->setText(QStringLiteral("..."));
    CBShowUserInterface = checkBox(this, "CBShowUserInterface");
    LabelResolutionX = label(this, "LabelResolutionX");
    CoboxResolutionX = comboBox(this, "CoboxResolutionX", true);
    LabelPixelType = label(this, "LabelPixelType");
    CoboxPixelType = comboBox(this, "CoboxPixelType", false);
    CBFeederEnabled = checkBox(this, "CBFeederEnabled");
    CBAutoFeed = checkBox(this, "CBAutoFeed");
    CBDuplex = checkBox(this, "CBDuplex");
    CBExecuteOCR = checkBox(this, "CBExecuteOCR");
    CBExecuteOCR->setChecked(true);
    m_cbProtectPDF = checkBox(this, "CBProtectPDF");
    LabelFrame = label(this, "LabelFrame");
    CoboxFrame = comboBox(this, "CoboxFrame", false);
    m_btnExecuteScan = new QPushButton(this);
    m_btnExecuteScan->setObjectName(QStringLiteral("BtnExecuteScan"));
    BtnCancelScan = new QPushButton(this);
    BtnCancelScan->setObjectName(QStringLiteral("BtnCancelScan"));
    BtnCancelScan->hide();
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setTextVisible(false);

    ActTwainRefresh = action(this, "ActTwainRefresh", rsTwainRefresh, rsTwainRefreshHint);
    ActTwainInfo = action(this, "ActTwainInfo", rsScanFrameInfo, rsScanFrameInfo);
    ActExecuteScan = action(this, "ActExecuteScan", rsTwainScan, rsScanFrameScanHint);
    ActExecuteScan->setShortcuts({ QKeySequence(Qt::Key_F6), QKeySequence(Qt::CTRL | Qt::Key_S) });
    // The dialog's scan keys: they act wherever the focus is in the dialog.
    ActExecuteScan->setShortcutContext(Qt::WindowShortcut);
    ActCancelScan = action(this, "ActCancelScan", rsTwainStop, rsTwainStopHint);
    addActions({ ActExecuteScan, ActCancelScan });

    PopupMenuSource = new QMenu(this);
    PopupMenuSource->setObjectName(QStringLiteral("PopupMenuSource"));
    PopupMenuSource->addAction(ActTwainRefresh);
    PopupMenuSourceEnableAllOptions = PopupMenuSource->addAction(resText(rsTwainEnableAll));
    PopupMenuSourceEnableAllOptions->setObjectName(QStringLiteral("PopupMenuSourceEnableAllOptions"));
    PopupMenuSourceEnableAllOptions->setCheckable(true);
    PopupMenuSourceEnableAllOptions->setToolTip(resText(rsTwainEnableAllHint));
    PopupMenuSource->addAction(ActTwainInfo);
    PopupMenuProperties = PopupMenuSource->addAction(resText(rsTwainProperties));
    PopupMenuProperties->setObjectName(QStringLiteral("PopupMenuProperties"));
    PopupMenuProperties->setEnabled(false);

    auto* grid = new QGridLayout(this);
    grid->addWidget(LabelSource, 0, 0);
    auto* sourceRow = new QHBoxLayout;
    sourceRow->addWidget(CoboxSource, 1);
    sourceRow->addWidget(BtnSource);
    grid->addLayout(sourceRow, 0, 1);
    grid->addWidget(CBShowUserInterface, 1, 0, 1, 2);
    grid->addWidget(LabelResolutionX, 2, 0);
    grid->addWidget(CoboxResolutionX, 2, 1);
    grid->addWidget(LabelPixelType, 3, 0);
    grid->addWidget(CoboxPixelType, 3, 1);
    grid->addWidget(CBFeederEnabled, 4, 0, 1, 2);
    grid->addWidget(CBAutoFeed, 5, 0, 1, 2);
    grid->addWidget(CBDuplex, 6, 0, 1, 2);
    grid->addWidget(LabelFrame, 7, 0);
    grid->addWidget(CoboxFrame, 7, 1);
    grid->addWidget(CBExecuteOCR, 8, 0, 1, 2);
    grid->addWidget(m_cbProtectPDF, 9, 0, 1, 2);
    grid->addWidget(m_btnExecuteScan, 10, 0, 1, 2);
    grid->addWidget(BtnCancelScan, 10, 0, 1, 2);
    grid->addWidget(ProgressBar, 11, 0, 1, 2);
    grid->setRowStretch(12, 1);

    for (QWidget* w : std::initializer_list<QWidget*> { LabelSource, CoboxSource, BtnSource }) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
            [this, w](const QPoint& at) { PopupMenuSource->popup(w->mapToGlobal(at)); });
    }
    connect(BtnSource, &QToolButton::clicked, this,
        [this] { PopupMenuSource->popup(BtnSource->mapToGlobal(BtnSource->rect().bottomLeft())); });
    connect(CoboxSource, &QComboBox::activated, this, CaughtSlot([this] { CoboxSourceChange(); }));
    connect(CoboxSource, &QComboBox::currentIndexChanged, this, [this] { actUpdateTwainSourceSelected(); });
    connect(CBShowUserInterface, &QCheckBox::clicked, this,
        CaughtSlot([this] { SetShowUserInterface(CBShowUserInterface->isChecked()); }));
    connect(CBFeederEnabled, &QCheckBox::toggled, this, [this] { cbFeederEnabledClick(); });
    // The switches follow every change of their boxes, also one the dialog makes (a document
    // type that is no PDF unticks the protection).
    connect(CBExecuteOCR, &QCheckBox::toggled, this,
        CaughtSlot([this] { SetOcrActive(CBExecuteOCR->isChecked()); }));
    connect(m_cbProtectPDF, &QCheckBox::toggled, this,
        CaughtSlot([this] { SetProtectPdf(m_cbProtectPDF->isChecked()); }));
    connect(m_btnExecuteScan, &QPushButton::clicked, ActExecuteScan, &QAction::trigger);
    connect(BtnCancelScan, &QPushButton::clicked, ActCancelScan, &QAction::trigger);
    connect(ActTwainRefresh, &QAction::triggered, this, CaughtSlot([this] { FillSourceList(); }));
    connect(ActTwainInfo, &QAction::triggered, this, CaughtSlot([this] { ActTwainInfoExecute(); }));
    connect(ActExecuteScan, &QAction::triggered, this, CaughtSlot([this] { ActExecuteScanExecute(); }));
    connect(ActCancelScan, &QAction::triggered, this, [this] { ActCancelScanExecute(); });
    connect(PopupMenuSourceEnableAllOptions, &QAction::triggered, this, CaughtSlot([this] {
        if (!m_scanning)
            SelectSource();
    }));
    actUpdateTwainSourceSelected();
}

TTwainFrame::~TTwainFrame() = default;

QAbstractButton* TTwainFrame::BtnExecuteScan()
{
    return m_btnExecuteScan;
}

void TTwainFrame::loadCaptions()
{
    const QString scanner = resText(rsTwainScanner);
    LabelSource->setText(InsertAccelerator(scanner, QStringLiteral("q")));
    const QString selectHint = SafeFormat(resText(rsTwainSelectFmt), { scanner });
    LabelSource->setToolTip(selectHint);
    CoboxSource->setToolTip(selectHint);
    BtnSource->setToolTip(resText(rsTwainSourceMenuHint));
    CBShowUserInterface->setText(u'&' + resText(rsTwainShowUI));
    CBShowUserInterface->setToolTip(resText(rsTwainShowUIHint));
    LabelResolutionX->setText(resText(rsScanFrameResolution) + resText(rsTwainResolutionDpi));
    LabelPixelType->setText(u'&' + resText(rsScanFrameMode));
    LabelPixelType->setToolTip(resText(rsScanFrameColorMode));
    CoboxPixelType->setToolTip(resText(rsScanFrameColorMode));
    CBFeederEnabled->setText(u'&' + resText(rsTwainFeeder));
    CBFeederEnabled->setToolTip(resText(rsTwainFeederHint));
    CBAutoFeed->setText(InsertAccelerator(resText(rsTwainAutoFeed), QStringLiteral("t")));
    CBDuplex->setText(InsertAccelerator(resText(rsTwainDuplex), QStringLiteral("x")));
    CBDuplex->setToolTip(resText(rsTwainDuplexHint));
    LabelFrame->setText(u'&' + resText(rsTwainPaperFormat));
    CoboxFrame->setToolTip(resText(rsTwainPaperFormat));
    ActCancelScan->setText(resText(rsTwainStop));
    BtnCancelScan->setText(ActCancelScan->text());
    BtnCancelScan->setToolTip(ActCancelScan->toolTip());
    updateScanCaption(CBShowUserInterface->isEnabled());
    m_btnExecuteScan->setToolTip(ActExecuteScan->toolTip());
    CBExecuteOCR->setText(InsertAccelerator(resText(rsScanFrameFullText), QStringLiteral("r")));
    CBExecuteOCR->setToolTip(resText(rsScanFrameOcrHint));
    const bool sign = ConfigurationOrDefaults().UserSignatureOptions.Enabled;
    m_cbProtectPDF->setText(u'&' + resText(sign ? rsTwainSignDoc : rsScanFrameEncrypt));
    m_cbProtectPDF->setToolTip(
        resText(rsScanFrameProtectHint) + QStringLiteral(". \n") + resText(rsScanFrameProtectHint2));
    ProgressBar->setToolTip(resText(rsScanFrameProgressHint));
    PopupMenuProperties->setToolTip(resText(rsTwainProperties) + resText(rsTwainPropertiesWia));
}

void TTwainFrame::updateScanCaption(bool showUI)
{
    const QKeySequence shortcut = ActExecuteScan->shortcut();
    ActExecuteScan->setText(TwainScanCaption(shortcut.toString(QKeySequence::NativeText), showUI));
    m_btnExecuteScan->setText(ActExecuteScan->text());
}

void TTwainFrame::InitializeFrame()
{
    loadCaptions();
    m_scanner.reset();
    m_lastUsedSource.clear();
    const bool ocrConfigured = ConfigurationOrDefaults().OcrSoftware != ocrNone;
    TTwainFrameKey stored;
    if (ReadTwainFrameKey(stored, ocrConfigured))
        m_lastUsedSource = stored.SourceName;
    CBExecuteOCR->setChecked(stored.OcrActive);
    m_cbProtectPDF->setChecked(stored.ProtectDoc);
    PopupMenuSourceEnableAllOptions->setChecked(stored.EnableAllOptions);
    QStringList formats;
    TCustomImageEnScanner::GetPageFormats(formats);
    CoboxFrame->clear();
    CoboxFrame->addItems(formats);
    SetOcrActive(CBExecuteOCR->isChecked());
    SetProtectPdf(m_cbProtectPDF->isChecked());
    if (ICapturePageList* list = pageList())
        list->SetExternalProgressBar(ProgressBar);
}

void TTwainFrame::ShowFrame()
{
    m_ocrWarning = true;
    if (CoboxSource->count() == 0)
        FillSourceList();
    if (!m_lastUsedSource.isEmpty() && m_lastUsedSource != CoboxSource->currentText()) {
        CoboxSource->setCurrentIndex(CoboxSource->findText(m_lastUsedSource, Qt::MatchExactly));
        if (!SelectSource())
            CoboxSource->setCurrentIndex(-1);
    }
    const int side = CoboxSource->sizeHint().height();
    BtnSource->setFixedSize(side, side);
    const bool ocrConfigured = ConfigurationOrDefaults().OcrSoftware != ocrNone;
    CBExecuteOCR->setEnabled(ocrConfigured);
    if (!ocrConfigured)
        SetOcrActive(false);
    if (ICapturePageList* list = pageList()) {
        list->XferMemItem()->setVisible(true);
        list->DeviceProgressItem()->setVisible(true);
    }
}

void TTwainFrame::ClearFrame()
{
    ProgressBar->setValue(0);
}

void TTwainFrame::FinalizeFrame()
{
    // The settings written are the controls' own, not those of the scan's lock.
    unlockAfterScan();
    TExitStepScope steps;
    steps.Enter(2121);
    const QString source = CoboxSource->currentText();
    if (!source.isEmpty()) {
        WriteTwainFrameKey({ source, CBExecuteOCR->isChecked(), m_cbProtectPDF->isChecked(),
            PopupMenuSourceEnableAllOptions->isChecked() });
        steps.Enter(2122);
        SaveSourceSettings(source);
    }
    steps.Enter(2123);
    if (m_scanning) {
        // The scan on the stack still uses the scanner: it ends after the page being delivered
        // and frees the scanner then.
        m_finalizedWhileScanning = true;
        m_scanner->SetCancelScan(true);
        return;
    }
    m_scanner.reset();
}

void TTwainFrame::FillSourceList()
{
    if (m_scanning)
        return;
    const QString selected = CoboxSource->currentIndex() >= 0 ? CoboxSource->currentText() : QString();
    QStringList sources;
    GetScannerSourceList(sources, true, false);
    sources.removeAll(QLatin1String(kScanSnapSourceName));
    {
        const QSignalBlocker block(CoboxSource);
        CoboxSource->clear();
        CoboxSource->addItems(sources);
        CoboxSource->setCurrentIndex(
            selected.isEmpty() ? -1 : CoboxSource->findText(selected, Qt::MatchExactly));
    }
    if (!selected.isEmpty() && CoboxSource->currentIndex() < 0) {
        // The selected source is gone: it is left as on a change of source.
        if (m_scanner && !m_lastUsedSource.isEmpty())
            SaveSourceSettings(m_lastUsedSource);
        m_scanner.reset();
        m_lastUsedSource.clear();
        CoboxSource->setToolTip(LabelSource->toolTip());
    }
    actUpdateTwainSourceSelected();
}

bool TTwainFrame::isTwainScanner() const
{
    return m_scanner && m_scanner->ScannerType() == sctTwain;
}

bool TTwainFrame::SelectSource()
{
    if (m_scanning)
        return true;
    const QString source = CoboxSource->currentIndex() >= 0 ? CoboxSource->currentText() : QString();
    m_lastUsedSource = source;
    m_scanner.reset();
    bool ok = true;
    if (!source.isEmpty()) {
        WaitCursor wait;
        try {
            std::unique_ptr<TCustomScanner> made = TCustomScanner::CreateScanner(
                source, [this](TCustomScanner* sender, int percent) { ScanAcquireProgress(sender, percent); },
                this);
            auto* imageScanner = dynamic_cast<TCustomImageEnScanner*>(made.get());
            if (!imageScanner)
                throw EZeError(resText(rsTwainScanner) + u' ' + resText(rsTwainInvalidScanner));
            made.release();
            m_scanner.reset(imageScanner);
        } catch (const std::exception&) {
            m_scanner.reset();
            ok = false;
        }
        if (m_scanner) {
            ReadScannerCapabilities();
            LoadSourceSettings(source);
        }
    }
    CoboxSource->setToolTip(!source.isEmpty() ? source : LabelSource->toolTip());
    QCoreApplication::processEvents();
    return ok;
}

void TTwainFrame::CoboxSourceChange()
{
    if (m_scanning)
        return;
    // A source that failed to open never had its settings loaded: the controls do not hold them.
    if (m_scanner && !m_lastUsedSource.isEmpty())
        SaveSourceSettings(m_lastUsedSource);
    if (!SelectSource()) {
        const QString source = CoboxSource->currentText();
        MessageDlgText(this, SafeFormat(resText(rsScannerNotActivated), { u'\'' + source + u'\'' }),
            TMsgDlgType::mtError, TMsgDlgButtons { TMsgDlgBtn::mbOK });
        CoboxSource->setCurrentIndex(-1);
        FillSourceList();
    }
    if (ICapturePageList* list = pageList())
        list->DeviceProgressItem()->setEnabled(isTwainScanner());
}

void TTwainFrame::setResolutionItems(const QList<int>& resolutions)
{
    const QString text = CoboxResolutionX->currentText();
    CoboxResolutionX->clear();
    for (int dpi : resolutions)
        CoboxResolutionX->addItem(QString::number(dpi));
    CoboxResolutionX->setCurrentIndex(-1);
    CoboxResolutionX->setEditText(text);
}

void TTwainFrame::ReadScannerCapabilities()
{
    if (!m_scanner)
        return;
    WaitCursor wait;
    const TScannerSettings& s = m_scanner->CurrSettings();
    const bool all = PopupMenuSourceEnableAllOptions->isChecked();
    CBShowUserInterface->setEnabled(s.CanScanWithoutUI || all);
    if (!CBShowUserInterface->isEnabled()) {
        setCheckedQuietly(CBShowUserInterface, true);
        SetShowUserInterface(true);
    }
    CBAutoFeed->setEnabled(s.CanSetAutoFeed || all);
    CBAutoFeed->setChecked(s.AutoFeed);
    CBFeederEnabled->setEnabled(s.CanSetFeederEnabled || all);
    CBFeederEnabled->setChecked(s.FeederEnabled);
    CBDuplex->setEnabled(s.CanSetDuplex || all);
    CBDuplex->setChecked(s.Duplex);
    if (s.XRes > 0)
        CoboxResolutionX->setEditText(QString::number(qRound(s.XRes)));
    setResolutionItems(m_scanner->SupportedResolutions());
    CoboxPixelType->clear();
    CoboxPixelType->setEnabled(m_scanner->CurrSettings().CanSetPixelType || all);
    if (CoboxPixelType->isEnabled()) {
        for (int type : m_scanner->SupportedPixelTypes())
            CoboxPixelType->addItem(m_scanner->GetPixelTypeString(type));
        CoboxPixelType->setCurrentIndex(CoboxPixelType->count() > 0 ? 0 : -1);
    }
    PopupMenuProperties->setEnabled(m_scanner->ScannerType() == sctWIA);
}

void TTwainFrame::LoadSourceSettings(const QString& source)
{
    TTwainSourceSettings s;
    s.ShowTwainUI = !CBShowUserInterface->isEnabled();
    s.FrameItemIndex = CoboxFrame->currentIndex();
    if (!ReadTwainSourceSettings(source, s)) {
        // A source met for the first time starts with the transfer its name calls for.
        if (ICapturePageList* list = pageList(); list && !source.isEmpty())
            list->XferMemItem()->setChecked(DefaultTwainTransferMode(source) == 2);
        return;
    }
    SetShowUserInterface(s.ShowTwainUI);
    if (s.ResolutionItemIndex >= 0 && s.ResolutionItemIndex < CoboxResolutionX->count())
        CoboxResolutionX->setCurrentIndex(s.ResolutionItemIndex);
    CoboxResolutionX->setEditText(s.ResolutionText);
    if (s.PixelTypeItemIndex < CoboxPixelType->count())
        CoboxPixelType->setCurrentIndex(s.PixelTypeItemIndex);
    CBFeederEnabled->setChecked(s.FeederEnabledChecked);
    CBAutoFeed->setChecked(s.AutoFeedChecked);
    CBDuplex->setChecked(s.DuplexChecked);
    if (s.FrameItemIndex < CoboxFrame->count())
        CoboxFrame->setCurrentIndex(s.FrameItemIndex);
    if (ICapturePageList* list = pageList()) {
        list->XferMemItem()->setChecked(s.TransferMode == 2);
        list->DeviceProgressItem()->setEnabled(isTwainScanner());
        list->DeviceProgressItem()->setChecked(isTwainScanner() && s.ShowProgressbar);
    }
}

void TTwainFrame::SaveSourceSettings(const QString& source)
{
    TTwainSourceSettings s;
    s.ShowTwainUIEnabled = CBShowUserInterface->isEnabled();
    s.ShowTwainUI = CBShowUserInterface->isChecked();
    for (int i = 0; i < CoboxResolutionX->count(); ++i)
        s.ResolutionItems << CoboxResolutionX->itemText(i);
    s.ResolutionItemIndex = CoboxResolutionX->currentIndex();
    s.ResolutionText = CoboxResolutionX->currentText();
    s.PixelTypeEnabled = CoboxPixelType->isEnabled();
    s.PixelTypeItemIndex = CoboxPixelType->currentIndex();
    s.FeederEnabledEnabled = CBFeederEnabled->isEnabled();
    s.FeederEnabledChecked = CBFeederEnabled->isChecked();
    s.AutoFeedEnabled = CBAutoFeed->isEnabled();
    s.AutoFeedChecked = CBAutoFeed->isChecked();
    s.DuplexEnabled = CBDuplex->isEnabled();
    s.DuplexChecked = CBDuplex->isChecked();
    s.FrameItemIndex = CoboxFrame->currentIndex();
    ICapturePageList* list = pageList();
    s.WriteTransferMode = list != nullptr;
    s.TransferMode = list && list->XferMemItem()->isChecked() ? 2 : 1;
    s.WriteShowProgressbar = isTwainScanner();
    s.ShowProgressbar = list && list->DeviceProgressItem()->isChecked();
    WriteTwainSourceSettings(source, s);
}

void TTwainFrame::SetShowUserInterface(bool show)
{
    if (!CBShowUserInterface->isEnabled())
        show = true;
    setCheckedQuietly(CBShowUserInterface, show);
    for (QWidget* w : std::initializer_list<QWidget*> { LabelResolutionX, CoboxResolutionX, LabelPixelType,
             CoboxPixelType, CBFeederEnabled, CBAutoFeed, CBDuplex })
        w->setVisible(!show);
    updateScanCaption(show);
}

void TTwainFrame::SetOcrActive(bool on)
{
    if (CBExecuteOCR->isChecked() != on)
        setCheckedQuietly(CBExecuteOCR, on);
    if (ICapturePageList* list = pageList())
        list->SetOcrActive(on && !ConfigurationOrDefaults().OcrValidFormats.isEmpty());
    if (OnUpdateDocumentTypes)
        OnUpdateDocumentTypes();
}

void TTwainFrame::SetProtectPdf(bool on)
{
    if (m_cbProtectPDF->isChecked() != on)
        setCheckedQuietly(m_cbProtectPDF, on);
    if (ICapturePageList* list = pageList())
        list->SetProtectPDF(on);
    if (OnUpdateDocumentTypes)
        OnUpdateDocumentTypes();
}

void TTwainFrame::actUpdateTwainSourceSelected()
{
    if (m_scanning)
        return;
    const bool selected = CoboxSource->currentIndex() >= 0;
    ActTwainInfo->setEnabled(selected);
    ActExecuteScan->setEnabled(selected);
    m_btnExecuteScan->setEnabled(selected);
}

void TTwainFrame::cbFeederEnabledClick()
{
    CBAutoFeed->setEnabled(CBFeederEnabled->isEnabled() && CBFeederEnabled->isChecked());
}

void TTwainFrame::ActExecuteScanExecute()
{
    if (!isEnabled() || m_scanning)
        return;
    if (TConfiguration::CurrUsingGermanResources()
        && CoboxPixelType->currentText().contains(QLatin1String("alette"))) {
        const int answer = MessageDlgShowAgain(this, QLatin1String(kTwainPaletteMessage),
            resText(rsScanFrameColorMode), resText(rsTwainPaletteText), QString(), TMsgDlgType::mtInformation,
            TMsgDlgButtons { TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel }, mrOk, kHelpPalette, true);
        if (answer == mrCancel)
            return;
    }
    if (TwainOcrQuestionDue(CBExecuteOCR->isChecked(), m_ocrWarning, CoboxResolutionX->currentText())) {
        const int answer = MessageDlgShowAgain(this, QLatin1String(kTwainOcrMessage),
            StripAccelerators(CBExecuteOCR->text()),
            resText(rsTwainOcrResolution) + u'\n' + resText(rsTwainGoOn), QString(),
            TMsgDlgType::mtInformation,
            TMsgDlgButtons { TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbHelp }, mrYes,
            kHelpOcrResolution, true);
        if (answer != mrYes)
            return;
        m_ocrWarning = false;
    }
    ExecuteScan();
}

void TTwainFrame::setupScannerFromControls()
{
    TScannerSettings s;
    s.ResolutionFS = 0;
    s.AutoFeed = false;
    s.FeederEnabled = false;
    s.AutoRotate = false;
    const int dpi = ParseTwainResolution(CoboxResolutionX->currentText());
    if (dpi < 0)
        CoboxResolutionX->setEditText(QString());
    s.XRes = dpi;
    s.YRes = dpi;
    s.SetResolution = dpi > 0;
    s.ImageFrameMM = GetPageFormatFrame(CoboxFrame->currentText());
    s.CanSetPixelType = CoboxPixelType->isEnabled();
    const int typeIndex = CoboxPixelType->currentIndex();
    const QList<int>& types = m_scanner->SupportedPixelTypes();
    s.PixelTypeInt = typeIndex >= 0 && typeIndex < types.size() ? types.at(typeIndex) : 0;
    s.CanSetAutoFeed = CBAutoFeed->isEnabled();
    s.AutoFeed = CBAutoFeed->isChecked();
    s.CanSetFeederEnabled = CBFeederEnabled->isEnabled();
    s.FeederEnabled = CBFeederEnabled->isChecked();
    s.CanSetDuplex = CBDuplex->isEnabled();
    s.Duplex = CBDuplex->isChecked();
    s.CanScanWithoutUI = CBShowUserInterface->isEnabled();
    ICapturePageList* list = pageList();
    s.TransferMode = list && list->XferMemItem()->isChecked() ? sctmMemory : sctmNative;
    m_scanner->SetupScanner(CBShowUserInterface->isChecked(), s, nullptr);
    QCoreApplication::processEvents();
}

void TTwainFrame::lockForScan()
{
    std::vector<std::pair<QWidget*, bool>> widgets;
    for (QWidget* w :
        std::initializer_list<QWidget*> { LabelSource, CoboxSource, BtnSource, CBShowUserInterface,
            LabelResolutionX, CoboxResolutionX, LabelPixelType, CoboxPixelType, CBFeederEnabled, CBAutoFeed,
            CBDuplex, CBExecuteOCR, m_cbProtectPDF, LabelFrame, CoboxFrame, m_btnExecuteScan }) {
        widgets.emplace_back(w, w->isEnabledTo(this));
        w->setEnabled(false);
    }
    std::vector<std::pair<QAction*, bool>> actions;
    for (QAction* a : { ActTwainRefresh, ActTwainInfo, ActExecuteScan, PopupMenuSourceEnableAllOptions,
             PopupMenuProperties }) {
        actions.emplace_back(a, a->isEnabled());
        a->setEnabled(false);
    }
    m_unlock = [widgets, actions] {
        for (const auto& [w, enabled] : widgets)
            w->setEnabled(enabled);
        for (const auto& [a, enabled] : actions)
            a->setEnabled(enabled);
    };
}

void TTwainFrame::unlockAfterScan()
{
    if (const std::function<void()> unlock = std::exchange(m_unlock, nullptr))
        unlock();
}

void TTwainFrame::ExecuteScan()
{
    if (m_scanning)
        return;
    if (!m_scanner || CoboxSource->currentIndex() < 0) {
        MessageDlgText(this,
            SafeFormat(resText(rsTwainSelectSource), { StripAccelerators(LabelSource->text()) }),
            TMsgDlgType::mtCustom, TMsgDlgButtons { TMsgDlgBtn::mbOK });
        return;
    }
    ICapturePageList* list = pageList();
    if (!list)
        throw EZeError(resText(rsInternalError) + QLatin1String(kNoPageListError));

    struct Restore {
        TTwainFrame* frame;
        ~Restore()
        {
            frame->m_scanning = false;
            frame->unlockAfterScan();
            frame->m_btnExecuteScan->setVisible(true);
            frame->BtnCancelScan->setVisible(false);
            QApplication::restoreOverrideCursor();
            frame->ProgressBar->setValue(0);
            if (frame->m_finalizedWhileScanning) {
                frame->m_finalizedWhileScanning = false;
                frame->m_scanner.reset();
            }
        }
    };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_finalizedWhileScanning = false;
    m_scanning = true;
    const Restore restore { this };
    ProgressBar->setValue(0);
    m_btnExecuteScan->setVisible(false);
    BtnCancelScan->setVisible(true);
    BtnCancelScan->setEnabled(true);
    ActCancelScan->setEnabled(true);

    setupScannerFromControls();
    QPoint cut(-1, -1);
    if (list->AutoCutCustomItem()->isChecked()) {
        cut = list->AutoCutCustom();
    } else if (list->AutoCutA4Item()->isChecked()) {
        double x = -1;
        double y = -1;
        m_scanner->ReadResolutionFromDriver(x, y);
        cut = DinA4AutoCut(x, y);
    }
    m_scanner->SetAutoCut(cut);
    if (auto* sane = dynamic_cast<TSaneScanner*>(m_scanner.get()))
        sane->SetShowProgress(list->DeviceProgressItem()->isChecked());
    // Locked only now: the settings above read the controls' own enabled states.
    lockForScan();
    if (m_finalizedWhileScanning)
        return;
    m_scanner->ExecuteScan();
    // A frame finalised meanwhile has no page list to hand the pages to any more.
    if (!m_finalizedWhileScanning && m_scanner->ImageCount() > 0)
        list->AddImages(m_scanner->TakeScannedImages(), true);
}

void TTwainFrame::ActCancelScanExecute()
{
    if (!m_scanner)
        return;
    m_scanner->SetCancelScan(true);
    BtnCancelScan->setEnabled(false);
}

void TTwainFrame::ActTwainInfoExecute()
{
    if (!m_scanner || m_scanning)
        return;
    QStringList infos;
    {
        WaitCursor wait;
        m_scanner->GetScannerInfos(infos);
    }
    MessageDlgText(this, infos.join(u'\n'), TMsgDlgType::mtCustom, TMsgDlgButtons { TMsgDlgBtn::mbOK });
}

void TTwainFrame::ScanAcquireProgress(TCustomScanner*, int percent)
{
    ProgressBar->setMaximum(100);
    ProgressBar->setValue(percent);
}

} // namespace zv
