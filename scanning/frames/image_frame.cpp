/*
 * Shows one page out of a list of captured pages and runs the commands that add, turn, convert,
 * move, delete and save them. Actions and the scroll bar lead to methods that change FImageList or
 * the current page's bytes and then call SelectImage or showCurrImage, which decode the page into
 * m_viewImage, paint it and enable the actions anew. Most edits go through editView, which keeps
 * an undo step, changes m_viewImage and stores it in the page. While ActCorrectSkewAllExecute
 * straightens pages on a thread pool, methods that change the list first wait for it in
 * settleSkewRun.
 */
#include "scanning/frames/image_frame.h"

#include <algorithm>

#include <QAction>
#include <QActionGroup>
#include <QBuffer>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QThreadPool>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtConcurrent/QtConcurrentRun>

#include "archive/fulltext_retrieval.h"
#include "foundation/confirmations.h"
#include "foundation/files/file_kinds.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/platform/shell_registration.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/ze_registry.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/info_form.h"
#include "foundation/ui_seams.h"
#include "foundation/wait_cursor.h"
#include "foundation/ze_error.h"
#include "scanning/frames/form_image_edit.h"
#include "scanning/ocr/ocr_document.h"
#include "scanning/pages/image_list_item.h"
#include "scanning/pages/image_processing.h"

namespace zv {

namespace {

ZV_RESTEXT(rsImgViewFirst, "Erste Grafik");
ZV_RESTEXT(rsImgViewFirstHint, "Springt zur ersten Grafik");
ZV_RESTEXT(rsImgViewPrior, "Vorherige Grafik");
ZV_RESTEXT(rsImgViewPriorHint, "Springt eine Grafik zurück");
ZV_RESTEXT(rsImgViewNext, "Nächste Grafik");
ZV_RESTEXT(rsImgViewNextHint, "Springt zur nächsten Grafik");
ZV_RESTEXT(rsImgViewLast, "Letzte Grafik");
ZV_RESTEXT(rsImgViewLastHint, "Springt zur letzten Grafik");
ZV_RESTEXT(rsImgZoomed, "Autozoom");
ZV_RESTEXT(rsImgZoomedHint, "Grafik auf Seitengröße zoomen");
ZV_RESTEXT(rsImgShowToolbar, "Symbolleiste");
ZV_RESTEXT(rsImgShowToolbarHint, "Symbolleiste einblenden");
ZV_RESTEXT(rsImgLargePreview, "&Vorschau");
ZV_RESTEXT(rsImgRotateLeft, "90° gegen Uhrzeigersinn");
ZV_RESTEXT(rsImgRotateLeftHint, "Dreht die Grafik um 90° gegen den Uhrzeigersinn");
ZV_RESTEXT(rsImgRotateRight, "90° im Uhrzeigersinn");
ZV_RESTEXT(rsImgRotateRightHint, "Dreht die Grafik um 90° im Uhrzeigersinn");
ZV_RESTEXT(rsImgRotateEx, "Anderer Drehwinkel");
ZV_RESTEXT(rsImgRotateExHint, "Grafik um einen eingegebenen Winkel drehen");
ZV_RESTEXT(rsImgCorrectSkewHint, "Diese Grafik: schief eingezogene Seite korrigieren");
ZV_RESTEXT(rsImgCorrectSkewAll, "Alle geraderücken");
ZV_RESTEXT(rsImgCorrectSkewAllHint, "Alle Grafiken: schief eingezogene Seite korrigieren");
ZV_RESTEXT(rsImgInsertFileHint, "Grafikdatei einfügen");
ZV_RESTEXT(rsImgPaste, "Einfügen");
ZV_RESTEXT(rsImgPasteHint, "Grafik aus Zwischenablage einfügen");
ZV_RESTEXT(rsImgCopy, "Kopieren");
ZV_RESTEXT(rsImgCopyHint, "Aktuelle Grafik in Zwischenablage kopieren");
ZV_RESTEXT(rsImgEditImage, "Grafik bearbeiten");
ZV_RESTEXT(rsImgEditImageHint, "Grafik in externem Grafikprogramm bearbeiten");
ZV_RESTEXT(rsImgUndo, "Rückgängig");
ZV_RESTEXT(rsImgUndoHint, "Letzte Änderung widerrufen");
ZV_RESTEXT(rsImgDelete, "Löschen");
ZV_RESTEXT(rsImgDeleteHint, "Aktuelle Grafik löschen");
ZV_RESTEXT(rsImgMoveManual, "Manuell...");
ZV_RESTEXT(rsImgMoveManualHint, "Bild in Liste verschieben");
ZV_RESTEXT(rsImgMoveManualCaption, "Manuell");
ZV_RESTEXT(rsImgDuplex1, "Duplex-Stapel (1)");
ZV_RESTEXT(rsImgDuplex1Hint, "1 Vorderseite - 2 Vorderseite - 1 Rückseite - 2 Rückseite ...");
ZV_RESTEXT(rsImgDuplex2, "Duplex-Stapel (2)");
ZV_RESTEXT(rsImgDuplex2Hint, "1 Vorderseite - 2 Vorderseite - 2 Rückseite - 1 Rückseite ...");
ZV_RESTEXT(rsImgTestOcr, "OCR-Test");
ZV_RESTEXT(rsImgTestOcrHint, "Texterkennung mit OCR-Software starten");
ZV_RESTEXT(rsImgTestOcrMenuHint, "Testweise Texterkennung mit OCR-Software starten");
ZV_RESTEXT(rsImgAddComment, "Kommentar...");
ZV_RESTEXT(rsImgMenu, "Menü");
ZV_RESTEXT(rsImgGoTo, "Gehe zu");
ZV_RESTEXT(rsImgInsertPosMenu, "Einfügeposition");
ZV_RESTEXT(rsImgAutoCorrectSkew, "Automatisch geraderücken");
ZV_RESTEXT(rsImgAutoCorrectSkewHint, "Bilder direkt nach dem Scan geraderücken");
ZV_RESTEXT(rsImgCut, "Zuschneiden");
ZV_RESTEXT(rsImgCutNone, "Nicht zuschneiden");
ZV_RESTEXT(rsImgCutA4, "DIN A4");
ZV_RESTEXT(rsImgCutA4Hint, "Auf 210x297mm zuschneiden");
ZV_RESTEXT(rsImgCutCustom, "Benutzerdefiniert");
ZV_RESTEXT(rsImgPreview, "Vorschau");
ZV_RESTEXT(rsImgChooseProgram, "Programm wählen...");
// The placeholders are numbered: 0 takes the word for the picture, 1 the program's name.
ZV_RESTEXT(rsImgOpenWithHint, "%0:s mit %1:s öffnen");
ZV_RESTEXT(rsImgEditNotStored, "Grafik konnte nicht konvertiert werden.");
ZV_RESTEXT(rsImgNotCreated, "\"%s\" konnte nicht erstellt werden.");
// Placeholders 0 and 1 take the captions of the OK and Cancel buttons without their accelerators,
// so the text names the buttons as the message box shows them.
ZV_RESTEXT(rsImgEditInProgram,
           "Bearbeiten Sie die Grafik jetzt bitte in der gestarteten Anwendung und klicken Sie auf \"%0:s\", um die "
           "Änderungen ein zu lesen oder auf \"%1:s\", um diese zu verwerfen.");
ZV_RESTEXT(rsImgSelfTestDms, "Dokumentenmanagement");
ZV_RESTEXT(rsImgSelfTestAnd, "und");
ZV_RESTEXT(rsImgSelfTestArchiving, "Archivierung");

constexpr int kDuplexHelpTopic = 9133;
constexpr int kOpenWithHelpTopic = 9171;
const char* const kPreviewCommand = "zepreview";
// Stands in the command list where a program's command line would be; OpenWithProgram compares
// with it and shows the choice dialog instead of starting a process.
const char* const kOpenWithDialogCommand = "{ApiExecOpenwithDlg}";
// Both duplex variants pass this one name to MessageDlgShowAgain.
const char* const kDuplexDialogName = "TImageFrame.ActMoveImagesManDuplexExecute";

// The extensions the insert dialog's "Alle" entry lists.
const char* const kOpenExtensions[] = {"png", "dcx", "eps", "pcc", "pcx", "afi", "vst", "tga", "pbm", "pgm",
                                       "ppm", "jpeg", "jpg", "tiff", "tif", "gif", "bmp", "ico", "emf", "wmf"};

const TConfiguration& settings()
{
    return ConfigurationOrDefaults();
}

}  // namespace

// The state of one run of ActCorrectSkewAllExecute; m_skewRun is set exactly while such a run is
// under way. Members are destroyed in reverse order, so the removed pages would go before the pool
// waits for its threads. That is why settleSkewRun has to come before the run is dropped.
struct TImageFrame::SkewRun {
    // A pool of its own, so that waitForDone waits for this run's tasks and for no others.
    QThreadPool pool;
    // The pages in list order as plain pointers. Their owner is FImageList or, once taken out of
    // the list during the run, the vector below.
    std::vector<TImageListItem*> pages;
    // Keeps pages deleted during the run alive, because the run still uses their pointers when it
    // takes the results back.
    std::vector<std::unique_ptr<TImageListItem>> removed;
};

// The order matters: the menus are filled with the finished actions and need the toolbar,
// SetShowToolbar sets both the toolbar and its action's check mark, and showCurrImage writes to
// the label and updates the actions.
TImageFrame::TImageFrame(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FrameImageEdit"));
    createControls();
    createActions();
    createMenus();
    SetShowToolbar(true);
    // "Einfügen" follows the clipboard.
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TImageFrame::UpdateActions);
    showCurrImage();
    UpdateActions();
}

