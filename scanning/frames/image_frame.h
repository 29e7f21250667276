#pragma once

// The list of captured pages that the properties dialog shows on its scan tab: the pages, one
// shown at a time with its info line and a scroll bar beside it, and the page commands on a
// toolbar and a context menu. The scanner and camera frames add their pages to it; saving the
// document writes all pages into one file. The decisions live in image_frame_rules.h.
//
// Thread rule: main thread only ("Alle geraderücken" runs the pages on a thread pool, each task
// on its own page, and touches the widgets only on the main thread). While the pool works no user
// input is processed, and every call that changes the list or a page's bytes first waits for
// the pool; a page removed meanwhile is freed only when the run ends.

#include <functional>
#include <memory>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QWidget>

#include "forms/form_db_edit_scan_frames.h"
#include "foundation/res_text.h"
#include "scanning/frames/capture_page_list.h"
#include "scanning/frames/image_frame_rules.h"
#include "scanning/frames/page_writer.h"
#include "scanning/pages/image_io.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QProgressBar;
class QScrollArea;
class QScrollBar;
class QToolBar;

namespace zv {

class TFormImageEdit;
class TInfoForm;
class TImageListItem;

ZV_RESTEXT(rsImgConvertBW, "In schwarz/weiß konvertieren");
ZV_RESTEXT(rsImgConvertGray, "In Graustufen konvertieren");
ZV_RESTEXT(rsImgReduceColours, "Auf %d Farben reduzieren");
ZV_RESTEXT(rsImgImportFile, "Datei importieren");
ZV_RESTEXT(rsImgMemoryTransfer, "Speicher-Transfer");
ZV_RESTEXT(rsImgMemoryTransferHint, "Schneller, aber nicht immer unterstützt");
ZV_RESTEXT(rsImgScannerProgress, "Scanner-Fortschritt");
ZV_RESTEXT(rsImgScannerProgressHint, "Den Fortschrittsbalken des Scanners anzeigen (nur TWAIN)");
ZV_RESTEXT(rsImgMove, "verschieben");
ZV_RESTEXT(rsImgOpenPictureTitle, "Grafikdatei einfügen");
ZV_RESTEXT(rsImgAllFiles, "Alle");
ZV_RESTEXT(rsImgClipboardUnsupported, "Nicht unterstütztes Zwischenablagenformat");
ZV_RESTEXT(rsImgDeleteQuestion, "Grafik %d löschen?");
ZV_RESTEXT(rsImgNewPosition, "Neue Position");
ZV_RESTEXT(rsImgRotatePrompt, "Winkel (Uhrzeigersinn = positiv)");
ZV_RESTEXT(rsImgExecuteQuestion, "%s ausführen");
ZV_RESTEXT(rsImgPdf, "PDF ");
ZV_RESTEXT(rsImgComment, "Kommentar");

class TImageFrame : public QWidget, public IImageFrame, public ICapturePageList {
    Q_OBJECT
public:
    explicit TImageFrame(QWidget* parent = nullptr);
    ~TImageFrame() override;

    // ---- life cycle (see IImageFrame)
    QWidget* FrameWidget() override { return this; }
    // Clears the OCR and protection options, makes the page list, sets the insertion position to
    // the end, reads the stored settings (read errors ignored) and sets the resource captions.
    void InitializeFrame() override;
    // Frees the page list and writes the stored settings; nothing is written when the key cannot
    // be opened.
    void FinalizeFrame() override;
    // Hides the comment command from the menus, resets the insertion position to the end and
    // accepts dropped files.
    void ShowFrame() override;
    // Frees every page and blanks the view.
    void ClearFrame() override;

    // ---- the pages
    int GetImageCount() override { return int(FImageList.size()); }
    // The extension of the page with its dot (".jpg").
    QString GetImageExt(int imageIndex) const;
    TImageListItem* Image(int index) const { return FImageList.at(size_t(index)).get(); }
    int CurrImageIndex() const { return FCurrImageIndex; }
    // Adds one page at the insertion position, selects it and returns its index. Raises EZeError
    // "Grafikformat "<format>" wird nicht unterstützt." for a format the page images do not read
    // (the page is freed, nothing added).
    int AddImage(std::unique_ptr<TImageListItem> item, bool fromScanner) override;
    // Adds the pages in order: the first at the insertion position, the others behind it. The
    // position is restored afterwards, also when adding raises; the last added page is current.
    void AddImages(std::vector<std::unique_ptr<TImageListItem>> images, bool fromScanner) override;
    // Adds every page of an image file (all pages of a TIFF file) as one batch. Raises the page's
    // reading error.
    void AddImagesFromFile(const QString& fileName);
    // Moves a page and selects it at its new index.
    void MoveImage(int currIndex, int newIndex);
    // Selects the page (-1: none), clears the view's undo steps and shows it.
    void SelectImage(int index);

