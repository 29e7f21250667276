#pragma once

// The preview frame: the read-only preview of one thing at a time (a document file, a web
// address, a record), hosted by the main window's preview dock and by the document properties
// dialog. It holds one view per kind of preview, shows at most one of them, and tells its host
// in StatusInfo which viewer is active or why nothing is shown.
//
// Reading files, decoding pictures, rendering PDF pages and making thumbnails run on a worker:
// DoPreview returns at once with StatusInfo naming the viewer, the busy cursor shows over the
// frame while the work runs, and when the result arrives the view fills, StatusInfo takes its
// final value and previewFinished() tells the host. A result of a preview that was replaced or
// cleared in the meantime is dropped.
//
// Hosts: InitializeFrame after creating the frame, FinalizeFrame before destroying it; the main
// window restores ZoomMode, calls the file overload of DoPreview for documents, archive and
// trash (the record overload for contacts), wraps pasting and dropping files in
// BeginUpdate/EndUpdate, calls ClearPreview when the archive closes and shows StatusInfo in its
// preview command's hint on previewFinished(). The properties dialog sets IsOnFormDBEdit and
// calls the file overload without highlight text.
//
// Thread rule: main thread only.

#include <functional>
#include <memory>

#include <QString>
#include <QWidget>

#include "forms/preview_types.h"
#include "foundation/ixa_types.h"

class QAction;
class QLabel;
class QMenu;
class QNetworkAccessManager;
class QProgressBar;

namespace zv {

class PdfPageView;
class PreviewImageView;
class TDataSet;
class THtmlPreview;
class TVectorView;

// The archive's current document as the preview cache sees it.
struct TPreviewDocument {
    QString guid;      // braces included
    QString fileName;  // the document's own file
};

class TFrameZePreview : public QWidget {
    Q_OBJECT

public:
    explicit TFrameZePreview(QWidget* parent = nullptr);
    ~TFrameZePreview() override;

    // Update count 0, no message, not in the properties dialog, ZoomMode zmAuto, the picture
    // view's wheel scrolling vertically; then an empty preview.
    void InitializeFrame();
    // Frees the PDF page renderer and the CAD view; pending results are dropped.
    void FinalizeFrame();

    // From the first BeginUpdate to the matching EndUpdate the file overload of DoPreview only
    // keeps the highlight text; BeginUpdate empties the preview on its first step, EndUpdate
    // does not preview again.
    void BeginUpdate();
    void EndUpdate();

    // Empties every view and drops pending results and the page renderer's document; shows
    // `msg` (when not empty) on the message line: helpContext -1 makes it a link with the hint
    // "Öffnen" (the PDF's password request), another non-zero number a link to that help topic
    // ("Hilfe"), 0 a plain text.
    void ClearPreview(const QString& msg = {}, int helpContext = 0);

    // Previews a file (or a web address of a URL record) with the viewer of prevType, pvtAuto
    // choosing it by the extension. A preview the host does not allow shows "Diese Funktion
    // wurde vom Administrator gesperrt."; a missing file shows nothing with StatusInfo "nicht
    // gefunden"; a viewer that fails ends in the file's icon ("Symbol"). The highlight text is
    // marked in a PDF's first two pages.
    void DoPreview(const QString& fileName, TPreviewType prevType, TDocType docType, bool allowPreview,
                   const QString& highlightText);
    // Previews the current row of a dataset (contacts). Not built yet: the record texts need
    // the text view; until then the preview ends in the icon fallback.
    void DoPreview(TDataSet* dataset, bool allowPreview, TZeMainDatasource type);

    // The page keys of the rendered PDF: the previous or next page, a beep at either end.
    void DoPageUp();
    void DoPageDown();
    // Moves the rendered PDF by delta pages, kept within the document: false for 0 or outside a
    // PDF preview, true otherwise (also when the page stays).
    bool MovePdfPage(int delta);
    // Pages of the PDF the page renderer holds; 0 while it holds none.
    int GetPdfPageCount() const;

    // A new item of the context menu at the position, owned by the menu, for hosts that add
    // commands.
    QAction* CreatePopupMenuItem(int position);