TImageFrame::~TImageFrame()
{
    // The workers hold plain pointers to pages that FImageList owns, so they must have ended
    // before the members are destroyed.
    settleSkewRun();
}

// ---------------------------------------------------------------- controls

void TImageFrame::createControls()
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* left = new QVBoxLayout;
    LabelImageInfo = new QLabel(this);
    LabelImageInfo->setObjectName(QStringLiteral("LabelImageInfo"));
    ScanImage = new QScrollArea(this);
    ScanImage->setObjectName(QStringLiteral("ScanImage"));
    ScanImage->setAlignment(Qt::AlignCenter);
    m_picture = new QLabel;
    m_picture->setAlignment(Qt::AlignCenter);
    ScanImage->setWidget(m_picture);
    ScanImage->setWidgetResizable(true);
    // Double clicks and wheel turns arrive at the viewport or at the label inside it, not at the
    // frame, so eventFilter watches both.
    ScanImage->viewport()->installEventFilter(this);
    m_picture->installEventFilter(this);
    left->addWidget(LabelImageInfo);
    left->addWidget(ScanImage, 1);
    outer->addLayout(left, 1);
    ScrollBarImages = new QScrollBar(Qt::Vertical, this);
    ScrollBarImages->setObjectName(QStringLiteral("ScrollBarImages"));
    ScrollBarImages->setEnabled(false);
    // The bar counts pages from 1: value 3 selects index 2. An empty list has the range 0 to 0,
    // which the check keeps from selecting anything.
    connect(ScrollBarImages, &QScrollBar::valueChanged, this, [this](int value) {
        if (value >= 1 && value <= GetImageCount())
            SelectImage(value - 1);
    });
    outer->addWidget(ScrollBarImages);
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setOrientation(Qt::Vertical);
    outer->addWidget(ToolBar);
}