    // The extensions (without dots) and captions of the formats the list can be saved in.
    void GetValidImageFormats(QStringList& extensions, QStringList& items) override;
    // Writes all pages into one file through the page writer; true when it was written.
    bool CreateDocument(const QString& fileName, const QString& format) override;

    // ---- options
    bool OcrActive() const override { return FOcrActive; }
    void SetOcrActive(bool on) override { FOcrActive = on; }
    bool ProtectPDF() const override { return FProtectPDF; }
    void SetProtectPDF(bool on) override { FProtectPDF = on; }
    bool GoBDMode() const { return FGoBDMode; }
    void SetGoBDMode(bool on) override;
    TImgInsertPos ImgInsertPos() const { return FImgInsertPos; }
    void SetImgInsertPos(TImgInsertPos pos);
    bool ShowToolbar() const;
    void SetShowToolbar(bool on);
    QPoint AutoCutCustom() const override { return FAutoCutCustom; }
    // A progress bar of the host that long operations drive (not owned; may be null).
    QProgressBar* ExternalProgressBar = nullptr;
    void SetExternalProgressBar(QProgressBar* bar) override { ExternalProgressBar = bar; }
    // The scanning items of the menu, for the scanner and camera frames.
    QAction* XferMemItem() override { return MPopupImgXferMem; }
    QAction* DeviceProgressItem() override { return MPopupImgDeviceProgress; }
    QAction* AutoCutCustomItem() override { return MPopupImgAutoCutCustom; }
    QAction* AutoCutA4Item() override { return MPopupImgAutoCutA4; }

    // Rotates the current page clockwise by the angle (an undo step first); the frame size turns
    // with the page only when the turned page was stored.
    void RotateCurrImage(double angle);
    // Refreshes the enabled state of the commands.
    void UpdateActions();
    // The view's image and whether it can undo.
    const QImage& ViewImage() const { return m_viewImage; }
    bool CanUndo() const { return !m_undo.empty(); }

    // Chooses the file of "Datei importieren"; empty when cancelled. The default shows the open
    // dialog (title, filter, folder).
    std::function<QString(QWidget* owner, const QString& title, const QString& filter, const QString& dir)>
        OpenFileChooser;
    // Shows the page image editor modally; the default shows the window.
    std::function<void(TFormImageEdit& form)> ShowPreviewModal;
    // Shows the OCR test's window modally; the default shows the window.
    std::function<void(TInfoForm& form)> ShowInfoModal;

    // ---- controls
    QScrollBar* ScrollBarImages = nullptr;
    QToolBar* ToolBar = nullptr;
    QLabel* LabelImageInfo = nullptr;
    QScrollArea* ScanImage = nullptr;
    QMenu* PopupMenuImage = nullptr;
    QMenu* PopupMenuBtnInsertPos = nullptr;
    QMenu* MenuInsertPos = nullptr;
    QMenu* MenuMove = nullptr;
    QMenu* PopupMenuImgOpenWith = nullptr;
    QAction* ActViewFirst = nullptr;
    QAction* ActViewPrior = nullptr;
    QAction* ActViewNext = nullptr;
    QAction* ActViewLast = nullptr;
    QAction* ActViewZoomed = nullptr;
    QAction* ActViewShowToolbar = nullptr;
    QAction* ActViewLargePreview = nullptr;
    QAction* ActRotateLeft = nullptr;
    QAction* ActRotateRight = nullptr;
    QAction* ActRotateEx = nullptr;
    QAction* ActCorrectSkew = nullptr;
    QAction* ActCorrectSkewAll = nullptr;
    QAction* ActSetInsertPos = nullptr;
    QAction* ActInsertFile = nullptr;
    QAction* ActClipboardPaste = nullptr;
    QAction* ActClipboardCopy = nullptr;
    QAction* ActEditImage = nullptr;
    QAction* ActConvertToBW = nullptr;
    QAction* ActConvertToGray = nullptr;
    QAction* ActConvertToColor16 = nullptr;
    QAction* ActEditUndo = nullptr;
    QAction* ActDeleteImage = nullptr;
    QAction* ActMoveCurrImage = nullptr;
    QAction* ActMoveImagesManDuplex1 = nullptr;
    QAction* ActMoveImagesManDuplex2 = nullptr;
    QAction* ActExecuteTestOCR = nullptr;
    QAction* ActAddComment = nullptr;
    QAction* MPopupImgXferMem = nullptr;
    QAction* MPopupImgDeviceProgress = nullptr;
    QAction* MPopupImgAutoCutNone = nullptr;
    QAction* MPopupImgAutoCutA4 = nullptr;
    QAction* MPopupImgAutoCutCustom = nullptr;
    QAction* MPopupImgAutoCorrectSkew = nullptr;
    // The insertion-position items of the button menu and of the submenu, by tag.
    QAction* InsertPosItems[2][4] = {};