    TZoomMode ZoomMode() const { return m_zoomMode; }
    // Runs the zoom command of the mode (zmUnknown and zmAuto: the automatic one).
    void SetZoomMode(TZoomMode mode);
    TPreviewType CurrPreviewType() const { return m_currPreviewType; }
    const QString& StatusInfo() const { return m_statusInfo; }
    const QString& CurrFileName() const { return m_currFileName; }
    int CurrPage() const { return m_currPage; }
    // Password requests of the PDF viewer in this preview.
    int PasswordRequestCount() const { return m_getPasswordCnt; }
    bool IsOnFormDBEdit() const { return m_isOnFormDBEdit; }
    void SetIsOnFormDBEdit(bool value) { m_isOnFormDBEdit = value; }
    // Work of the current preview runs on a worker.
    bool IsBusy() const;

    // Where the preview cache learns the archive's current document; by default the run's
    // archive. The cache is used only when the previewed file is that document's own file.
    using CurrentDocumentSource = std::function<TPreviewDocument()>;
    void SetCurrentDocumentSource(CurrentDocumentSource source);

    QLabel* LabelError() const { return m_labelError; }
    PreviewImageView* ImageView() const { return m_imageView; }
    PdfPageView* PdfView() const { return m_pdfView; }
    TVectorView* VectorView() const { return m_vectorView; }
    // The CAD view and the web page view, made by the first preview that needs them.
    TVectorView* CadView() const { return m_cadView; }
    THtmlPreview* HtmlView() const { return m_htmlView; }
    // The CAD view's progress bar: shown when a drawing takes longer than 700 ms to read; a
    // left click on it stops the reading (the part read so far is shown).
    QProgressBar* ProgressBarLoad() const { return m_progressBarLoad; }
    bool CancelLoadRequested() const;
    QMenu* PopupMenu() const { return m_popupMenu; }

signals:
    // The preview came to rest: StatusInfo holds its final value.
    void previewFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Private;
    struct JobResult;

    void createPopupMenu();
    void HideContainers();
    void LabelErrorClick();
    bool ShowCachedPreview();
    void continuePreview();
    void runViewer();
    void finishPreview();

    bool ShowFileIcon();
    bool ShowImage();
    bool ShowThumbnail();
    bool ShowPdfViewer();
    bool ShowPdfPageImage(bool keepZoom);
    bool ShowAcrobatPdf();
    bool ShowVector();
    // There are no OLE objects here: the viewer's failure path.
    bool ShowOle();
    bool ShowCad();
    bool ShowHtml();
    // Not previewed yet: ends in the icon fallback.
    bool ShowTextOrMail();
    bool ShowShellFilePreview();
    void vectorFailed(const QString& message);
    void cadFailed(const QString& message);
    void fetchWebPage();
    void ensureCadView();
    void ensureHtmlView();
    void LoadProgress(int percent);
    void ProgressBarLoadMouseDown();
    void FrameResize();

    void loadPdfIntoViewer(const QByteArray& password);
    bool ContainerPDFGetPassword(QByteArray& password);
    void ContainerPDFDocumentLoaded();
    void ContainerPDFZoomFactorChanged();
    void HighlightText(const QString& text);
    void showPageImage(const QImage& image, bool keepZoom);
    void showInImageView(const QImage& image);
    bool wideAndLow() const;
    bool hostIsFloating() const;

    void DoZoomAuto();
    void DoZoomFull();
    void DoZoomScaled();
    void DoZoomWidth();
    void DoZoomMouse();
    void checkZoomItem(TZoomMode mode);
    void PopupMenuPopup();
    void PageSubMenuPopup();
    void showPdfPage(int page);

    void runJob(std::function<JobResult()> work, std::function<void(JobResult&)> apply, bool background = false);
    void setBusy(bool busy);

    std::unique_ptr<Private> d;
    QLabel* m_labelError = nullptr;
    PreviewImageView* m_imageView = nullptr;
    PdfPageView* m_pdfView = nullptr;
    TVectorView* m_vectorView = nullptr;
    TVectorView* m_cadView = nullptr;
    THtmlPreview* m_htmlView = nullptr;
    QProgressBar* m_progressBarLoad = nullptr;
    QNetworkAccessManager* m_network = nullptr;
    QMenu* m_popupMenu = nullptr;

    QString m_currFileName;
    TPreviewType m_currPreviewType = pvtUnknown;
    TDocType m_currDocType = dctUnknown;
    QString m_statusInfo;
    QString m_highlightText;
    TZoomMode m_zoomMode = zmAuto;
    int m_currPage = 1;
    int m_getPasswordCnt = 0;
    int m_updateCount = 0;
    bool m_isOnFormDBEdit = false;
};

}  // namespace zv