// Builds an action owned by the frame. Without a hint the tool tip is the caption freed of its
// accelerator, while the status tip stays empty. A null slot leaves the connecting to the caller,
// for commands that need an argument or the check state and for options that are only read.
QAction* TImageFrame::makeAction(const char* name, const QString& caption, const QString& hint,
                                 const QKeySequence& key, void (TImageFrame::*slot)())
{
    auto* action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(hint.isEmpty() ? StripAccelerators(caption) : hint);
    action->setStatusTip(hint);
    if (!key.isEmpty()) {
        action->setShortcut(key);
        // The shortcut works only while the focus is in the frame or one of its children, so the
        // same keys stay free elsewhere in the window. The action is added to the frame because
        // this context is measured by the widget that holds the action.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
    if (slot)
        connect(action, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
    return action;
}

void TImageFrame::createActions()
{
    const auto R = [](const ResText& text) { return LoadResString(text); };
    ActViewFirst = makeAction("ActViewFirst", R(rsImgViewFirst), R(rsImgViewFirstHint), {}, nullptr);
    connect(ActViewFirst, &QAction::triggered, this, [this] { SelectImage(0); });
    ActViewPrior = makeAction("ActViewPrior", R(rsImgViewPrior), R(rsImgViewPriorHint), {}, nullptr);
    connect(ActViewPrior, &QAction::triggered, this, [this] { SelectImage(FCurrImageIndex - 1); });
    ActViewNext = makeAction("ActViewNext", R(rsImgViewNext), R(rsImgViewNextHint), {}, nullptr);
    connect(ActViewNext, &QAction::triggered, this, [this] { SelectImage(FCurrImageIndex + 1); });
    ActViewLast = makeAction("ActViewLast", R(rsImgViewLast), R(rsImgViewLastHint), {}, nullptr);
    connect(ActViewLast, &QAction::triggered, this, [this] { SelectImage(GetImageCount() - 1); });
    ActViewZoomed = makeAction("ActViewZoomed", R(rsImgZoomed), R(rsImgZoomedHint), {}, &TImageFrame::paintView);
    ActViewZoomed->setCheckable(true);
    // Only the triggered signal is connected, and setChecked does not send it, so nothing is
    // painted while the controls are still being built.
    ActViewZoomed->setChecked(true);
    ActViewShowToolbar = makeAction("ActViewShowToolbar", R(rsImgShowToolbar), R(rsImgShowToolbarHint), {}, nullptr);
    ActViewShowToolbar->setCheckable(true);
    connect(ActViewShowToolbar, &QAction::triggered, this, [this](bool on) { SetShowToolbar(on); });
    ActViewLargePreview = makeAction("ActViewLargePreview", R(rsImgLargePreview), {}, {},
                                     &TImageFrame::ActViewLargePreviewExecute);
    ActRotateLeft = makeAction("ActRotateLeft", R(rsImgRotateLeft), R(rsImgRotateLeftHint), {}, nullptr);
    connect(ActRotateLeft, &QAction::triggered, this, [this] { RotateCurrImage(-90); });
    ActRotateRight = makeAction("ActRotateRight", R(rsImgRotateRight), R(rsImgRotateRightHint), {}, nullptr);
    connect(ActRotateRight, &QAction::triggered, this, [this] { RotateCurrImage(90); });
    ActRotateEx = makeAction("ActRotateEx", R(rsImgRotateEx), R(rsImgRotateExHint), {}, &TImageFrame::ActRotateExExecute);
    ActCorrectSkew = makeAction("ActCorrectSkew", QStringLiteral("&") + Capitalize(R(rsCorrectSkew)),
                                R(rsImgCorrectSkewHint), QKeySequence(QStringLiteral("Ctrl+G")),
                                &TImageFrame::ActCorrectSkewExecute);
    ActCorrectSkewAll = makeAction("ActCorrectSkewAll", R(rsImgCorrectSkewAll), R(rsImgCorrectSkewAllHint), {},
                                   &TImageFrame::ActCorrectSkewAllExecute);
    ActSetInsertPos = makeAction("ActSetInsertPos", R(rsImgInsertPosMenu), R(rsImgInsertPosHint), {}, nullptr);
    ActInsertFile = makeAction("ActInsertFile", R(rsImgImportFile) + QStringLiteral("..."), R(rsImgInsertFileHint), {},
                               &TImageFrame::ActInsertFileExecute);
    ActClipboardPaste = makeAction("ActClipboardPaste", R(rsImgPaste), R(rsImgPasteHint), {},
                                   &TImageFrame::ActClipboardPasteExecute);
    ActClipboardCopy = makeAction("ActClipboardCopy", R(rsImgCopy), R(rsImgCopyHint), {},
                                  &TImageFrame::ActClipboardCopyExecute);
    ActEditImage = makeAction("ActEditImage", R(rsImgEditImage), R(rsImgEditImageHint), {}, nullptr);
    connect(ActEditImage, &QAction::triggered, this, [this] {
        // The list is built anew at each click, since the programs offered depend on the current
        // page's extension. Null means that no page is selected or that the menu could not be
        // built.
        QMenu* menu = BuildOpenWithMenu();
        if (!menu)
            return;
        // The menu opens below the toolbar button, or at the mouse when the toolbar is hidden and
        // the command came from the popup menu.
        QWidget* button = ToolBar->widgetForAction(ActEditImage);
        menu->popup(button && button->isVisible() ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos());
    });
    ActConvertToBW = makeAction("ActConvertToBW", R(rsImgConvertBW), {}, {}, &TImageFrame::ActConvertToBWExecute);
    ActConvertToGray = makeAction("ActConvertToGray", R(rsImgConvertGray), {}, {},
                                  &TImageFrame::ActConvertToGrayExecute);
    ActConvertToColor16 = makeAction("ActConvertToColor16", SafeFormat(R(rsImgReduceColours), {16}), {}, {},
                                     &TImageFrame::ActConvertToColor16Execute);
    ActEditUndo = makeAction("ActEditUndo", R(rsImgUndo), R(rsImgUndoHint), QKeySequence(QStringLiteral("Ctrl+Z")),
                             &TImageFrame::ActEditUndoExecute);
    ActDeleteImage = makeAction("ActDeleteImage", R(rsImgDelete), R(rsImgDeleteHint), {},
                                &TImageFrame::ActDeleteImageExecute);
    ActMoveCurrImage = makeAction("ActMoveCurrImage", R(rsImgMoveManual), R(rsImgMoveManualHint),
                                  QKeySequence(QStringLiteral("Ctrl+M")), &TImageFrame::ActMoveCurrImageExecute);
    ActMoveImagesManDuplex1 = makeAction("ActMoveImagesManDuplex1", R(rsImgDuplex1), R(rsImgDuplex1Hint),
                                         QKeySequence(QStringLiteral("Ctrl+D")), nullptr);
    connect(ActMoveImagesManDuplex1, &QAction::triggered, this, [this] { ActMoveImagesManDuplexExecute(1); });
    ActMoveImagesManDuplex2 = makeAction("ActMoveImagesManDuplex2", R(rsImgDuplex2), R(rsImgDuplex2Hint),
                                         QKeySequence(QStringLiteral("Ctrl+E")), nullptr);
    connect(ActMoveImagesManDuplex2, &QAction::triggered, this, [this] { ActMoveImagesManDuplexExecute(2); });
    ActExecuteTestOCR = makeAction("ActExecuteTestOCR", R(rsImgTestOcr), R(rsImgTestOcrHint), {},
                                   &TImageFrame::ActExecuteTestOCRExecute);
    ActAddComment = makeAction("ActAddComment", R(rsImgAddComment), {}, QKeySequence(QStringLiteral("Ctrl+K")),
                               &TImageFrame::ActAddCommentExecute);

    // This action and the other options below it have no slot: their check marks are the setting
    // itself, read where it is needed, as AddImage does with MPopupImgAutoCorrectSkew.
    MPopupImgXferMem = makeAction("MPopupImgXferMem", R(rsImgMemoryTransfer), R(rsImgMemoryTransferHint), {}, nullptr);
    MPopupImgXferMem->setCheckable(true);
    MPopupImgDeviceProgress = makeAction("MPopupImgDeviceProgress", QStringLiteral("&") + R(rsImgScannerProgress),
                                         R(rsImgScannerProgressHint), {}, nullptr);
    MPopupImgDeviceProgress->setCheckable(true);
    // A QActionGroup is exclusive unless told otherwise, so checking one of the three clears the
    // others. readSettings relies on this when it checks just one, and writeSettings when it asks
    // only for two of them.
    auto* cutGroup = new QActionGroup(this);
    MPopupImgAutoCutNone = makeAction("MPopupImgAutoCutNone", R(rsImgCutNone), {}, {}, nullptr);
    MPopupImgAutoCutA4 = makeAction("MPopupImgAutoCutA4", R(rsImgCutA4), R(rsImgCutA4Hint), {}, nullptr);
    MPopupImgAutoCutCustom = makeAction("MPopupImgAutoCutCustom", R(rsImgCutCustom), {}, {}, nullptr);
    for (QAction* cut : {MPopupImgAutoCutNone, MPopupImgAutoCutA4, MPopupImgAutoCutCustom}) {
        cut->setCheckable(true);
        cutGroup->addAction(cut);
    }
    MPopupImgAutoCutNone->setChecked(true);
    MPopupImgAutoCorrectSkew = makeAction("MPopupImgAutoCorrectSkew", R(rsImgAutoCorrectSkew),
                                          R(rsImgAutoCorrectSkewHint), {}, nullptr);
    MPopupImgAutoCorrectSkew->setCheckable(true);
}

void TImageFrame::createMenus()
{
    PopupMenuBtnInsertPos = new QMenu(this);
    PopupMenuImage = new QMenu(this);
    PopupMenuImage->setObjectName(QStringLiteral("PopupMenuImage"));
    MenuInsertPos = new QMenu(LoadResString(rsImgInsertPosMenu), this);
    // The toolbar button's menu and the submenu of the popup menu each get their own actions and
    // their own exclusive group. InsertPosItems keeps both sets, so that SetImgInsertPos can mark
    // the same position in both, whichever menu it was chosen in.
    for (int menu = 0; menu < 2; ++menu) {
        auto* group = new QActionGroup(this);
        for (int tag = iipBefore; tag <= iipReplace; ++tag) {
            auto* item = new QAction(InsertPosCaption(TImgInsertPos(tag)), group);
            item->setCheckable(true);
            item->setData(tag);
            connect(item, &QAction::triggered, this, [this, tag] { SetImgInsertPos(TImgInsertPos(tag)); });
            (menu == 0 ? PopupMenuBtnInsertPos : MenuInsertPos)->addAction(item);
            InsertPosItems[menu][tag] = item;
        }
    }
    connect(ActSetInsertPos, &QAction::triggered, this, [this] {
        QWidget* button = ToolBar->widgetForAction(ActSetInsertPos);
        PopupMenuBtnInsertPos->popup(button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos());
    });

    QMenu* goTo = PopupMenuImage->addMenu(LoadResString(rsImgGoTo));
    goTo->addActions({ActViewFirst, ActViewPrior, ActViewNext, ActViewLast});
    PopupMenuImage->addActions({ActViewZoomed, ActViewShowToolbar, ActViewLargePreview});
    PopupMenuImage->addSeparator();
    QMenu* rotate = PopupMenuImage->addMenu(LoadResString(rsImgRotateCaption));
    rotate->addActions({ActRotateLeft, ActRotateRight, ActRotateEx});
    rotate->addSeparator();
    rotate->addActions({ActCorrectSkew, ActCorrectSkewAll, MPopupImgAutoCorrectSkew});
    QMenu* cut = PopupMenuImage->addMenu(LoadResString(rsImgCut));
    cut->addActions({MPopupImgAutoCutNone, MPopupImgAutoCutA4, MPopupImgAutoCutCustom});
    PopupMenuImage->addMenu(MenuInsertPos);
    PopupMenuImage->addActions({ActInsertFile, ActClipboardPaste, ActClipboardCopy, ActEditImage});
    PopupMenuImage->addSeparator();
    PopupMenuImage->addActions({ActConvertToBW, ActConvertToGray, ActConvertToColor16, ActEditUndo, ActDeleteImage});
    MenuMove = PopupMenuImage->addMenu(Capitalize(LoadResString(rsImgMove)));
    MenuMove->addActions({ActMoveCurrImage, ActMoveImagesManDuplex1, ActMoveImagesManDuplex2});
    PopupMenuImage->addSeparator();
    PopupMenuImage->addActions({ActExecuteTestOCR, ActAddComment, MPopupImgXferMem, MPopupImgDeviceProgress});
    // Set after the action was made, so the status tip differs from the tool tip, which keeps the
    // shorter hint.
    ActExecuteTestOCR->setStatusTip(LoadResString(rsImgTestOcrMenuHint));

    ToolBar->addActions({ActRotateLeft, ActRotateRight, ActEditImage, ActSetInsertPos, ActInsertFile,
                         ActClipboardPaste, ActDeleteImage});
    auto* menuButton = new QToolButton(ToolBar);
    menuButton->setText(LoadResString(rsImgMenu));
    menuButton->setMenu(PopupMenuImage);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    ToolBar->addWidget(menuButton);

    // Refreshed just before showing, so the menu does not offer commands by an older state of
    // pages, undo steps or clipboard.
    connect(PopupMenuImage, &QMenu::aboutToShow, this, &TImageFrame::UpdateActions);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenuImage->popup(mapToGlobal(at)); });
    // Comes last because it marks the items made above and sets the tool tip of ActSetInsertPos.
    SetImgInsertPos(iipLast);
}

// ---------------------------------------------------------------- life cycle

void TImageFrame::InitializeFrame()
{
    FOcrActive = false;
    FProtectPDF = false;
    removeAllPages();
    FListCreated = true;
    SetImgInsertPos(iipLast);
    // FinalizeFrame writes the same values under the same key, so the toolbar, the cutting options
    // and the last folder carry over from one session to the next.
    readSettings();
    LabelImageInfo->setText(LoadResString(rsImgNoImage));
    ActSetInsertPos->setToolTip(InsertPosHint(FImgInsertPos, TConfiguration::CurrUsingGermanResources()));
}

void TImageFrame::FinalizeFrame()
{
    removeAllPages();
    FListCreated = false;
    writeSettings();
}

void TImageFrame::ShowFrame()
{
    // Out of the menu only: the action stays on the frame for its shortcut (a hidden action is
    // disabled too).
    PopupMenuImage->removeAction(ActAddComment);
    // Every showing starts again with adding at the end, whatever was chosen before; the insert
    // position is not among the saved settings.
    SetImgInsertPos(iipLast);
    setAcceptDrops(true);
    UpdateActions();
}

void TImageFrame::ClearFrame()
{
    removeAllPages();
    // Selecting after the removal empties the view, the info line, the scroll bar and the undo
    // steps, none of which removeAllPages touches.
    SelectImage(-1);
}

QString TImageFrame::settingsKey() const
{
    // The key is built from the object names of the parent and of this frame, so renaming either
    // can leave stored settings behind under the old key.
    return ImageFrameSettingsKey(parentWidget() ? parentWidget()->objectName() : QString(), objectName());
}