    // The commands' work, callable without the actions.
    void ActRotateExExecute();
    void ActCorrectSkewExecute();
    void ActCorrectSkewAllExecute();
    void ActInsertFileExecute();
    void ActClipboardPasteExecute();
    void ActClipboardCopyExecute();
    void ActConvertToBWExecute();
    void ActConvertToGrayExecute();
    void ActConvertToColor16Execute();
    void ActEditUndoExecute();
    void ActDeleteImageExecute();
    void ActMoveCurrImageExecute();
    void ActMoveImagesManDuplexExecute(int variant);
    void ActAddCommentExecute();
    void ActViewLargePreviewExecute();
    // Rebuilds the open-with menu of the current page: "Vorschau", the desktop's programs for
    // its extension and "Programm wählen...". A failure while listing the programs is logged and
    // the menu has none; any other failure is logged and gives no menu (null).
    QMenu* BuildOpenWithMenu();
    // Saves the current page to a temporary file, opens it with the command ("{ApiExecOpenwithDlg}":
    // the desktop's choice), and after OpenWithPauseMs asks whether to read the edited file
    // back. The frame is disabled meanwhile; the temporary file is deleted however it ends.
    void OpenWithProgram(const QString& command);
    int OpenWithPauseMs = 1500;
    // Reads the current page with the configured OCR software and shows the text and the words
    // the index would take.
    void ActExecuteTestOCRExecute();
    // Adds the dropped files one by one; the failures are shown together in one error dialog.
    void AddDroppedFiles(const QStringList& fileNames);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void createControls();
    void createActions();
    void createMenus();
    QAction* makeAction(const char* name, const QString& caption, const QString& hint, const QKeySequence& key,
                        void (TImageFrame::*slot)());
    void showCurrImage();
    void paintView();
    // The view's background: the window colour without a page, the button face with one.
    void setViewBackground(QPalette::ColorRole role);
    void saveUndoStep();
    // Writes the view's image into the current page in the format it was loaded in; a format that
    // is not written makes the page a PNG page. False, with "Grafik konnte nicht konvertiert
    // werden." shown, when it cannot be stored.
    bool storeEdit();
    // Changes the view's image after an undo step and stores it, then lets afterStore adjust the
    // page and shows it; the undo step is dropped again when the change cannot be stored. True
    // when stored.
    bool editView(const std::function<void(QImage&)>& change,
                  const std::function<void(TImageListItem&)>& afterStore = {});
    // Waits until the pool of "Alle geraderücken" has finished its pages (nothing without a run)
    // and gives the pages the run's configuration back.
    void settleSkewRun();
    // Removes the page from the list; during a run of the pool it is kept until the run ends.
    void removePageAt(int index);
    void removeAllPages();
    TImageListItem* currentPage() const;
    void readSettings();
    void writeSettings();
    QString settingsKey() const;
    QString openFilter() const;
    void setProgress(int position, int maximum);
    void deleteImageAt(int index);

    std::vector<std::unique_ptr<TImageListItem>> FImageList;
    int FCurrImageIndex = -1;
    TImgInsertPos FImgInsertPos = iipLast;
    bool FOcrActive = false;
    bool FProtectPDF = false;
    bool FGoBDMode = false;
    QPoint FAutoCutCustom{-1, -1};
    QString FOpenPictureDir;
    std::unique_ptr<TFormImageEdit> FFormPreview;
    bool FListCreated = false;

    // The view: the page's decoded image, the format and save parameters it was loaded with, and
    // its undo steps (the image and the page's frame size before each change).
    struct UndoStep {
        QImage image;
        TRect frameMM;
    };
    QImage m_viewImage;
    QString m_viewFormat;
    TImageIO m_viewIO;
    std::vector<UndoStep> m_undo;
    QLabel* m_picture = nullptr;
    // The wheel's turn not yet spent on a page (a page per 120).
    int m_wheelDelta = 0;
    // The running "Alle geraderücken": its pool, the pages it took and the pages removed meanwhile.
    struct SkewRun;
    std::unique_ptr<SkewRun> m_skewRun;
};

// The three lines the OCR self test draws: "Zevara", "Dokumentenmanagement", "und Archivierung".
QStringList OcrSelfTestLines();

// Draws the self test's lines on a bitmap, reads it with the configured OCR software and returns
// the text found. Raises the engine's error.
QString RunOcrSelfTest();

// The OCR values a self test runs with in place of the configured ones.
struct TOcrTestSettings {
    TOcrSoftware software = ocrNone;
    QString program;      // as OcrExeName: program, class or macro name
    int language = 2048;  // as OcrLanguage
    QString formats;      // as OcrValidFormats
};

// RunOcrSelfTest with the tested values in place of the configuration's; the configuration
// itself is never changed, so that a worker running OCR meanwhile keeps its own values.
// Afterwards, also when the engine raised, tested.program holds the program name the engine
// worked with.
QString RunOcrSelfTest(TOcrTestSettings& tested);

// Makes a captured-page list with the parent (the factory the program installs).
IImageFrame* CreateImageFrame(QWidget* parent);

}  // namespace zv