void TImageFrame::readSettings()
{
    try {
        TZeRegistry registry(HKEY_CURRENT_USER, false, settings().GetRegistryIniFileName(QStringLiteral(".ini")));
        // Without a stored key everything stays as the constructor set it, the toolbar shown
        // included. A key that exists but has no ShowToolbar value hides the toolbar, because the
        // default of that read is false.
        if (!registry.OpenKeyReadOnly(settingsKey()))
            return;
        FOpenPictureDir = registry.ReadString(QStringLiteral("OpenPictureDlg.InitialDir"), FOpenPictureDir);
        SetShowToolbar(registry.ReadBool(QStringLiteral("ShowToolbar"), false));
        // 1 is A4 and 2 the custom size; 0, a missing value and any other number mean no cutting.
        // writeSettings uses the same numbers, so both places have to change together.
        switch (registry.ReadInteger(QStringLiteral("AutoCut"), 0)) {
        case 1:
            MPopupImgAutoCutA4->setChecked(true);
            break;
        case 2:
            MPopupImgAutoCutCustom->setChecked(true);
            break;
        default:
            MPopupImgAutoCutNone->setChecked(true);
            break;
        }
        FAutoCutCustom = QPoint(registry.ReadInteger(QStringLiteral("AutoCutCustom.X"), -1),
                                registry.ReadInteger(QStringLiteral("AutoCutCustom.Y"), -1));
        MPopupImgAutoCorrectSkew->setChecked(registry.ReadBool(QStringLiteral("AutoCorrectSkew"), false));
    } catch (const std::exception&) {
        // Settings that cannot be read leave the defaults.
    }
}

void TImageFrame::writeSettings()
{
    try {
        TZeRegistry registry(HKEY_CURRENT_USER, true, settings().GetRegistryIniFileName(QStringLiteral(".ini")));
        if (!registry.OpenKey(settingsKey(), true))
            return;
        registry.WriteString(QStringLiteral("OpenPictureDlg.InitialDir"), FOpenPictureDir);
        registry.WriteBool(QStringLiteral("ShowToolbar"), ShowToolbar());
        registry.WriteInteger(QStringLiteral("AutoCut"), MPopupImgAutoCutA4->isChecked()       ? 1
                                                         : MPopupImgAutoCutCustom->isChecked() ? 2
                                                                                                : 0);
        registry.WriteInteger(QStringLiteral("AutoCutCustom.X"), FAutoCutCustom.x());
        registry.WriteInteger(QStringLiteral("AutoCutCustom.Y"), FAutoCutCustom.y());
        registry.WriteBool(QStringLiteral("AutoCorrectSkew"), MPopupImgAutoCorrectSkew->isChecked());
    } catch (const std::exception& e) {
        // A failure is logged and goes no further, so FinalizeFrame ends normally even when the
        // settings cannot be stored.
        WriteErrorLog(ErrorMessageOf(e));
    }
}

// ---------------------------------------------------------------- options

void TImageFrame::SetGoBDMode(bool on)
{
    FGoBDMode = on;
    // The mode is one of the values the enabling rules look at, so the actions follow it at once.
    UpdateActions();
}

void TImageFrame::SetImgInsertPos(TImgInsertPos pos)
{
    // Marking an item does not send triggered, so the handlers in createMenus, which call this
    // method, are not entered again. Each group clears its former mark by itself.
    FImgInsertPos = pos;
    for (auto& menu : InsertPosItems)
        if (menu[pos])
            menu[pos]->setChecked(true);
    if (ActSetInsertPos)
        ActSetInsertPos->setToolTip(InsertPosHint(pos, TConfiguration::CurrUsingGermanResources()));
}

bool TImageFrame::ShowToolbar() const
{
    // isHidden tells whether the toolbar itself was switched off. isVisible would also be false
    // while the frame or its window is not shown, and writeSettings would then store a shown
    // toolbar as hidden.
    return !ToolBar->isHidden();
}

void TImageFrame::SetShowToolbar(bool on)
{
    ToolBar->setVisible(on);
    // setChecked sends no triggered signal, so the action's handler does not call back into this
    // method.
    ActViewShowToolbar->setChecked(on);
}

// ---------------------------------------------------------------- the pages

QString TImageFrame::GetImageExt(int imageIndex) const
{
    // The index must lie inside the list. The dot is added here: a page of the format jpg gives
    // ".jpg".
    return QLatin1Char('.') + Image(imageIndex)->ImgFormat;
}

int TImageFrame::AddImage(std::unique_ptr<TImageListItem> item, bool fromScanner)
{
    // Checked before anything changes, so a refused page leaves the list, the selection and the
    // page to be replaced as they were.
    if (!IsReadableImageFormat(item->ImgFormat))
        throw EZeError(SafeFormat(LoadResString(rsImageFormatNotSupported), {item->ImgFormat}));
    settleSkewRun();
    // The target is worked out on the list as it is before the removal, so for a replacement its
    // index has to fit the shortened list as well.
    const TInsertTarget target = InsertTarget(FImgInsertPos, FCurrImageIndex, GetImageCount());
    if (target.removeCurrent)
        removePageAt(FCurrImageIndex);
    // Kept because item is empty once it has been moved into the list.
    TImageListItem* page = item.get();
    if (target.append)
        FImageList.push_back(std::move(item));
    else
        FImageList.insert(FImageList.begin() + target.index, std::move(item));
    // Straightening comes before SelectImage, so the view decodes the page once, already
    // corrected. Pages from files or the clipboard are left as they are.
    if (fromScanner && MPopupImgAutoCorrectSkew->isChecked())
        page->CorrectSkew(true, true);
    SelectImage(target.index);
    // Told when the list grows from one page to two, the counterpart of the call in deleteImageAt
    // when it shrinks back to one. Replacing a page in a list of two also ends with two pages but
    // changes nothing, so it is left out.
    if (GetImageCount() == 2 && FImgInsertPos != iipReplace && OnUpdateDocumentTypes)
        OnUpdateDocumentTypes();
    // Lets the view paint between the pages of a longer batch. Handlers that run here may change
    // the list, so the page pointer must not be used afterwards.
    QCoreApplication::processEvents();
    return target.index;
}

void TImageFrame::AddImages(std::vector<std::unique_ptr<TImageListItem>> images, bool fromScanner)
{
    if (images.empty())
        return;
    // The first page goes where the user chose, and each further one behind the page just added,
    // which AddImage has selected. Inserting X, Y and Z before A thus gives X Y Z A. With the
    // position unchanged, Y would land before X, and a replacement would have each new page
    // replace the one before it.
    const TImgInsertPos saved = FImgInsertPos;
    // Puts the chosen position back also when a page is refused with an exception; the pages added
    // until then stay in the list.
    const auto restore = qScopeGuard([&] { SetImgInsertPos(saved); });
    int last = AddImage(std::move(images.front()), fromScanner);
    if (images.size() > 1) {
        SetImgInsertPos(iipBehind);
        for (size_t i = 1; i < images.size(); ++i)
            last = AddImage(std::move(images[i]), fromScanner);
    }
    SelectImage(last);
}

void TImageFrame::AddImagesFromFile(const QString& fileName)
{
    // All pages of the file are read before the first is added, so an error in a later page of a
    // TIFF leaves the list untouched.
    std::vector<std::unique_ptr<TImageListItem>> pages;
    if (IsTiffFile(fileName)) {
        // A file that cannot be read as TIFF still makes its page 1, which raises the reading
        // error.
        const int count = std::max(GetTiffPageCount(fileName), 1);
        // Pages inside a TIFF are numbered from 1 here; a count of 0 still makes one page.
        for (int n = 1; n <= count; ++n)
            pages.push_back(std::make_unique<TImageListItem>(fileName, n));
    } else {
        pages.push_back(std::make_unique<TImageListItem>(fileName, 1));
    }
    AddImages(std::move(pages), false);
}

// newIndex is the place the page has afterwards, counted in the list without it: in A B C D,
// moving 0 to 2 first leaves B C D and then gives B C A D. Both indices must lie inside the list;
// they are not checked here.
void TImageFrame::MoveImage(int currIndex, int newIndex)
{
    settleSkewRun();
    auto page = std::move(FImageList[size_t(currIndex)]);
    FImageList.erase(FImageList.begin() + currIndex);
    FImageList.insert(FImageList.begin() + newIndex, std::move(page));
    SelectImage(newIndex);
}

// Makes a page the current one and brings the scroll bar, undo steps, view and actions in line
// with it. An index past the end becomes the last page, so 7 in a list of three gives 2; anything
// below 0 becomes -1, no page. Methods that change the list call it afterwards, as FCurrImageIndex
// may no longer fit.
void TImageFrame::SelectImage(int index)
{
    settleSkewRun();
    FCurrImageIndex = GetImageCount() == 0 ? -1 : std::clamp(index, -1, GetImageCount() - 1);
    {
        // Without this, setting the value would reach the handler in createControls and select a
        // second time from within this method.
        const QSignalBlocker quiet(ScrollBarImages);
        if (GetImageCount() == 0) {
            ScrollBarImages->setRange(0, 0);
            ScrollBarImages->setValue(0);
        } else {
            ScrollBarImages->setRange(1, GetImageCount());
            ScrollBarImages->setValue(FCurrImageIndex + 1);
        }
        ScrollBarImages->setEnabled(GetImageCount() > 0);
    }
    // A step holds an image but not the page it came from; kept across a change of page, it would
    // be written into the wrong one. Selecting the same page again also drops the steps.
    m_undo.clear();
    showCurrImage();
}

// Decodes the current page's stored bytes into m_viewImage and refreshes the label, the picture
// and the actions. Since it starts from the bytes, it also throws away whatever m_viewImage held
// that was never stored, which editView uses after a failed edit.
void TImageFrame::showCurrImage()
{
    TPageInfo info;
    if (FCurrImageIndex < 0 || GetImageCount() == 0) {
        setViewBackground(QPalette::Base);
        m_viewImage = QImage();
        m_viewFormat.clear();
        info = PageInfoTexts(-1, 0, {}, 0, kNoImageFrame);
    } else {
        setViewBackground(QPalette::Button);
        TImageListItem* page = Image(FCurrImageIndex);
        QIODevice& stream = page->ImgStream();
        info = PageInfoTexts(FCurrImageIndex, GetImageCount(), page->ImgFormat, stream.size(), page->ImgFrameMM);
        // The position in the page's stream is left wherever its last reader stopped, so reading
        // starts over explicitly.
        stream.seek(0);
        m_viewFormat = page->ImgFormat;
        // m_viewIO keeps what was learned while decoding, and storeEdit takes the JPEG quality
        // from it. A page that cannot be decoded shows an empty view, while its info line stays.
        if (!m_viewIO.Load(stream, m_viewFormat, 0, m_viewImage))
            m_viewImage = QImage();
    }
    LabelImageInfo->setText(info.line);
    LabelImageInfo->setToolTip(GetShortHint(info.hint));
    LabelImageInfo->setStatusTip(GetLongHint(info.hint));
    paintView();
    UpdateActions();
}

void TImageFrame::setViewBackground(QPalette::ColorRole role)
{
    // The picture fills the view and paints its own background.
    ScanImage->viewport()->setBackgroundRole(role);
    m_picture->setBackgroundRole(role);
}

// Draws m_viewImage, with autozoom scaled to fit the view. It scales from the full image each
// time, so repeated resizing loses no quality. An image of 2480 x 3508 in a view of 620 x 900 gets
// the smaller of the factors 0.25 and 0.257 and becomes 620 x 877. Smaller pictures are enlarged
// in the same way.
void TImageFrame::paintView()
{
    if (m_viewImage.isNull()) {
        m_picture->clear();
        return;
    }
    QPixmap pixmap = QPixmap::fromImage(m_viewImage);
    const QSize room = ScanImage->viewport()->size();
    ScanImage->setWidgetResizable(ActViewZoomed->isChecked());
    if (ActViewZoomed->isChecked() && !room.isEmpty())
        pixmap = pixmap.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_picture->setPixmap(pixmap);
    // When the scroll area does not size the label, the label has to take the picture's size
    // itself, or the area would have nothing to scroll over.
    if (!ActViewZoomed->isChecked())
        m_picture->resize(pixmap.size());
}

void TImageFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    paintView();
}

// Collects the state of pages, view, undo steps, mode and clipboard and lets CommandEnabled decide
// on each action. It has to run after every change of one of these values. Several commands rely
// on it instead of checking the state themselves.
void TImageFrame::UpdateActions()
{
    TImageFrameState state;
    state.count = GetImageCount();
    state.currIndex = FCurrImageIndex;
    state.viewEmpty = m_viewImage.isNull();
    // A depth of one bit per pixel is already black and white.
    state.viewNotBilevel = !m_viewImage.isNull() && m_viewImage.depth() > 1;
    state.viewTrueColour = IsTrueColourBitmap(m_viewImage) && !m_viewImage.hasAlphaChannel();
    state.canUndo = CanUndo();
    state.goBDMode = FGoBDMode;
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    state.clipboardHasImage = clip && clip->hasImage();
    state.ocrSoftware = settings().OcrSoftware;
    using C = TImageFrameCmd;
    // Actions missing here, such as autozoom, the toolbar switch, inserting a file and the insert
    // position, are not touched and keep the state they have.
    const std::pair<QAction*, C> rules[] = {
        {ActViewFirst, C::ViewFirst},           {ActViewPrior, C::ViewPrior},
        {ActViewNext, C::ViewNext},             {ActViewLast, C::ViewLast},
        {ActViewLargePreview, C::ViewLargePreview}, {ActRotateLeft, C::Rotate},
        {ActRotateRight, C::Rotate},            {ActRotateEx, C::Rotate},
        {ActCorrectSkew, C::CorrectSkew},       {ActCorrectSkewAll, C::CorrectSkewAll},
        {ActClipboardPaste, C::ClipboardPaste}, {ActClipboardCopy, C::ClipboardCopy},
        {ActEditImage, C::EditImage},           {ActConvertToBW, C::ConvertToBW},
        {ActConvertToGray, C::ConvertToGray},   {ActConvertToColor16, C::ConvertToColor16},
        {ActEditUndo, C::EditUndo},             {ActDeleteImage, C::DeleteImage},
        {ActMoveCurrImage, C::MoveCurrImage},   {ActMoveImagesManDuplex1, C::MoveImagesManDuplex},
        {ActMoveImagesManDuplex2, C::MoveImagesManDuplex}, {ActExecuteTestOCR, C::ExecuteTestOCR},
        {ActAddComment, C::AddComment},
    };
    for (auto [action, cmd] : rules)
        action->setEnabled(CommandEnabled(cmd, state));
}

// ---------------------------------------------------------------- editing in the view

TImageListItem* TImageFrame::currentPage() const
{
    return FCurrImageIndex >= 0 && size_t(FCurrImageIndex) < FImageList.size() ? Image(FCurrImageIndex) : nullptr;
}

void TImageFrame::saveUndoStep()
{
    // QImage shares its pixels until one side changes, so a step costs a full copy only once
    // m_viewImage is edited in place.
    const TImageListItem* page = currentPage();
    m_undo.push_back({m_viewImage, page ? page->ImgFrameMM : kNoImageFrame});
}

// Encodes m_viewImage into the current page and brings the page's width and height in line with
// it. Returns false with no page selected, and also after telling the user that neither the page's
// own format nor PNG worked; the page then has its former format.
bool TImageFrame::storeEdit()
{
    TImageListItem* page = currentPage();
    if (!page)
        return false;
    // The bytes are replaced only once the image is encoded; a JPEG page whose quality could not
    // be read takes the configured one.
    TImageIO io = m_viewIO;
    if (io.Params.JpegQuality <= 0)
        io.Params.JpegQuality = settings().ImgJPegQuality;
    bool stored = page->CopyFromBitmap(io, m_viewImage);
    if (!stored && !IsWritableImageFormat(page->ImgFormat)) {
        // A format that is read but not written (GIF, Targa) keeps the edit as PNG.
        const QString format = page->ImgFormat;
        // The format is switched before the second try, since the page is to be stored under it,
        // and put back if that fails too, so that the format keeps matching the bytes the page
        // still holds.
        page->ImgFormat = QStringLiteral("png");
        stored = page->CopyFromBitmap(io, m_viewImage);
        if (!stored)
            page->ImgFormat = format;
    }
    if (!stored) {
        ShowErrorMessage(LoadResString(rsImgEditNotStored));
        return false;
    }
    page->ImgWidth = m_viewImage.width();
    page->ImgHeight = m_viewImage.height();
    return true;
}

// The common path of the edits made on the view's image: wait for the pool, keep an undo step,
// change m_viewImage, store it in the page and show the page again. When storing fails, the undo
// step is dropped and showing the page brings back its unchanged picture. afterStore is for data
// that must change only together with the bytes.
bool TImageFrame::editView(const std::function<void(QImage&)>& change,
                           const std::function<void(TImageListItem&)>& afterStore)
{
    settleSkewRun();
    TImageListItem* page = currentPage();
    if (!page || m_viewImage.isNull())
        return false;
    WaitCursor wait;
    saveUndoStep();
    change(m_viewImage);
    const bool stored = storeEdit();
    if (!stored)
        m_undo.pop_back();
    else if (afterStore)
        afterStore(*page);
    // Decodes the stored bytes again, so after an edit of a JPEG page the view shows the result
    // with its compression, as it will be saved.
    showCurrImage();
    return stored;
}

// Positive angles turn clockwise: ActRotateRight passes 90, and RotateBitmap is given -90. The
// frame size is adjusted with the angle as it came in, and only once the turned image is stored,
// so size and picture cannot drift apart.
void TImageFrame::RotateCurrImage(double angle)
{
    // The bitmap routine turns counter-clockwise.
    editView([angle](QImage& image) { image = RotateBitmap(image, -angle, true); },
             [angle](TImageListItem& page) { page.ImgFrameMM = FrameAfterRotation(page.ImgFrameMM, angle); });
}

void TImageFrame::ActRotateExExecute()
{
    QString text;
    if (!InputQuery(LoadResString(rsImgRotateCaption), LoadResString(rsImgRotatePrompt), text))
        return;
    // Cancelling the input ends quietly, while a text that is no valid angle brings the message
    // below. The parser yields whole degrees.
    if (const std::optional<int> angle = ParseRotationAngle(text)) {
        RotateCurrImage(*angle);
        return;
    }
    MessageDlgText(this, InvalidAngleMessage(TConfiguration::CurrUsingGermanResources()), TMsgDlgType::mtError,
                   TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

void TImageFrame::ActCorrectSkewExecute()
{
    settleSkewRun();
    TImageListItem* page = currentPage();
    if (!page)
        return;
    WaitCursor wait;
    // The page straightens its own bytes instead of m_viewImage, so this does not go through
    // editView. The undo step is taken from the view while that still shows the old picture.
    saveUndoStep();
    if (page->CorrectSkew(true, true) != 0)
        showCurrImage();
    else
        UpdateActions();
}

// Blocks until the pool has finished and takes the settings copies back from the pages. Without a
// run it does nothing, and it may be called any number of times during one. The run itself stays
// open: m_skewRun is reset only by ActCorrectSkewAllExecute, which still goes through its results.
// The pointers remain valid even for deleted pages, because the run holds on to those.
void TImageFrame::settleSkewRun()
{
    if (!m_skewRun)
        return;
    m_skewRun->pool.waitForDone();
    for (TImageListItem* page : m_skewRun->pages)
        page->UseSettings(nullptr);
}

void TImageFrame::removePageAt(int index)
{
    settleSkewRun();
    // Taken out of the list before the erase, so the page can be handed to an open run. Without a
    // run it is destroyed when this method returns.
    std::unique_ptr<TImageListItem> page = std::move(FImageList[size_t(index)]);
    FImageList.erase(FImageList.begin() + index);
    if (m_skewRun)
        m_skewRun->removed.push_back(std::move(page));
}

// Empties the list and, during a run, hands the pages over to it instead of destroying them. The
// current index and the view are left to the caller.
void TImageFrame::removeAllPages()
{
    settleSkewRun();
    if (m_skewRun)
        for (std::unique_ptr<TImageListItem>& page : FImageList)
            m_skewRun->removed.push_back(std::move(page));
    FImageList.clear();
}

void TImageFrame::ActCorrectSkewAllExecute()
{
    // The event loops below can bring this command up again before the first run has ended; a
    // second run would replace the pool and the page list the first still needs.
    if (m_skewRun || FImageList.empty())
        return;
    WaitCursor wait;
    if (currentPage())
        saveUndoStep();
    // Each task works on its own page with a copy of the settings; the list and the widgets stay
    // on this thread, which takes the pages back in page order. Meanwhile no user input is
    // processed, whatever else changes the list first waits for the pool, and removed pages live
    // on until the run ends; the frame itself may go away in the events processed.
    m_skewRun = std::make_unique<SkewRun>();
    for (const std::unique_ptr<TImageListItem>& page : FImageList)
        m_skewRun->pages.push_back(page.get());
    const std::vector<TImageListItem*> pages = m_skewRun->pages;
    const int count = int(pages.size());
    const QPointer<TImageFrame> alive(this);
    // Closes the run on every way out. alive is declared earlier and so still exists when this
    // runs; if the frame was destroyed meanwhile, no member may be touched, and the destructor has
    // already waited for the workers.
    const auto finish = qScopeGuard([this, &alive] {
        if (!alive)
            return;
        settleSkewRun();
        m_skewRun.reset();
        UpdateActions();
    });
    setProgress(0, count);
    // The workers read this snapshot, so a change of the configuration on the main thread does not
    // reach them in the middle of a run.
    const TConfigurationSnapshot snapshot = settings().Snapshot();
    QThreadPool& pool = m_skewRun->pool;
    pool.setMaxThreadCount(QThread::idealThreadCount());
    std::vector<QFuture<bool>> tasks;
    tasks.reserve(pages.size());
    for (TImageListItem* page : pages) {
        // Set before the task starts, so the worker finds the settings in place when it begins.
        page->UseSettings(snapshot);
        tasks.push_back(QtConcurrent::run(&pool, [page] {
            // An exception would otherwise be kept in the future and thrown again at result() on
            // the main thread. It counts as a failure of this one page instead, and the error is
            // shown below while the other pages go on.
            try {
                // Only an empty result is a failure; a page for which a value comes back counts as
                // done, whatever that value is.
                return page->TryCorrectSkew(true, true).has_value();
            } catch (...) {
                return false;
            }
        }));
    }
    for (int i = 0; i < count; ++i) {
        QFuture<bool>& task = tasks[size_t(i)];
        if (!task.isFinished()) {
            QEventLoop taskDone;
            QFutureWatcher<bool> watcher;
            // Connected before setFuture, so a task that ends between the check above and this
            // point still sends its finished signal to the loop.
            connect(&watcher, &QFutureWatcher<bool>::finished, &taskDone, &QEventLoop::quit);
            watcher.setFuture(task);
            // Painting, timers and other events go on while waiting, but no keys or clicks. Any of
            // these events may destroy the frame, hence the check of alive after each place that
            // runs events.
            taskDone.exec(QEventLoop::ExcludeUserInputEvents);
            if (!alive)
                return;
        }
        // Done page by page in list order; by now the worker has finished with this page, so
        // taking its settings away is harmless to it.
        pages[size_t(i)]->UseSettings(nullptr);
        if (!task.result()) {
            TImageListItem::ShowCorrectSkewError();
            if (!alive)
                return;
        }
        setProgress(i + 1, count);
        // The current page is shown as soon as its own turn comes, not at the end of the run. It
        // is compared by pointer, because the index may have changed meanwhile.
        if (pages[size_t(i)] == currentPage()) {
            showCurrImage();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            if (!alive)
                return;
        }
    }
}

void TImageFrame::setProgress(int position, int maximum)
{
    if (!ExternalProgressBar)
        return;
    // QProgressBar ignores a value outside its range, so the maximum is set first.
    ExternalProgressBar->setMaximum(maximum);
    ExternalProgressBar->setValue(position);
}

QString TImageFrame::openFilter() const
{
    QStringList all;
    // The first entry joins all readable extensions and the second loop adds one entry for each.
    // With only png and bmp readable, the patterns are (*.png *.bmp), then PNG (*.png), then BMP
    // (*.bmp).
    for (const char* ext : kOpenExtensions)
        if (IsReadableImageFormat(QLatin1String(ext)))
            all << QStringLiteral("*.") + QLatin1String(ext);
    QStringList filters{LoadResString(rsImgAllFiles) + QStringLiteral(" (") + all.join(QLatin1Char(' ')) + u')'};
    for (const char* ext : kOpenExtensions)
        if (IsReadableImageFormat(QLatin1String(ext)))
            filters << QLatin1String(ext).toString().toUpper() + QStringLiteral(" (*.") + QLatin1String(ext) + u')';
    return filters.join(QStringLiteral(";;"));
}

void TImageFrame::ActInsertFileExecute()
{
    const QString title = LoadResString(rsImgOpenPictureTitle);
    QWidget* owner = QApplication::activeWindow() ? QApplication::activeWindow() : this;
    const QString fileName = OpenFileChooser ? OpenFileChooser(owner, title, openFilter(), FOpenPictureDir)
                                             : QFileDialog::getOpenFileName(owner, title, FOpenPictureDir, openFilter());
    if (fileName.isEmpty())
        return;
    // Remembered before the file is read, so the next dialog opens in this folder even if the file
    // turns out to be unusable. writeSettings stores it.
    FOpenPictureDir = QFileInfo(fileName).absolutePath();
    AddImagesFromFile(fileName);
}

void TImageFrame::ActClipboardPasteExecute()
{
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    // Asked again here, because the clipboard belongs to all programs and may have changed since
    // the action was enabled.
    if (!clip || !clip->hasImage()) {
        MessageDlgText(this, LoadResString(rsImgClipboardUnsupported), TMsgDlgType::mtInformation,
                       TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return;
    }
    const QImage bitmap = qvariant_cast<QImage>(clip->imageData());
    AddImage(std::make_unique<TImageListItem>(bitmap, -1, kNoImageFrame, false), false);
}

void TImageFrame::ActClipboardCopyExecute()
{
    if (!m_viewImage.isNull())
        QApplication::clipboard()->setImage(m_viewImage);
}

void TImageFrame::ActConvertToBWExecute()
{
    const int mode = settings().ImgConvBWMode;
    editView([mode](QImage& image) { BitmapConvertToBW(image, mode); });
}

void TImageFrame::ActConvertToGrayExecute()
{
    // Only the pixels become 8-bit grey here; undo, storing and showing are the work of editView,
    // as for the other two conversions.
    editView([](QImage& image) { image = image.convertToFormat(QImage::Format_Grayscale8); });
}

void TImageFrame::ActConvertToColor16Execute()
{
    editView([](QImage& image) { BitmapToPalette(image, 16); });
}

// Takes the last step back into the view and stores it in the page. The image is encoded again in
// the page's present format: a GIF page that storeEdit turned into PNG stays PNG after the undo.
void TImageFrame::ActEditUndoExecute()
{
    settleSkewRun();
    TImageListItem* page = currentPage();
    if (m_undo.empty() || !page)
        return;
    // Moved out of the list first and pushed back if storing fails, so the step can be tried
    // again. showCurrImage then returns the view to what the page really holds.
    UndoStep step = std::move(m_undo.back());
    m_undo.pop_back();
    m_viewImage = step.image;
    // The frame size goes back with the image (a turn by 90 degrees swapped it).
    if (storeEdit())
        page->ImgFrameMM = step.frameMM;
    else
        m_undo.push_back(std::move(step));
    showCurrImage();
}

void TImageFrame::deleteImageAt(int index)
{
    removePageAt(index);
    // Selects the page that moved up into the gap, or the new last one: deleting index 1 of 5
    // stays at 1, deleting index 4 of 5 goes to 3, and deleting the only page gives -1, no
    // selection.
    SelectImage(std::min(index, GetImageCount() - 1));
    // The list has just shrunk from two pages to one, where the choice of document types may
    // differ.
    if (GetImageCount() == 1 && OnUpdateDocumentTypes)
        OnUpdateDocumentTypes();
}

void TImageFrame::ActDeleteImageExecute()
{
    if (FCurrImageIndex < 0)
        return;
    // Pages are counted from 1 in the question, as on the scroll bar.
    if (!ConfirmDelete(this, SafeFormat(LoadResString(rsImgDeleteQuestion), {FCurrImageIndex + 1}),
                       TMsgDlgType::mtConfirmation, 0, true))
        return;
    deleteImageAt(FCurrImageIndex);
    QCoreApplication::processEvents();
}

void TImageFrame::ActMoveCurrImageExecute()
{
    QString text;
    if (!InputQuery(LoadResString(rsImgMoveManualCaption), LoadResString(rsImgNewPosition), text))
        return;
    // ParseNewPosition turns the typed text into an index of the list; a text it rejects only
    // beeps and the page stays where it is.
    if (const std::optional<int> index = ParseNewPosition(text, GetImageCount()))
        MoveImage(FCurrImageIndex, *index);
    else
        Beep();
}

void TImageFrame::ActMoveImagesManDuplexExecute(int variant)
{
    QAction* action = variant == 1 ? ActMoveImagesManDuplex1 : ActMoveImagesManDuplex2;
    const QString link = SafeFormat(QStringLiteral("<a href=\"helpcontext:%d\">%s</a>"),
                                    {kDuplexHelpTopic, StripAccelerators(action->text())});
    const int answer = MessageDlgShowAgain(
        this, QString::fromLatin1(kDuplexDialogName), StripAccelerators(MenuMove->title()),
        FormatQuestion(LoadResString(rsImgExecuteQuestion), {link}), action->statusTip(),
        TMsgDlgType::mtConfirmation, TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, mrYes, 0, true);
    if (answer != mrYes)
        return;
    // The moves are carried out one after the other, so each pair counts in the list as the
    // previous move left it. With F1 F2 B1 B2, a move from 2 to 1 gives F1 B1 F2 B2. Each move
    // also selects the page it moved.
    for (auto [from, to] : DuplexMoves(GetImageCount(), variant))
        MoveImage(from, to);
}

void TImageFrame::ActAddCommentExecute()
{
    settleSkewRun();
    if (FCurrImageIndex < 0)
        return;
    TImageListItem* page = Image(FCurrImageIndex);
    // The comment is one text with CR LF between its lines. Splitting an empty text would give one
    // empty line, so an empty comment starts as an empty list.
    QStringList lines = page->Comment.isEmpty() ? QStringList() : page->Comment.split(QStringLiteral("\r\n"));
    ShowStringsInInfoForm(lines, false, LoadResString(rsImgPdf) + LoadResString(rsImgComment));
    // An empty list leaves the comment as it was.
    if (!lines.isEmpty())
        page->Comment = lines.join(QStringLiteral("\r\n"));
}

void TImageFrame::ActViewLargePreviewExecute()
{
    settleSkewRun();
    if (FCurrImageIndex < 0)
        return;
    // Made at the first use and kept for later ones; each call hands it the current page afresh.
    if (!FFormPreview)
        FFormPreview = std::make_unique<TFormImageEdit>();
    FFormPreview->SetCurrImage(Image(FCurrImageIndex));
    if (!FFormPreview->ImageLoaded()) {
        Beep();
        return;
    }
    if (ShowPreviewModal)
        ShowPreviewModal(*FFormPreview);
    else
        FFormPreview->ShowModal();
    // The window edits the page itself, so after a change its bytes have to be decoded again for
    // the frame's own view.
    if (FFormPreview->IsModified())
        showCurrImage();
}

void TImageFrame::ActExecuteTestOCRExecute()
{
    settleSkewRun();
    if (FCurrImageIndex < 0)
        return;
    if (ExternalProgressBar) {
        ExternalProgressBar->setValue(0);
        ExternalProgressBar->setMaximum(100);
    }
    const TOcrProgressEvent progress = [this](TCustomOcrEngine*, int percent) {
        if (ExternalProgressBar)
            ExternalProgressBar->setValue(percent);
    };
    QString text;
    {
        // The wait cursor lasts only for the recognition; the block ends it before the result
        // window opens.
        WaitCursor wait;
        text = Image(FCurrImageIndex)->ExecuteOCR(progress, false);
    }
    QString keyWords = QStringLiteral(".");
    TFullTextRetrieval::GetKeyWordsFromString(text, keyWords, kwuUpdate);
    TInfoForm form(this);
    form.setWindowTitle(StripAccelerators(ActExecuteTestOCR->text()));
    QFont font = form.InfoMemo->font();
    font.setPointSize(10);
    form.InfoMemo->setFont(font);
    form.SetLines(OcrTestLines(text, keyWords, TConfiguration::CurrUsingGermanResources()));
    if (ShowInfoModal)
        ShowInfoModal(form);
    else
        form.exec();
}

QMenu* TImageFrame::BuildOpenWithMenu()
{
    const QString logPrefix = QStringLiteral("TImageListItem.EditImage: ")
                              + SafeFormat(LoadResString(rsImgNotCreated), {QStringLiteral("OpenWith-List")});
    // Fills one menu that is kept and reused. The inner try covers only the search for programs:
    // when that fails, the preview and the choice dialog are still offered. Any other exception is
    // logged and gives null, which the caller takes as nothing to show.
    try {
        if (!PopupMenuImgOpenWith) {
            PopupMenuImgOpenWith = new QMenu(this);
            PopupMenuImgOpenWith->setObjectName(QStringLiteral("PopupMenuImgOpenWith"));
        }
        PopupMenuImgOpenWith->clear();
        if (FCurrImageIndex < 0)
            return nullptr;
        // names and commands run in parallel, and an empty name is a separator that needs its
        // empty command to keep them aligned. With the programs P and Q the names are preview,
        // empty, P, Q, empty, choose program.
        QStringList names{LoadResString(rsImgPreview)};
        QStringList commands{QString::fromLatin1(kPreviewCommand)};
        QStringList programs;
        QStringList programCommands;
        try {
            GetOpenWithPrograms(GetImageExt(FCurrImageIndex), programs, programCommands);
        } catch (const std::exception& e) {
            WriteErrorLog(logPrefix + QStringLiteral(" (1):\r") + ErrorMessageOf(e));
            programs.clear();
            programCommands.clear();
        }
        if (!programs.isEmpty()) {
            names << QString() << programs;
            commands << QString() << programCommands;
        }
        names << QString() << LoadResString(rsImgChooseProgram);
        commands << QString() << QString::fromLatin1(kOpenWithDialogCommand);
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (names[i].isEmpty()) {
                PopupMenuImgOpenWith->addSeparator();
                continue;
            }
            const QString command = commands.value(i);
            // A single ampersand would be taken as an accelerator mark and vanish from the
            // caption; doubled, the name A & B is shown in full.
            QAction* item = PopupMenuImgOpenWith->addAction(QString(names[i]).replace(u'&', QStringLiteral("&&")));
            item->setData(command);
            if (i == 0) {
                // Goes through the action rather than its method, so a disabled preview does
                // nothing from here either. This depends on the preview staying the first entry.
                connect(item, &QAction::triggered, ActViewLargePreview, &QAction::trigger);
                continue;
            }
            QString hint;
            if (command == QLatin1String(kOpenWithDialogCommand)) {
                QString plain = StripAccelerators(names[i]);
                // Menu captions end in dots when a dialog follows; the hint is meant to read
                // without them.
                while (plain.endsWith(u'.'))
                    plain.chop(1);
                hint = command + u'|' + plain;
            } else {
                hint = command + u'|' + SafeFormat(LoadResString(rsImgOpenWithHint), {LoadResString(rsImgImage), names[i]});
            }
            item->setToolTip(GetShortHint(hint));
            item->setStatusTip(GetLongHint(hint));
            SetHelpContext(item, kOpenWithHelpTopic);
            connect(item, &QAction::triggered, this, [this, command] { OpenWithProgram(command); });
        }
        return PopupMenuImgOpenWith;
    } catch (const std::exception&) {
        WriteErrorLog(logPrefix + QStringLiteral(" (2)."));
        return nullptr;
    }
}

// Lets another program edit a temporary copy of the page and reads it back when the user confirms.
// Whichever way it ends, the frame is enabled again and the temporary file removed. An error,
// whether in saving, starting or reading back, is shown here and does not reach the caller.
void TImageFrame::OpenWithProgram(const QString& command)
{
    settleSkewRun();
    if (FCurrImageIndex < 0)
        return;
    TImageListItem* page = Image(FCurrImageIndex);
    QString tmpFile;
    // Disabled, the frame takes no commands or drops of its own while the page pointer is held
    // across the event loops and the message box.
    setEnabled(false);
    // Captures tmpFile by reference, as the name is filled in only later; while it is still empty
    // there is nothing to delete.
    const auto restore = qScopeGuard([&] {
        setEnabled(true);
        if (!tmpFile.isEmpty() && QFile::exists(tmpFile))
            QFile::remove(tmpFile);
    });
    try {
        tmpFile = page->SaveToTmpFile();
        if (command == QLatin1String(kOpenWithDialogCommand)) {
            // Nothing was started to edit the page in.
            if (!ShowOpenWithDialog(tmpFile)) {
                Beep();
                return;
            }
        } else {
            StartProcess(OpenWithCommandLine(command, tmpFile), 1, false);
        }
        QCoreApplication::processEvents();
        // Holds the message back for OpenWithPauseMs while events other than user input go on,
        // which gives the started program time to come up.
        QEventLoop pause;
        QTimer::singleShot(OpenWithPauseMs, &pause, &QEventLoop::quit);
        pause.exec(QEventLoop::ExcludeUserInputEvents);
        const QString question = SafeFormat(LoadResString(rsImgEditInProgram),
                                            {StripAccelerators(LoadResString(rsMsgDlgOK)),
                                             StripAccelerators(LoadResString(rsMsgDlgCancel))});
        if (MessageDlgText(this, question, TMsgDlgType::mtInformation,
                           TMsgDlgButtons{TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel}, kOpenWithHelpTopic)
            != mrOk)
            return;
        // Reached only with OK; any other answer leaves the page as it was and drops what the
        // program wrote.
        page->LoadFromFile(tmpFile);
        showCurrImage();
        // The program may have turned or cut the page.
        if (!m_viewImage.isNull()) {
            page->ImgWidth = m_viewImage.width();
            page->ImgHeight = m_viewImage.height();
        }
    } catch (const std::exception& e) {
        ShowErrorMessage(ErrorMessageOf(e));
    }
}

// These are the lines RunOcrSelfTest draws, in the language of the resources, so a caller can
// compare the recognised text with them.
QStringList OcrSelfTestLines()
{
    return {QStringLiteral("Zevara"), LoadResString(rsImgSelfTestDms),
            LoadResString(rsImgSelfTestAnd) + QLatin1Char(' ') + LoadResString(rsImgSelfTestArchiving)};
}

QString RunOcrSelfTest()
{
    const TConfiguration& config = settings();
    // Tests the configured values. The other overload may write a different program name into this
    // local copy, which is dropped here and does not reach the configuration.
    TOcrTestSettings tested{config.OcrSoftware, config.OcrExeName, config.OcrLanguage, config.OcrValidFormats};
    return RunOcrSelfTest(tested);
}

QString RunOcrSelfTest(TOcrTestSettings& tested)
{
    // A copy of the configuration made for this test alone carries the tested values; it was
    // made non-const, so changing it is sound.
    const std::shared_ptr<TConfiguration> config = std::const_pointer_cast<TConfiguration>(settings().Snapshot());
    config->OcrSoftware = tested.software;
    config->OcrExeName = tested.program;
    config->OcrLanguage = tested.language;
    config->OcrValidFormats = tested.formats;
    // Hands back the program name as the run left it in the copy, also when the recognition ends
    // with an exception.
    const auto copyBack = qScopeGuard([&] { tested.program = config->OcrExeName; });

    QImage bitmap(340, 150, QImage::Format_RGB32);
    bitmap.fill(Qt::white);
    {
        // The painter has to be finished before the bitmap is saved, hence the block of its own.
        QPainter painter(&bitmap);
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(16);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // The positions are those of each line's top left corner.
        const auto draw = [&painter](int x, int y, const QString& text) {
            painter.drawText(QRect(x, y, 340 - x, 40), Qt::AlignLeft | Qt::AlignTop, text);
        };
        const QStringList lines = OcrSelfTestLines();
        // The three lines start at 10, 50 and 90, and each has a box 40 high, so the last ends at
        // 130, inside the picture's height of 150. A fourth line would run past it.
        for (int i = 0; i < lines.size(); ++i)
            draw(5, 10 + 40 * i, lines.at(i));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    bitmap.save(&buffer, "BMP");
    buffer.close();
    // Opened again for reading, which puts the position back to the start of the written bytes.
    buffer.open(QIODevice::ReadOnly);
    TImageListItem page(buffer, QStringLiteral("bmp"), 72, kNoImageFrame, false);
    WaitCursor wait;
    if (config->OcrSoftware == ocrAzure)
        page.ConvertToOptimizedPdfFormat();
    // The changed copy is passed on explicitly, so the recognition uses the tested values and not
    // those of the running configuration.
    return page.ExecuteOCR({}, true, *config);
}

// ---------------------------------------------------------------- saving

void TImageFrame::GetValidImageFormats(QStringList& extensions, QStringList& items)
{
    const TConfiguration& config = settings();
    QString applFilter;
    ValidImageFormats(GetImageCount(), FOcrActive, config.OcrSoftware, config.OcrValidFormats, applFilter, items);
    // The filter joins the extensions with their dots: .pdf.tif gives pdf and tif. The empty part
    // before the first dot is skipped.
    extensions = applFilter.split(QLatin1Char('.'), Qt::SkipEmptyParts);
}

bool TImageFrame::CreateDocument(const QString& fileName, const QString& format)
{
    settleSkewRun();
    const TConfiguration& config = settings();
    const bool direct = config.OcrExecuteTime == 255;
    if (ExternalProgressBar) {
        ExternalProgressBar->setValue(0);
        // Every page counts for 100, so with four pages the bar runs to 400, and a page counter of
        // 2 at 50 percent stands at 250.
        ExternalProgressBar->setMaximum(GetImageCount() * 100);
    }
    // Without OCR the protection is applied as chosen. With OCR active, both recognition and
    // protection happen here only if direct is set; otherwise the document is written with
    // neither.
    const bool ocr = FOcrActive && direct;
    const bool protect = FProtectPDF && (!FOcrActive || direct);
    const TOcrProgressEvent progress = [this](TCustomOcrEngine*, int percent) {
        if (ExternalProgressBar)
            ExternalProgressBar->setValue(PageWriterPageCounter() * 100 + percent);
    };
    return CreateDocumentFromPages(fileName, format, FImageList, ocr, protect, 0, progress, false);
}

// ---------------------------------------------------------------- mouse and drops

bool TImageFrame::eventFilter(QObject* watched, QEvent* event)
{
    // With the preview disabled, the double click is passed on like any other event.
    if (event->type() == QEvent::MouseButtonDblClick && ActViewLargePreview->isEnabled()) {
        ActViewLargePreviewExecute();
        return true;
    }
    if (event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        // Returning true keeps the scroll area from scrolling, so the wheel turns pages even while
        // an unzoomed picture is larger than the view.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TImageFrame::wheelEvent(QWheelEvent* event)
{
    // A page per 120 (one notch of a wheel); finer wheels and touchpads add up to it, and turning
    // the other way starts afresh.
    const int delta = event->angleDelta().y();
    // What is left of a turn the other way is dropped, so the first full notch in the new
    // direction already turns a page.
    if ((delta > 0 && m_wheelDelta < 0) || (delta < 0 && m_wheelDelta > 0))
        m_wheelDelta = 0;
    m_wheelDelta += delta;
    // Three turns of 40 add up to one page back, a single turn of -240 goes two pages on. The sum
    // is used up even when the action is disabled, so turning on at the first page stores nothing.
    // SelectImage updates the actions, so the check holds for each step.
    for (; m_wheelDelta >= 120; m_wheelDelta -= 120)
        if (ActViewPrior->isEnabled())
            SelectImage(FCurrImageIndex - 1);
    for (; m_wheelDelta <= -120; m_wheelDelta += 120)
        if (ActViewNext->isEnabled())
            SelectImage(FCurrImageIndex + 1);
    event->accept();
}

void TImageFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // Any addresses are let in here; dropEvent picks out those that name local files.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TImageFrame::dropEvent(QDropEvent* event)
{
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    event->acceptProposedAction();
    AddDroppedFiles(files);
}

// Each file is added by itself, so one that cannot be read does not hold up the rest. The messages
// are gathered and shown in one box after the last file.
void TImageFrame::AddDroppedFiles(const QStringList& fileNames)
{
    QStringList errors;
    for (const QString& fileName : fileNames) {
        try {
            AddImagesFromFile(fileName);
        } catch (const std::exception& e) {
            errors << ErrorMessageOf(e);
        }
    }
    if (!errors.isEmpty())
        MessageDlgText(this, errors.join(QStringLiteral("\r\n")), TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

IImageFrame* CreateImageFrame(QWidget* parent)
{
    // The frame belongs to the parent as a Qt child and is deleted with it; without a parent the
    // caller has to delete it.
    return new TImageFrame(parent);
}

}  // namespace zv
