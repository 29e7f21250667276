/*
 * Shows one file at a time in a widget that stacks several viewers: pictures and page images, PDF
 * pages, vector and CAD drawings, web pages, and a label for messages. DoPreview clears the last
 * preview, tries the cached picture, then checks that the file exists, settles the viewer and runs
 * it. Slow reading goes through runJob, whose worker fills a JobResult that an apply step then
 * shows. A running job number in the private data decides whether a result still counts: a new job
 * or a cleared preview makes older ones stale. The zoom mode outlives the single preview, while
 * page number and password count start afresh with a new file. previewFinished is emitted once no
 * foreground work is left, at once or after the worker.
 */
#include "forms/preview_frame.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include <QActionGroup>
#include <QBuffer>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProgressBar>
#include <QScopeGuard>
#include <QStyle>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "archive/archive_db.h"
#include "database/dmodul.h"
#include "database/module_hooks.h"
#include "forms/dxf_drawing.h"
#include "forms/file_thumbnails.h"
#include "forms/html_preview.h"
#include "forms/pdf_document.h"
#include "forms/pdf_page_view.h"
#include "forms/preview_cache.h"
#include "forms/preview_image_view.h"
#include "forms/qrp_page_hook.h"
#include "forms/vector_view.h"
#include "forms/ze_action.h"
#include "foundation/addresses.h"
#include "foundation/common_helpers.h"
#include "foundation/files/file_kinds.h"
#include "foundation/files/file_paths.h"
#include "foundation/files/text_encoding.h"
#include "foundation/platform/file_types.h"
#include "foundation/platform/shell_ops.h"
#include "foundation/res_text.h"
#include "foundation/settings/configuration.h"
#include "foundation/settings/program_folders.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/menu_layout.h"
#include "foundation/ui_seams.h"
#include "foundation/web_helpers.h"
#include "foundation/worker_job.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

ZV_RESTEXT(rsPrevNotFound, "nicht gefunden");
ZV_RESTEXT(rsPrevSymbol, "Symbol");
ZV_RESTEXT(rsPrevImageViewer, "Grafik-Viewer");
ZV_RESTEXT(rsPrevThumbnail, "Thumbnail");
ZV_RESTEXT(rsPrevThumbnailJti, " (JTI)");
ZV_RESTEXT(rsPrevThumbnailShell, " (Shell)");
ZV_RESTEXT(rsPrevQuickPdf, "QuickPDF...");
ZV_RESTEXT(rsPrevExpressPdf, "Express PDF-Viewer");
ZV_RESTEXT(rsPrevCached, "Gecachete Vorschau");
ZV_RESTEXT(rsPrevNoPreview, "Keine Vorschau");
ZV_RESTEXT(rsPrevOpenHint, "Öffnen");
ZV_RESTEXT(rsPrevHelpHint, "Hilfe");
ZV_RESTEXT(rsPrevPasswordProtected, "Passwortgeschützt");
ZV_RESTEXT(rsPrevPasswordPrompt, "Passwort für \"%s\":");
ZV_RESTEXT(rsPrevNotFoundFmt, "%s wurde nicht gefunden.");
ZV_RESTEXT(rsPrevAcrobatReader64, "Acrobat Reader 64 Bit");
ZV_RESTEXT(rsPrevOr, "oder");
ZV_RESTEXT(rsPrevNotPresent, "nicht vorhanden");
ZV_RESTEXT(rsPrevVectorViewer, "Vektor-Viewer");
ZV_RESTEXT(rsPrevCadViewer, "CAD-Viewer");
ZV_RESTEXT(rsPrevHtmlViewer, "HTML-Viewer");
ZV_RESTEXT(rsPrevOle, "OLE");
ZV_RESTEXT(rsPrevShellPreview, " (JFP)");
ZV_RESTEXT(rsPrevShellPreviewStatus, " (JFP %d)");

ZV_RESTEXT(rsPrevMenuProperties, "Eigenschaften...");
ZV_RESTEXT(rsPrevMenuPropertiesHint, "Eigenschaften-Dialog des OLE-Servers öffnen");
ZV_RESTEXT(rsPrevMenuStartServer, "Dokument bearbeiten");
ZV_RESTEXT(rsPrevMenuStartServerHint, "Startet den OLE-Server mit dem Dokument");
ZV_RESTEXT(rsPrevMenuIcon, "Als Symbol");
ZV_RESTEXT(rsPrevMenuIconHint, "Als Symbol (Icon) darstellen");
ZV_RESTEXT(rsPrevMenuPage, "Seite");
ZV_RESTEXT(rsPrevMenuFirst, "Erste");
ZV_RESTEXT(rsPrevMenuPrevious, "Vorherige");
ZV_RESTEXT(rsPrevMenuNext, "Nächste");
ZV_RESTEXT(rsPrevMenuLast, "Letzte");
// Filled anew whenever the page submenu opens, so a document of 12 pages reads "Letzte (12)".
ZV_RESTEXT(rsPrevMenuLastCount, "Letzte (%d)");
ZV_RESTEXT(rsPrevMenuZoomAuto, "Automatisch");
ZV_RESTEXT(rsPrevMenuZoomAutoHint, "Originalgröße oder auf Fenstergröße verkleinert");
ZV_RESTEXT(rsPrevMenuZoomFull, "Originalgröße");
ZV_RESTEXT(rsPrevMenuZoomFullHint, "Vorschau in Originalgröße (1:1) darstellen");
ZV_RESTEXT(rsPrevMenuZoomScaled, "Skaliert");
ZV_RESTEXT(rsPrevMenuZoomScaledHint, "Größe wird dem Fenster angepasst");
ZV_RESTEXT(rsPrevMenuZoomWidth, "Seitenbreite");
ZV_RESTEXT(rsPrevMenuZoomWidthHint, "Zoom auf volle Seitenbreite");
ZV_RESTEXT(rsPrevMenuZoomMouse, "Direktzoom");
ZV_RESTEXT(rsPrevMenuZoomMouseHint, "Ausschnitt mit der Maus wählen");
ZV_RESTEXT(rsPrevMenuHelp, "Hilfe");
ZV_RESTEXT(rsPrevMenuHelpHint, "Hilfe zum integrierten Viewer");

constexpr int kPreviewHelpContext = 13000;
// The script host's type code of a string result.
constexpr quint16 kScriptStringType = 256;
// A wide preview at most this high (the properties dialog's) shows pages and thumbnails at their
// width from the top.
constexpr int kLowPreviewHeight = 449;
// The size of a file's icon in the preview.
constexpr int kLargeIconSize = 32;
// The help topic of a CAD drawing that cannot be read.
constexpr int kCadErrorHelpContext = 1120;
// The progress bar of the CAD view shows only for a drawing read longer than this.
constexpr qint64 kProgressDelayMs = 700;
constexpr int kProgressBarHeight = 12;
// A web address's page: the transfer ends after this long without data, or when the page grows
// larger than the cap; only these content types are shown.
constexpr int kWebTransferTimeoutMs = 60000;
// 4 MiB, or 4,194,304 bytes. The limit is tested on the announced length, on the bytes as they
// arrive and once more at the end, because a server may announce no length.
constexpr qint64 kMaxWebPageBytes = 4 * 1024 * 1024;
const char* const kWebPageTypes[] = {"text/html", "application/xhtml+xml", "text/plain"};
// The files the web page view shows (a web address besides).
const QString kHtmlExtensions = QStringLiteral(".htm.html.mht.mhtml.txt.pdf.");
// The entries stand between dots so that a lookup with a dot added finds whole extensions: ".mht."
// is in the list, while ".mh." is not.
const QString kMhtExtensions = QStringLiteral(".mht.mhtml.");

// The menu items of the zoom commands, in the order of the menu.
struct ZoomItem {
    TZoomMode mode;
    const char* name;
    // Caption and hint are references, so the texts they are bound to must live as long as the
    // table does.
    const ResText& caption;
    const ResText& hint;
};
// The order matters beyond the menu's looks: createPopupMenu checks the first entry as the
// starting mode, and PopupMenuPopup shows or hides the last one by its index. Private::zoom holds
// the actions under the same indexes.
const ZoomItem kZoomItems[] = {
    {zmAuto, "MPopupZoomAuto", rsPrevMenuZoomAuto, rsPrevMenuZoomAutoHint},
    {zmFull, "MPopupZoomFull", rsPrevMenuZoomFull, rsPrevMenuZoomFullHint},
    {zmScaled, "MPopupZoomScaled", rsPrevMenuZoomScaled, rsPrevMenuZoomScaledHint},
    {zmWidth, "MPopupZoomWidth", rsPrevMenuZoomWidth, rsPrevMenuZoomWidthHint},
    {zmMouse, "MPopupZoomMouse", rsPrevMenuZoomMouse, rsPrevMenuZoomMouseHint},
};

const TConfiguration& config()
{
    return ConfigurationOrDefaults();
}

// The extension in lower case with its dot; empty without one.
QString extensionOf(const QString& fileName)
{
    // The suffix is what follows the last dot, so "Plan.tar.GZ" gives ".gz". Comparisons with
    // literals such as ".qrp" rely on both the lower case and the dot.
    const QString suffix = QFileInfo(fileName).suffix();
    return suffix.isEmpty() ? QString() : u'.' + suffix.toLower();
}

// The extension as the file name has it, with its dot.
QString ownExtensionOf(const QString& fileName)
{
    // Meant for messages, where the user should meet the spelling of his own file; comparisons use
    // extensionOf.
    const QString suffix = QFileInfo(fileName).suffix();
    return suffix.isEmpty() ? QString() : u'.' + suffix;
}

// The error of a drawing whose read ended without a message of its own.
QString readErrorOr(const QString& error, const QString& fileName)
{
    return error.isEmpty() ? SafeFormat(LoadResString(rsFileReadError), {fileName}) : error;
}

// The archive's current document, read from the run's archive; nothing while none is open.
TPreviewDocument archiveCurrentDocument()
{
    TDModul* module = DModul();
    // No module, no archive and an archive of another class all lead to the empty document, which
    // cacheAllowed takes as a reason to leave the cache alone.
    auto* archive = module ? dynamic_cast<TArchiveDB*>(module->DocArchive()) : nullptr;
    if (!archive)
        return {};
    try {
        return {archive->CurrDocGUID(), archive->CurrentDocFileName()};
    } catch (const EZeError&) {
        // An archive that throws here costs the preview its cache and nothing more.
        return {};
    }
}

}  // namespace

// What a worker hands back; each viewer reads the parts it asked for.
struct TFrameZePreview::JobResult {
    // Stays false until the work has succeeded, so an early return from a worker counts as a
    // failure. The apply step of loadPdfIntoViewer goes by load instead, because it must tell a
    // locked file from an unreadable one.
    bool ok = false;
    QImage image;
    std::shared_ptr<PdfDocument> pdf;
    PdfDocument::LoadResult load = PdfDocument::LoadResult::Failed;
    QList<QSizeF> pageSizes;
    double scale = 0.0;
    QList<PdfPageRect> matches;
    std::shared_ptr<TDxfDrawing> drawing;
    TMhtPage page;
    QString text;
    // Tells ShowHtml's apply step whether text is HTML source or plain text.
    bool html = false;
    QString error;
    bool emptyView = false;  // shown without a picture

    // A DXF drawing read on the worker, or the reader's error.
    static JobResult ReadDrawing(const QString& file, const TDxfReadControl& control)
    {
        JobResult result;
        try {
            result.drawing = ReadDxfDrawing(file, control);
            result.ok = true;
        } catch (const EZeError& error) {
            // Carried back as text, so that the apply step decides how to show it. An empty
            // message is replaced there by readErrorOr.
            result.error = error.message();
        }
        return result;
    }
};

// A drawing's read and the frame that follows it. The read posts its progress to the frame
// through the link while the frame is attached; the frame detaches it (and stops the read) when
// it moves on or goes, under the mutex, so that no post reaches a frame that is gone.
struct DrawingLoad {
    // Guards frame, which the reading thread tests before it posts. The cancel flag is atomic
    // instead, because the reader looks at it without taking the lock.
    std::mutex mutex;
    // Set by ShowCad alone. A read started by ShowVector reports no progress and leaves it null.
    QObject* frame = nullptr;
    std::atomic<bool> cancel{false};  // FCancelLoad

    void detach()
    {
        // The flag goes up before the lock is taken, so the read is told to stop without waiting
        // for a progress post that holds the mutex.
        cancel.store(true);
        const std::lock_guard lock(mutex);
        frame = nullptr;
    }
};

struct TFrameZePreview::Private {
    quint64 job = 0;   // the latest job; a finished job with another number is dropped
    // True while a foreground job or the fetch of a web page runs. As long as it is set,
    // finishPreview stays silent.
    bool busy = false;
    // What a click on the message label does: 0 means nothing, -1 asks for the PDF password, and
    // other values are help topics to open.
    int labelHelpContext = 0;
    // Set by a click on the password label. It turns ContainerPDFGetPassword from the event script
    // to a prompt, and it ends when a load succeeds or fails, when the prompt is left empty, or
    // with the next file.
    bool askUserForPassword = false;
    // The page renderer's document, loaded for the file of this preview; none after a failed
    // load and in an empty preview.
    std::shared_ptr<PdfDocument> pdfLibrary;
    CurrentDocumentSource currentDocument = archiveCurrentDocument;
    // The drawing being read; a new one for every drawing, the old one detached.
    std::shared_ptr<DrawingLoad> load = std::make_shared<DrawingLoad>();
    // Started by ShowCad and read by LoadProgress to hold the progress bar back during short
    // reads.
    QElapsedTimer loadStarted;
    // The web address's page being fetched.
    QPointer<QNetworkReply> webReply;

    // Stops the read of a drawing under way; the next read gets a new link.
    void stopDrawingLoad()
    {
        // The order matters: the flag must go up on the old link before it is replaced. A read
        // still under way holds that link through its control's shared pointer, so it can see the
        // flag after the frame has let go.
        load->detach();
        load = std::make_shared<DrawingLoad>();
    }

    // Stops the read of a drawing and the fetch of a page that are under way.
    void stopLoading()
    {
        // Callers raise the job number before they come here. Aborting a reply makes it emit
        // finished, and the handler in fetchWebPage must then find a newer number and return
        // without changing the preview.
        stopDrawingLoad();
        if (webReply)
            webReply->abort();
        webReply = nullptr;
    }

    QMenu* pageMenu = nullptr;
    QAction* pageFirst = nullptr;
    QAction* pagePrevious = nullptr;
    QAction* pageNext = nullptr;
    QAction* pageLast = nullptr;
    // Holds the action of kZoomItems[i] at index i; checkZoomItem and PopupMenuPopup depend on
    // that pairing.
    QAction* zoom[std::size(kZoomItems)] = {};

    // The previewed file is the current document's own, so its picture may go under the
    // document's GUID.
    bool cacheAllowed(const QString& fileName, TPreviewDocument& doc) const
    {
        if (config().PreviewCachePath.isEmpty() || fileName.isEmpty())
            return false;
        // doc is filled even when the answer turns out to be no, so callers must go by the return
        // value before they use its GUID.
        doc = currentDocument ? currentDocument() : TPreviewDocument{};
        return !doc.guid.isEmpty() && !doc.fileName.isEmpty() && SamePath(doc.fileName, fileName);
    }
};

TFrameZePreview::TFrameZePreview(QWidget* parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    // The viewers share one column with equal stretch while the label has none, so the viewer that
    // is shown fills the frame and hidden ones take no room.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_labelError = new QLabel(this);
    m_labelError->setObjectName(QStringLiteral("LabelError"));
    m_labelError->setWordWrap(true);
    // A label has no click signal of its own; eventFilter recognises the click and calls
    // LabelErrorClick.
    m_labelError->installEventFilter(this);
    m_labelError->hide();
    layout->addWidget(m_labelError, 0, Qt::AlignLeft | Qt::AlignTop);

    m_imageView = new PreviewImageView(this);
    m_imageView->setObjectName(QStringLiteral("ContainerImageEx"));
    m_imageView->installEventFilter(this);
    // The view and its viewport are both watched because eventFilter looks for key events at the
    // view itself and for wheel events at the viewport.
    m_imageView->viewport()->installEventFilter(this);
    m_imageView->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_imageView, 1);

    m_pdfView = new PdfPageView(this);
    m_pdfView->setObjectName(QStringLiteral("ContainerPDF"));
    connect(m_pdfView, &PdfPageView::LinkClicked, this, [](const QString& url) { ShellOpenFile(url, true); });
    connect(m_pdfView, &PdfPageView::UserZoomChanged, this, [this] { ContainerPDFZoomFactorChanged(); });
    layout->addWidget(m_pdfView, 1);

    createPopupMenu();
    connect(m_imageView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_popupMenu->popup(m_imageView->mapToGlobal(at)); });

    m_vectorView = new TVectorView(this);
    m_vectorView->setObjectName(QStringLiteral("ContainerVector"));
    m_vectorView->SetBackground(palette().color(QPalette::Window));
    m_vectorView->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_vectorView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { m_popupMenu->popup(m_vectorView->mapToGlobal(at)); });
    layout->addWidget(m_vectorView, 1);

    // Placed by FrameResize, over the CAD view.
    m_progressBarLoad = new QProgressBar(this);
    m_progressBarLoad->setObjectName(QStringLiteral("ProgressBarLoad"));
    m_progressBarLoad->setRange(0, 100);
    m_progressBarLoad->installEventFilter(this);
    m_progressBarLoad->hide();

    // The CAD view and the web page view are missing here: ensureCadView and ensureHtmlView create
    // them when a file first needs them, so other methods must expect null pointers.
    m_imageView->hide();
    m_pdfView->hide();
    m_vectorView->hide();
}

TFrameZePreview::~TFrameZePreview()
{
    // With the number raised first, the finished handler of a reply aborted by stopLoading returns
    // at once. Stopping also detaches the drawing link, so the reading thread posts no more
    // progress to this frame.
    ++d->job;
    d->stopLoading();
}

void TFrameZePreview::createPopupMenu()
{
    m_popupMenu = new QMenu(this);
    m_popupMenu->setObjectName(QStringLiteral("PopupMenu"));
    m_popupMenu->setToolTipsVisible(true);
    // hint may be null, as it is for the page items, and then no tooltip of the item's own is set.
    const auto addItem = [this](QMenu* menu, const char* name, const ResText& caption, const ResText* hint) {
        QAction* action = menu->addAction(LoadResString(caption));
        action->setObjectName(QLatin1String(name));
        if (hint)
            action->setToolTip(LoadResString(*hint));
        return action;
    };
    // The items of OLE objects never show: this system has no OLE view. They keep their places
    // for hosts that insert items by position.
    addItem(m_popupMenu, "MPopupProperties", rsPrevMenuProperties, &rsPrevMenuPropertiesHint)->setVisible(false);
    addItem(m_popupMenu, "MPopupSartServer", rsPrevMenuStartServer, &rsPrevMenuStartServerHint)->setVisible(false);
    QAction* asIcon = addItem(m_popupMenu, "MPopupIcon", rsPrevMenuIcon, &rsPrevMenuIconHint);
    asIcon->setCheckable(true);
    asIcon->setVisible(false);
    m_popupMenu->addSeparator();

    d->pageMenu = m_popupMenu->addMenu(LoadResString(rsPrevMenuPage));
    d->pageMenu->menuAction()->setObjectName(QStringLiteral("MPopupPageSub"));
    d->pageFirst = addItem(d->pageMenu, "MPopupPageFirst", rsPrevMenuFirst, nullptr);
    d->pagePrevious = addItem(d->pageMenu, "MPopupPagePrev", rsPrevMenuPrevious, nullptr);
    d->pageMenu->addSeparator();
    d->pageNext = addItem(d->pageMenu, "MPopupPageNext", rsPrevMenuNext, nullptr);
    d->pageLast = addItem(d->pageMenu, "MPopupPageLast", rsPrevMenuLast, nullptr);
    connect(d->pageFirst, &QAction::triggered, this, [this] { showPdfPage(1); });
    connect(d->pagePrevious, &QAction::triggered, this, [this] { showPdfPage(m_currPage - 1); });
    connect(d->pageNext, &QAction::triggered, this, [this] { showPdfPage(m_currPage + 1); });
    connect(d->pageLast, &QAction::triggered, this, [this] { showPdfPage(GetPdfPageCount()); });
    connect(d->pageMenu, &QMenu::aboutToShow, this, [this] { PageSubMenuPopup(); });

    auto* zoomGroup = new QActionGroup(this);
    zoomGroup->setExclusive(true);
    for (size_t i = 0; i < std::size(kZoomItems); ++i) {
        const ZoomItem& item = kZoomItems[i];
        QAction* action = addItem(m_popupMenu, item.name, item.caption, &item.hint);
        action->setCheckable(true);
        zoomGroup->addAction(action);
        d->zoom[i] = action;
        // triggered is emitted for the user's choice but not by setChecked. The DoZoom methods can
        // therefore check their item through checkZoomItem without being called again.
        connect(action, &QAction::triggered, this, [this, mode = item.mode] { SetZoomMode(mode); });
    }
    // Matches zmAuto, the mode that InitializeFrame sets.
    d->zoom[0]->setChecked(true);
    m_popupMenu->addSeparator();
    connect(addItem(m_popupMenu, "MPopupHelp", rsPrevMenuHelp, &rsPrevMenuHelpHint), &QAction::triggered, this, [] { ShowHelpContext(kPreviewHelpContext); });
    connect(m_popupMenu, &QMenu::aboutToShow, this, [this] { PopupMenuPopup(); });
}

// ---------------------------------------------------------------- set-up and the empty preview

void TFrameZePreview::InitializeFrame()
{
    // A BeginUpdate left open by an earlier use would make DoPreview return early, so the count
    // starts again from zero.
    m_updateCount = 0;
    m_labelError->hide();
    // A host that wants the treatment of low, wide previews has to set this after InitializeFrame,
    // which resets it.
    m_isOnFormDBEdit = false;
    SetZoomMode(zmAuto);
    ClearPreview();
}

void TFrameZePreview::FinalizeFrame()
{
    // Apply steps of jobs still running use m_cadView directly. The new number drops their results
    // before the view is deleted below.
    ++d->job;
    d->stopLoading();
    setBusy(false);
    d->pdfLibrary.reset();
    // With the pointer back at null, HideContainers skips the view and ensureCadView builds a new
    // one, so the frame can go on being used.
    delete m_cadView;
    m_cadView = nullptr;
}

void TFrameZePreview::BeginUpdate()
{
    // Calls may be nested, and the outermost one clears the view. Until the count is back at zero,
    // DoPreview for a file keeps the highlight text and does nothing else.
    if (++m_updateCount == 1)
        ClearPreview();
}

void TFrameZePreview::EndUpdate()
{
    // A surplus call stays at zero. Ending the update shows nothing by itself; the host calls
    // DoPreview again.
    m_updateCount = std::max(0, m_updateCount - 1);
}

void TFrameZePreview::HideContainers()
{
    // The views are emptied as well as hidden, so a view shown again for the next file does not
    // come up with the last one's content while the worker is still reading.
    m_imageView->hide();
    m_imageView->Clear();
    m_pdfView->hide();
    m_pdfView->Clear();
    m_vectorView->hide();
    m_vectorView->Clear();
    if (m_cadView) {
        m_cadView->hide();
        m_cadView->Clear();
    }
    if (m_htmlView) {
        m_htmlView->hide();
        m_htmlView->ClearPage();
    }
    m_progressBarLoad->hide();
}

void TFrameZePreview::ClearPreview(const QString& msg, int helpContext)
{
    // Work under way loses its claim here: the new number drops pending results, and the drawing
    // read and page fetch are told to stop. previewFinished is not emitted, so callers that end a
    // preview this way call finishPreview or run inside a job that does.
    ++d->job;
    d->stopLoading();
    setBusy(false);
    HideContainers();
    // GetPdfPageCount is 0 from here on, which blocks page turning until a page image has loaded a
    // document again.
    d->pdfLibrary.reset();
    d->labelHelpContext = helpContext;
    m_labelError->setText(msg);
    QFont font = m_labelError->font();
    font.setUnderline(helpContext != 0);
    m_labelError->setFont(font);
    if (helpContext == 0) {
        m_labelError->setToolTip({});
        m_labelError->unsetCursor();
        // An empty palette sets no colours of its own, so the blue of an earlier link text gives
        // way to the inherited colour.
        m_labelError->setPalette(QPalette());
    } else {
        m_labelError->setToolTip(LoadResString(helpContext == -1 ? rsPrevOpenHint : rsPrevHelpHint));
        m_labelError->setCursor(helpContext == -1 ? Qt::PointingHandCursor : Qt::WhatsThisCursor);
        QPalette palette = m_labelError->palette();
        palette.setColor(QPalette::WindowText, Qt::blue);
        m_labelError->setPalette(palette);
    }
    m_labelError->setVisible(!msg.isEmpty());
}

void TFrameZePreview::LabelErrorClick()
{
    const int helpContext = d->labelHelpContext;
    if (helpContext == 0)
        return;
    if (helpContext != -1) {
        ShowHelpContext(helpContext);
        return;
    }
    if (m_currPreviewType != pvtIntPDF)
        return;
    // The user is asked for the password this time (the script had its chance).
    ClearPreview();
    d->askUserForPassword = true;
    ShowPdfViewer();
    // Normally the load is running by now and its job reports the end. This call covers a file
    // that has gone since, for which ShowPdfViewer shows the icon and starts no job.
    finishPreview();
}

bool TFrameZePreview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_labelError && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        LabelErrorClick();
        return true;
    }
    if (watched == m_progressBarLoad && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        ProgressBarLoadMouseDown();
        return true;
    }
    // What follows turns pages, so for other preview types the event goes straight on.
    if (m_currPreviewType != pvtIntPDF)
        return QWidget::eventFilter(watched, event);
    if (watched == m_imageView && event->type() == QEvent::KeyRelease) {
        // The key is not swallowed: after the page turn the event still reaches the view.
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_PageUp)
            MovePdfPage(-1);
        else if (key == Qt::Key_PageDown)
            MovePdfPage(1);
    }
    // The wheel turns pages only while the page fits the view; otherwise it scrolls.
    if (watched == m_imageView->viewport() && event->type() == QEvent::Wheel && !m_imageView->HasVerticalScrollBar()) {
        // One wheel notch is 120 units. A notch upwards gives -1, the previous page, and two
        // notches down (-240) give +2. A finer step such as 30 divides to 0, for which MovePdfPage
        // returns false and the event goes on to the view.
        const int delta = -(static_cast<QWheelEvent*>(event)->angleDelta().y() / 120);
        // MovePdfPage also answers true on the first and last page, so the wheel is used up there
        // as well.
        if (MovePdfPage(delta))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- previewing a file

void TFrameZePreview::DoPreview(const QString& fileName, TPreviewType prevType, TDocType docType, bool allowPreview,
                                const QString& highlightText)
{
    // Kept even while updates are held back, which is why it stands before the check of the count.
    m_highlightText = highlightText;
    if (m_updateCount >= 1)
        return;
    ClearPreview();
    m_currPage = 1;
    m_currFileName = fileName;
    m_currPreviewType = prevType;
    m_currDocType = docType;
    m_getPasswordCnt = 0;
    d->askUserForPassword = false;
    // ShowCachedPreview answers true as soon as its job has started. If the cached picture then
    // proves unreadable, that job calls continuePreview itself, so the two paths do not both run
    // from here.
    if (!allowPreview)
        ClearPreview(LoadResString(rsActionLockedByAdmin), 0);
    else if (!ShowCachedPreview())
        continuePreview();
    // Reports at once when no worker was needed, for example for a locked action or a missing
    // file. Otherwise the job or the fetch reports when it is done.
    finishPreview();
}

void TFrameZePreview::DoPreview(TDataSet*, bool allowPreview, TZeMainDatasource)
{
    m_highlightText.clear();
    if (!allowPreview) {
        ClearPreview(LoadResString(rsActionLockedByAdmin), 0);
        finishPreview();
        return;
    }
    ClearPreview();
    m_currPage = 1;
    m_currFileName.clear();
    m_currPreviewType = pvtAuto;
    m_currDocType = dctUnknown;
    m_getPasswordCnt = 0;
    // With the file name emptied above, this takes the not-found branch and leaves an empty image
    // view.
    ShowFileIcon();
    finishPreview();
}

// The steps after the cache: the existence check, the choice of viewer and the viewer.
void TFrameZePreview::continuePreview()
{
    // Both conditions are needed: an address given under another document type is treated as a
    // file name and has to exist on disk.
    const bool webAddress = m_currDocType == dctUrl && IsWebUrl(m_currFileName);
    if (!QFileInfo::exists(m_currFileName) && !webAddress && !IsInternalDocumentMarker(m_currFileName)) {
        m_statusInfo = LoadResString(rsPrevNotFound);
        return;
    }
    // The resolved type replaces pvtAuto in the member itself, because eventFilter, MovePdfPage,
    // LabelErrorClick and the context menu go by it later.
    if (m_currPreviewType == pvtAuto)
        m_currPreviewType = GetPreviewTypeByExt(m_currFileName, m_currDocType);
    try {
        runViewer();
    } catch (const EZeError& error) {
        // Covers errors thrown while a viewer is being started; those from an apply step are
        // caught in runJob.
        m_statusInfo = error.message();
    }
}

void TFrameZePreview::runViewer()
{
    switch (m_currPreviewType) {
    case pvtUnknown:
    case pvtNone:
        ShowFileIcon();
        return;
    case pvtCOM:
        ShowOle();
        return;
    case pvtImage:
        // DXF files can arrive under the image type too, and the vector view draws them instead of
        // the picture reader.
        if (IsDxfFile(m_currFileName))
            ShowVector();
        else
            ShowImage();
        return;
    case pvtCAD:
        ShowCad();
        return;
    case pvtThumbnail:
        ShowThumbnail();
        return;
    case pvtHtml:
        ShowHtml();
        return;
    case pvtEMail:
        ShowTextOrMail();
        return;
    case pvtIntPDF:
        // The two ways differ in page turning. The page image way fills pdfLibrary, on which
        // MovePdfPage and the page submenu depend; the viewer shows the whole document and leaves
        // it empty.
        if (config().UseQuickPDF)
            ShowPdfPageImage(false);
        else
            ShowPdfViewer();
        return;
    case pvtAcroPDF:
        ShowAcrobatPdf();
        return;
    case pvtJFP:
        ShowShellFilePreview();
        return;
    case pvtAuto:
        return;
    }
}

void TFrameZePreview::finishPreview()
{
    if (!d->busy)
        emit previewFinished();
}

// ---------------------------------------------------------------- work on a worker

void TFrameZePreview::runJob(std::function<JobResult()> work, std::function<void(JobResult&)> apply, bool background)
{
    // Taking a new number makes any earlier job stale, and background jobs take one as well. A
    // finished job that is no longer the latest returns without touching the view or the busy
    // state.
    const quint64 job = ++d->job;
    if (!background)
        setBusy(true);
    // work runs on another thread and must not touch the frame. The callers therefore copy file
    // name, sizes and settings into the lambda's captures and leave the widgets to apply.
    RunOnWorker(this, std::move(work), [this, job, apply = std::move(apply), background](JobResult& result) {
        if (job != d->job)
            return;
        // Must come before apply, which may start a job of its own. When a cached picture is
        // unreadable, apply runs continuePreview, the next viewer sets busy again, and
        // finishPreview below stays silent until that viewer is done.
        if (!background)
            setBusy(false);
        try {
            apply(result);
        } catch (const EZeError& error) {
            m_statusInfo = error.message();
        } catch (const std::exception& error) {
            // No exception leaves the event loop's hands: the central error routine shows it.
            ShowErrorMessage(QString::fromUtf8(error.what()));
        }
        if (!background)
            finishPreview();
    });
}

void TFrameZePreview::setBusy(bool busy)
{
    if (busy == d->busy)
        return;
    d->busy = busy;
    if (busy)
        setCursor(Qt::BusyCursor);
    else
        unsetCursor();
}

bool TFrameZePreview::IsBusy() const
{
    return d->busy;
}

void TFrameZePreview::SetCurrentDocumentSource(CurrentDocumentSource source)
{
    // An empty source puts the archive's current document back as the default.
    d->currentDocument = source ? std::move(source) : CurrentDocumentSource(archiveCurrentDocument);
}

// ---------------------------------------------------------------- cache, icon, image, thumbnail

bool TFrameZePreview::ShowCachedPreview()
{
    TPreviewDocument doc;
    if (!d->cacheAllowed(m_currFileName, doc))
        return false;
    const QString cacheFile = UsableCachedPreview(config().PreviewCachePath, doc.guid, doc.fileName);
    if (cacheFile.isEmpty())
        return false;
    m_statusInfo = LoadResString(rsPrevCached);
    m_imageView->show();
    runJob(
        [cacheFile] {
            JobResult result;
            result.ok = LoadCachedPreview(cacheFile, result.image);
            return result;
        },
        [this](JobResult& result) {
            if (result.ok) {
                showInImageView(result.image);
                return;
            }
            // A cache file that cannot be read gives way to the file's own viewer.
            m_statusInfo = LoadResString(rsPrevNoPreview);
            // The image view was shown for the cached picture and has to go again, because the
            // viewer chosen next may be another one.
            HideContainers();
            continuePreview();
        });
    return true;
}

bool TFrameZePreview::ShowFileIcon()
{
    HideContainers();
    m_imageView->show();
    // The common fallback of the other viewers. False means that not even the file is there; the
    // image view then stays visible but empty.
    if (!QFileInfo::exists(m_currFileName)) {
        m_statusInfo = LoadResString(rsPrevNotFound);
        return false;
    }
    m_statusInfo = LoadResString(rsPrevSymbol);
    // A desktop whose icon theme has no icon for the file's type gets the generic file icon.
    QIcon icon;
    if (!GetShellFileIcon(m_currFileName, true, icon))
        icon = style()->standardIcon(QStyle::SP_FileIcon);
    m_imageView->SetImage(icon.pixmap(kLargeIconSize).toImage());
    return true;
}

bool TFrameZePreview::ShowImage()
{
    m_statusInfo = LoadResString(rsPrevImageViewer);
    m_imageView->show();
    if (!QFileInfo::exists(m_currFileName))
        return ShowFileIcon();
    TPreviewDocument doc;
    // The document is asked for here, before the worker starts; the job receives the answer and
    // the GUID as copies.
    const bool cache = d->cacheAllowed(m_currFileName, doc);
    const bool qrp = extensionOf(m_currFileName) == QLatin1String(".qrp");
    const QString tempDir = qrp ? GetProgramTempDir() : QString();
    runJob(
        [file = m_currFileName, cachePath = config().PreviewCachePath, guid = doc.guid, cache, qrp, tempDir] {
            JobResult result;
            if (qrp) {
                // A report's first page is a metafile; no reader draws one, so its load fails.
                try {
                    QBuffer page;
                    page.open(QIODevice::ReadWrite);
                    // A report without a first page is not an error: the image view stays empty
                    // and no icon takes its place.
                    if (ReadPreviewQrpPage(file, 1, &page) == 0 || page.size() == 0) {
                        result.ok = result.emptyView = true;
                        return result;
                    }
                    // ReadImageFile takes a file name, so the page has to go through a file. The
                    // name is made unique to keep previews that run at the same time apart.
                    QString temp = QDir(tempDir).filePath(QStringLiteral("preview.wmf"));
                    MakeFileNameUnique(temp);
                    // Removes the file on each way out, exceptions included. It is declared before
                    // the QFile, so the file object is destroyed and closed first when a write
                    // fails.
                    const auto removeTemp = qScopeGuard([&temp] { QFile::remove(temp); });
                    QFile out(temp);
                    if (out.open(QIODevice::WriteOnly) && out.write(page.data()) == page.size()) {
                        // Closing flushes the buffered bytes; without it the reader could open an
                        // incomplete file.
                        out.close();
                        result.ok = ReadImageFile(temp, result.image);
                    }
                } catch (const EZeError&) {
                    result.ok = false;
                }
            } else {
                result.ok = ReadImageFile(file, result.image);
            }
            // An empty report page has no picture to store, and a file that is not the current
            // document's own must not be filed under its GUID.
            if (result.ok && cache && !result.emptyView)
                StorePreviewInCache(result.image, cachePath, guid);
            return result;
        },
        [this](JobResult& result) {
            if (result.emptyView)
                return;
            if (!result.ok) {
                m_statusInfo = LoadResString(rsPrevNoPreview);
                m_imageView->Clear();
                ShowFileIcon();
                return;
            }
            showInImageView(result.image);
        });
    return true;
}

bool TFrameZePreview::ShowThumbnail()
{
    HideContainers();
    const bool shellWay = UsesImageExtraction(m_currFileName, config().PrevAltThumbnail);
    m_statusInfo = LoadResString(rsPrevThumbnail) + LoadResString(shellWay ? rsPrevThumbnailShell : rsPrevThumbnailJti);
    m_imageView->show();
    // Copied now because the worker must not ask a widget for its size.
    const QSize size = this->size();
    runJob(
        [file = m_currFileName, size, shellWay, landscape = m_isOnFormDBEdit] {
            JobResult result;
            result.ok = shellWay ? ExtractImageThumbnail(file, result.image, size.width(), size.height(), landscape)
                                 : ShellBrowserThumbnail(file, result.image, size.width(), size.height(), false);
            // A success reported with an empty picture counts as a failure and leads to the icon.
            result.ok = result.ok && result.image.width() > 0;
            return result;
        },
        [this](JobResult& result) {
            if (!result.ok) {
                ShowFileIcon();
                return;
            }
            showInImageView(result.image);
            // A fitted thumbnail would be tiny in a low, wide frame, so it is shown at 1:1 from
            // its top edge. The zoom comes after the picture is set, and the mode stays changed
            // for later previews.
            if (m_isOnFormDBEdit && wideAndLow()) {
                DoZoomFull();
                m_imageView->ScrollToTop();
            }
        });
    return true;
}

bool TFrameZePreview::wideAndLow() const
{
    // A frame of 600 by 449 qualifies; 600 by 450 is too high, and 400 by 400 is not wider than it
    // is high.
    return width() > height() && height() <= kLowPreviewHeight;
}

// ---------------------------------------------------------------- PDF

bool TFrameZePreview::hostIsFloating() const
{
    // A floating dock is a window of its own, so window() returns the dock. While docked, window()
    // returns the window around it and the cast gives null.
    const auto* dock = qobject_cast<const QDockWidget*>(window());
    return dock && dock->isFloating();
}

bool TFrameZePreview::ShowPdfViewer()
{
    HideContainers();
    m_pdfView->show();
    m_statusInfo = LoadResString(rsPrevExpressPdf);
    m_pdfView->SetFindPanelDisplay(hostIsFloating() ? PdfPageView::FindPanelDisplay::Manual
                                                    : PdfPageView::FindPanelDisplay::Never);
    if (!QFileInfo::exists(m_currFileName))
        return ShowFileIcon();
    // Has to come before the load, which takes the viewer's zoom along to the worker.
    if (m_isOnFormDBEdit && wideAndLow())
        DoZoomWidth();
    // The first attempt goes without a password; an encrypted file comes back as Locked.
    loadPdfIntoViewer({});
    return true;
}

void TFrameZePreview::loadPdfIntoViewer(const QByteArray& password)
{
    // The viewer may have been hidden until now: its size is the one it gets in the frame.
    layout()->activate();
    // The zoom and the view size travel to the worker, which works out the scale and draws the
    // first page there, so the viewer gets a finished picture along with the document.
    const PdfPageView::ZoomInput input = m_pdfView->CurrentZoomInput();
    runJob(
        [file = m_currFileName, password, input] {
            JobResult result;
            result.pdf = PdfDocument::Load(file, password, result.load);
            if (!result.pdf)
                return result;
            // The other pages' sizes are read once the first page shows.
            result.pageSizes = QList<QSizeF>(result.pdf->PageCount(), result.pdf->PageSize(0));
            // The scale rests on the first page's size repeated for the whole document: a file of
            // 12 pages starts with 12 equal entries.
            result.scale = PdfPageView::ScaleFor(input, result.pageSizes);
            result.image = result.pdf->RenderPage(0, PdfPageView::RenderDpi(input, result.scale));
            result.ok = true;
            return result;
        },
        [this](JobResult& result) {
            switch (result.load) {
            case PdfDocument::LoadResult::Loaded:
                d->askUserForPassword = false;
                m_pdfView->SetContent({result.pdf, result.pageSizes, false, result.image, result.scale});
                ContainerPDFDocumentLoaded();
                return;
            case PdfDocument::LoadResult::Locked: {
                QByteArray given;
                // A password that does not fit brings the next load back to this case. The
                // script's second round is refused by the counter and ends at the label, while a
                // user who is being asked gets the prompt again. False means the label is up or
                // another preview has taken over, so nothing is left to do.
                if (ContainerPDFGetPassword(given))
                    loadPdfIntoViewer(given);
                return;
            }
            case PdfDocument::LoadResult::Failed:
                d->askUserForPassword = false;
                ShowFileIcon();
                return;
            }
        });
}

// The viewer met an encrypted file: the event script may give the password once per preview;
// after the link was clicked the user is asked as long as he gives one.
bool TFrameZePreview::ContainerPDFGetPassword(QByteArray& password)
{
    // The prompt and the script may run an event loop of their own, in which the host can start
    // another preview: then the answer belongs to a file no longer shown and is not used.
    const quint64 job = d->job;
    const QString file = m_currFileName;
    const auto previewMovedOn = [&] { return d->job != job || m_currFileName != file; };
    if (d->askUserForPassword) {
        const QString given = InputPassword(LoadResString(rsPrevPasswordProtected),
                                            SafeFormat(LoadResString(rsPrevPasswordPrompt), {m_currFileName}));
        // Checked before the answer is looked at, because the ClearPreview below would otherwise
        // wipe the preview that has taken this one's place.
        if (previewMovedOn())
            return false;
        if (!given.isEmpty()) {
            password = given.toUtf8();
            return true;
        }
        // An empty entry ends the asking; the label then offers the link again.
        d->askUserForPassword = false;
        ClearPreview(LoadResString(rsPrevPasswordProtected), -1);
        return false;
    }
    // DoPreview resets the count. On the second locked load of the same preview the script is
    // passed over, which keeps a wrong password from being tried for ever.
    ++m_getPasswordCnt;
    if (config().AllowEventScripting && m_getPasswordCnt == 1) {
        const TEventScriptResult script =
            CallEventScript(QStringLiteral("DocumentGetPassword"), {QStringLiteral("Preview"), m_currFileName});
        if (previewMovedOn())
            return false;
        // The answer counts when the function exists and returned a string that is not empty;
        // otherwise the label is shown.
        if (script.FunctExists && script.ResultType == kScriptStringType && !script.FunctResult.toString().isEmpty()) {
            password = script.FunctResult.toString().toUtf8();
            return true;
        }
    }
    ClearPreview(LoadResString(rsPrevPasswordProtected), -1);
    return false;
}

void TFrameZePreview::ContainerPDFDocumentLoaded()
{
    HighlightText(m_highlightText);
}

// The viewer's zoom changed by the user's hand: the frame follows its mode. A factor of the
// user's own counts as the original size, and is kept.
void TFrameZePreview::ContainerPDFZoomFactorChanged()
{
    switch (m_pdfView->CurrentZoom()) {
    case PdfPageView::Zoom::PageWidth:
        // Goes through SetZoomMode so that the image and vector views take over the mode as well.
        SetZoomMode(zmWidth);
        return;
    case PdfPageView::Zoom::WholePages:
        SetZoomMode(zmScaled);
        return;
    case PdfPageView::Zoom::None:
        // Sets just the mode and the menu's check mark. DoZoomFull would put the viewer back to a
        // factor of 100 and lose the one the user chose.
        m_zoomMode = zmFull;
        checkZoomItem(zmFull);
        return;
    }
}

void TFrameZePreview::HighlightText(const QString& text)
{
    if (!config().PreviewSelFtiSearch || m_pdfView->isHidden() || !m_pdfView->HasDocument())
        return;
    if (text.isEmpty()) {
        m_pdfView->SetHighlightsVisible(false);
        return;
    }
    // The marks of the last text go before the search starts, so they are not taken for matches of
    // the new one.
    m_pdfView->SetHighlights({});
    // Runs as a background job: no busy cursor and no second previewFinished for the same file. It
    // still takes a job number, so the next preview drops its matches.
    runJob(
        [document = m_pdfView->Document(), text] {
            // Matches are marked on the first two pages only.
            JobResult result;
            for (int page = 0; page < std::min(2, document->PageCount()); ++page) {
                for (const QRectF& rect : document->Search(page, text))
                    result.matches.append({page, rect});
            }
            result.ok = true;
            return result;
        },
        [this](JobResult& result) {
            m_pdfView->SetHighlights(result.matches);
            m_pdfView->SetHighlightsVisible(true);
        },
        true);
}

bool TFrameZePreview::ShowPdfPageImage(bool keepZoom)
{
    HideContainers();
    m_imageView->show();
    m_statusInfo = LoadResString(rsPrevQuickPdf);
    if (!QFileInfo::exists(m_currFileName))
        return ShowFileIcon();
    // The document loaded for an earlier page is handed to the worker, so turning a page does not
    // open the file again. The resolution is read from the settings for each page.
    runJob(
        [file = m_currFileName, library = d->pdfLibrary, page = m_currPage, dpi = config().QuickPdfDpi] {
            JobResult result;
            result.pdf = library;
            if (!result.pdf) {
                // No password is asked for on this way: a locked file gives no document, and the
                // apply step shows the icon.
                result.pdf = PdfDocument::Load(file, {}, result.load);
                if (!result.pdf)
                    return result;
            }
            // The frame counts pages from 1 and the document from 0, so page 1 is rendered as
            // index 0.
            result.image = result.pdf->RenderPage(page - 1, dpi);
            result.ok = !result.image.isNull();
            return result;
        },
        [this, keepZoom](JobResult& result) {
            // Stored before the outcome is looked at: a document whose page failed to render is
            // kept for the next one, while a failed load leaves null and a page count of 0.
            d->pdfLibrary = result.pdf;
            try {
                // Caught a few lines below, so that a failed page and an error while showing it
                // both end with the icon.
                if (!result.ok)
                    throw EZeError(SafeFormat(LoadResString(rsFileReadError), {m_currFileName}));
                showPageImage(result.image, keepZoom);
            } catch (const EZeError&) {
                ShowFileIcon();
            }
        });
    return true;
}

void TFrameZePreview::showPageImage(const QImage& image, bool keepZoom)
{
    showInImageView(image);
    // keepZoom is true when the user turns pages, so the zoom he set stays. A page opened
    // otherwise is fitted to the width in the low properties preview.
    if (!keepZoom && m_isOnFormDBEdit && wideAndLow()) {
        DoZoomWidth();
        m_imageView->ScrollToTop();
    }
}

// A picture fitted to the width is fitted again: the zoom that fitted the last one does not
// fit a picture of another width.
void TFrameZePreview::showInImageView(const QImage& image)
{
    m_imageView->SetImage(image);
    if (m_zoomMode == zmWidth)
        m_imageView->FitToWidth();
}

int TFrameZePreview::GetPdfPageCount() const
{
    return d->pdfLibrary ? d->pdfLibrary->PageCount() : 0;
}

bool TFrameZePreview::MovePdfPage(int delta)
{
    // The page count must be at least 1 before the clamp, whose upper bound may not lie below its
    // lower one.
    if (delta == 0 || m_currPreviewType != pvtIntPDF || GetPdfPageCount() < 1)
        return false;
    // On page 3 of 5 a delta of 4 ends at page 5 and a delta of -7 at page 1.
    const int page = std::clamp(m_currPage + delta, 1, GetPdfPageCount());
    if (page == m_currPage)
        return true;
    // Changed before the picture has arrived, so a second turn during loading counts on from the
    // new page and its job replaces the first.
    m_currPage = page;
    ShowPdfPageImage(true);
    // Keeps the focus on the view whose key events eventFilter watches for page up and page down.
    m_imageView->setFocus();
    return true;
}

void TFrameZePreview::DoPageUp()
{
    if (m_currPage < 2)
        Beep();
    else
        MovePdfPage(-1);
}

void TFrameZePreview::DoPageDown()
{
    if (m_currPage < GetPdfPageCount())
        MovePdfPage(1);
    else
        Beep();
}

void TFrameZePreview::showPdfPage(int page)
{
    // The page must lie between 1 and GetPdfPageCount(), as nothing limits it here.
    // PageSubMenuPopup keeps to that by disabling the items that would step outside.
    m_currPage = page;
    ShowPdfPageImage(false);
}

bool TFrameZePreview::ShowAcrobatPdf()
{
    // There is no Acrobat control on this system: the preview says so, without the icon.
    m_statusInfo = SafeFormat(LoadResString(rsPrevNotFoundFmt), {LoadResString(rsPrevAcrobatReader64)});
    // ClearPreview leaves m_statusInfo alone, so the status set above stays next to the label.
    ClearPreview(QStringLiteral("Adobe Acrobat ") + LoadResString(rsPrevOr) + QStringLiteral(" Reader\n64 Bit ") +
                     LoadResString(rsPrevNotPresent),
                 0);
    return false;
}

// ---------------------------------------------------------------- vector and CAD drawings

bool TFrameZePreview::ShowVector()
{
    m_statusInfo = LoadResString(rsPrevVectorViewer);
    HideContainers();
    m_vectorView->show();
    if (!QFileInfo::exists(m_currFileName))
        return ShowFileIcon();
    if (!IsDxfFile(m_currFileName)) {
        vectorFailed(SafeFormat(LoadResString(rsFormatNotSupported), {ownExtensionOf(m_currFileName)}));
        return false;
    }
    // Gives the read a fresh link; a cancel flag raised on the old one would stop it at the start.
    d->stopDrawingLoad();
    TDxfReadControl control;
    // This shared pointer points at the flag but owns the whole DrawingLoad, so the flag stays
    // valid for as long as the reader holds it, even after the frame has moved on to another link.
    control.cancel = std::shared_ptr<std::atomic<bool>>(d->load, &d->load->cancel);
    runJob(
        [file = m_currFileName, control] { return JobResult::ReadDrawing(file, control); },
        [this](JobResult& result) {
            if (!result.ok) {
                vectorFailed(readErrorOr(result.error, m_currFileName));
                return;
            }
            m_vectorView->SetDrawing(result.drawing);
        });
    return true;
}

void TFrameZePreview::vectorFailed(const QString& message)
{
    m_statusInfo = LoadResString(rsPrevNoPreview) + u'\n' + message;
    m_vectorView->Clear();
    ShowFileIcon();
}

void TFrameZePreview::ensureCadView()
{
    if (m_cadView)
        return;
    m_cadView = new TVectorView(this);
    m_cadView->setObjectName(QStringLiteral("FContainerCAD"));
    // Fixed for this view: the frame's zoom modes act on m_vectorView and leave the CAD view
    // alone.
    m_cadView->SetRectangleZoom(true);
    m_cadView->setFocusPolicy(Qt::StrongFocus);
    // The cast relies on the constructor having installed a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->addWidget(m_cadView, 1);
    m_cadView->hide();
}

bool TFrameZePreview::ShowCad()
{
    m_statusInfo = LoadResString(rsPrevCadViewer);
    HideContainers();
    if (!QFileInfo::exists(m_currFileName))
        return false;
    if (!IsDxfFile(m_currFileName)) {
        cadFailed(SafeFormat(LoadResString(rsFormatNotSupported), {ownExtensionOf(m_currFileName)}));
        return false;
    }
    ensureCadView();
    m_progressBarLoad->setValue(0);
    // Started just before the read, since LoadProgress measures from here.
    d->loadStarted.start();
    d->stopDrawingLoad();
    const std::shared_ptr<DrawingLoad> load = d->load;
    // Set before the job starts, while no other thread knows the link yet, so no lock is needed.
    load->frame = this;
    TDxfReadControl control;
    control.cancel = std::shared_ptr<std::atomic<bool>>(load, &load->cancel);
    control.progress = [load](int percent) {
        // Held across the post as well as the check. detach waits for the same mutex, so the frame
        // cannot go between the two.
        const std::lock_guard lock(load->mutex);
        if (!load->frame)
            return;
        // Delivered on the main thread, and only while the frame still follows this read.
        QMetaObject::invokeMethod(
            load->frame,
            [load, percent] {
                // A post can still be waiting in the queue when the frame has moved on. It is
                // dropped if the link was detached or the frame already follows another one, so an
                // old drawing does not move the new one's bar.
                auto* frame = static_cast<TFrameZePreview*>(load->frame);
                if (frame && frame->d->load == load)
                    frame->LoadProgress(percent);
            },
            Qt::QueuedConnection);
    };
    runJob(
        [file = m_currFileName, control] { return JobResult::ReadDrawing(file, control); },
        [this](JobResult& result) {
            // Hidden here too, because a read that fails or is cancelled need not have reported
            // 100.
            m_progressBarLoad->hide();
            if (!result.ok) {
                cadFailed(readErrorOr(result.error, m_currFileName));
                return;
            }
            m_cadView->SetDrawing(result.drawing);
            m_cadView->show();
        });
    return true;
}

void TFrameZePreview::cadFailed(const QString& message)
{
    m_progressBarLoad->hide();
    QString cleaned = message;
    cleaned.remove(QStringLiteral(": \"bla bl\""));
    ClearPreview(cleaned, kCadErrorHelpContext);
}

void TFrameZePreview::LoadProgress(int percent)
{
    m_progressBarLoad->setValue(percent);
    // The bar appears with the first report after the delay, not by a timer. With reports of 20 at
    // 300 ms and 60 at 900 ms it comes up at 60.
    if (m_progressBarLoad->isHidden() && percent < 100 && d->loadStarted.isValid() &&
        d->loadStarted.elapsed() > kProgressDelayMs) {
        // The bar is outside the layout, so it is placed afresh and raised above the views before
        // the user can see it.
        FrameResize();
        m_progressBarLoad->show();
        m_progressBarLoad->raise();
    }
    if (percent >= 100)
        m_progressBarLoad->hide();
}

void TFrameZePreview::ProgressBarLoadMouseDown()
{
    // Raises the flag and leaves the link attached. The reader ends by itself, and its outcome
    // arrives through the usual apply step.
    d->load->cancel.store(true);
}

bool TFrameZePreview::CancelLoadRequested() const
{
    return d->load->cancel.load();
}

void TFrameZePreview::FrameResize()
{
    // A frame of 900 by 600 gets a bar 300 wide and 12 high at the point (300, 300).
    m_progressBarLoad->setGeometry(width() / 3, height() / 2, width() / 3, kProgressBarHeight);
}

void TFrameZePreview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FrameResize();
}

// ---------------------------------------------------------------- web pages

void TFrameZePreview::ensureHtmlView()
{
    if (m_htmlView)
        return;
    m_htmlView = new THtmlPreview(this);
    m_htmlView->setObjectName(QStringLiteral("ContainerHTML"));
    static_cast<QVBoxLayout*>(layout())->addWidget(m_htmlView, 1);
    m_htmlView->hide();
}

bool TFrameZePreview::ShowHtml()
{
    m_statusInfo = LoadResString(rsPrevHtmlViewer);
    HideContainers();
    const bool web = IsWebUrl(m_currFileName);
    const QString extension = extensionOf(m_currFileName);
    // A missing extension is tested by itself: with the dot added it would become ".", which the
    // list contains.
    if (!web && (extension.isEmpty() || !kHtmlExtensions.contains(extension + u'.'))) {
        // Shortened in the middle so that the beginning and the end of the path both stay readable
        // in the frame's width.
        const QFontMetrics metrics(m_labelError->font());
        ClearPreview(metrics.elidedText(QDir::toNativeSeparators(m_currFileName), Qt::ElideMiddle, width()), 0);
        return false;
    }
    // Goes to the page viewer whatever UseQuickPDF says; that setting counts for pvtIntPDF.
    if (!web && extension == QLatin1String(".pdf"))
        return ShowPdfViewer();
    ensureHtmlView();
    m_htmlView->show();
    // Decided before the existence check, which an address would fail.
    if (web) {
        fetchWebPage();
        return true;
    }
    if (!QFileInfo::exists(m_currFileName))
        return ShowFileIcon();
    runJob(
        [file = m_currFileName, mht = kMhtExtensions.contains(extension + u'.'),
         text = extension == QLatin1String(".txt")] {
            JobResult result;
            try {
                if (mht) {
                    result.page = ReadMhtPage(file);
                } else {
                    QFile in(file);
                    if (!in.open(QIODevice::ReadOnly))
                        return result;
                    const QByteArray bytes = in.readAll();
                    result.html = !text;
                    result.text = text ? DecodeTextFile(bytes) : DecodeHtml(bytes);
                }
                result.ok = true;
            } catch (const EZeError&) {
            }
            return result;
        },
        [this](JobResult& result) {
            if (!result.ok) {
                m_statusInfo = LoadResString(rsPrevNoPreview);
                ShowFileIcon();
                return;
            }
            // An MHT page without HTML falls through to the last branch and shows as empty text.
            if (!result.page.html.isEmpty())
                m_htmlView->ShowMhtPage(result.page);
            else if (result.html)
                m_htmlView->ShowLocalPage(result.text, m_currFileName);
            else
                m_htmlView->ShowPlainText(result.text);
        });
    return true;
}

// The address is fetched once; its page is shown as it came, loading nothing more. A page of
// another content type, a larger one or one that stops coming is not shown.
void TFrameZePreview::fetchWebPage()
{
    const QUrl address(m_currFileName);
    if (ClassifyAddress(m_currFileName) != TAddressKind::Web) {
        m_statusInfo = LoadResString(rsPrevNoPreview);
        ShowFileIcon();
        return;
    }
    // Created with the first address and kept for later ones; the frame owns it as its parent.
    if (!m_network) {
        m_network = new QNetworkAccessManager(this);
        UseSystemProxies(*m_network);
    }
    // The reply works through the event loop instead of a worker, so this repeats runJob's steps
    // by hand: take a number, set busy, compare the number at the end, then call finishPreview.
    const quint64 job = ++d->job;
    setBusy(true);
    QNetworkRequest request(address);
    // Under this policy a redirect waits until redirectAllowed is emitted, so each new target
    // passes IsAllowedRedirect before it is followed.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setTransferTimeout(kWebTransferTimeoutMs);
    QNetworkReply* reply = m_network->get(request);
    d->webReply = reply;
    connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl& to) {
        if (IsAllowedRedirect(reply->url(), to))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    // The media type without its parameters, in lower case; empty when the server names none.
    const auto mediaType = [reply] {
        // "Text/HTML; charset=utf-8" becomes "text/html", the form in which kWebPageTypes lists
        // its entries.
        return reply->header(QNetworkRequest::ContentTypeHeader).toString().section(u';', 0, 0).trimmed().toLower();
    };
    const auto shownType = [](const QString& type) {
        return type.isEmpty() || std::any_of(std::begin(kWebPageTypes), std::end(kWebPageTypes),
                                             [&type](const char* shown) { return type == QLatin1String(shown); });
    };
    // The headers arrive before the body, so an unwanted or oversized page can be stopped before
    // much of it is transferred.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, mediaType, shownType] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Limited to success answers, because redirects and error answers may carry other types;
        // they are judged by the redirect handler and by the reply's error. A missing length reads
        // as 0 and passes here.
        if (status >= 200 && status < 300 &&
            (!shownType(mediaType()) ||
             reply->header(QNetworkRequest::ContentLengthHeader).toLongLong() > kMaxWebPageBytes))
            reply->abort();
    });
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        // total is -1 while the length is unknown, so the received bytes are what ends an
        // unannounced long page.
        if (received > kMaxWebPageBytes || total > kMaxWebPageBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, job, mediaType, shownType] {
        // Stands before the number check so that replies which have become stale are released too.
        reply->deleteLater();
        if (job != d->job)
            return;
        d->webReply = nullptr;
        setBusy(false);
        const QString type = mediaType();
        // Aborted transfers arrive here with an error set, so refused redirects, wrong types,
        // oversized pages and timeouts all end with the icon.
        if (reply->error() != QNetworkReply::NoError || !shownType(type) || reply->bytesAvailable() > kMaxWebPageBytes) {
            m_statusInfo = LoadResString(rsPrevNoPreview);
            ShowFileIcon();
        } else {
            QByteArray charset;
            const QString header = reply->header(QNetworkRequest::ContentTypeHeader).toString();
            // From 'text/html; charset="UTF-8"' this leaves UTF-8: it skips the 8 characters of
            // "charset=", cuts at the next semicolon and drops the quotes. Without the parameter
            // charset stays empty.
            const qsizetype at = header.indexOf(QLatin1String("charset="), 0, Qt::CaseInsensitive);
            if (at >= 0)
                charset = header.mid(at + 8).section(u';', 0, 0).trimmed().remove(u'"').toLatin1();
            const QByteArray bytes = reply->read(kMaxWebPageBytes);
            // Plain text with a charset from the server is decoded by it; without one the local
            // rules for text files apply. Web pages are passed on with the reply's own address,
            // which after a redirect is the final one.
            if (type == QLatin1String("text/plain"))
                m_htmlView->ShowPlainText(charset.isEmpty() ? DecodeTextFile(bytes) : DecodeHtml(bytes, charset));
            else
                m_htmlView->ShowWebPage(DecodeHtml(bytes, charset), reply->url());
        }
        finishPreview();
    });
}

// ---------------------------------------------------------------- OLE, shell preview, texts

bool TFrameZePreview::ShowOle()
{
    m_statusInfo = LoadResString(rsPrevOle);
    HideContainers();
    m_statusInfo = LoadResString(rsPrevNoPreview);
    return ShowFileIcon();
}

bool TFrameZePreview::ShowTextOrMail()
{
    return ShowFileIcon();
}

// The file's picture at the view's size; the status ends in 0 when one is shown, 1 when not.
bool TFrameZePreview::ShowShellFilePreview()
{
    const QString base = LoadResString(rsPrevThumbnail);
    m_statusInfo = base + LoadResString(rsPrevShellPreview);
    HideContainers();
    m_imageView->show();
    // The view may have been hidden until now; the layout must give it its final size before the
    // viewport is measured for the thumbnail.
    layout()->activate();
    runJob(
        [file = m_currFileName, size = m_imageView->viewport()->size()] {
            JobResult result;
            result.ok = ShellBrowserThumbnail(file, result.image, size.width(), size.height(), false) &&
                        result.image.width() > 0;
            return result;
        },
        [this, base](JobResult& result) {
            // Without a picture the view stays empty; this way does not fall back to the icon.
            if (result.ok)
                showInImageView(result.image);
            m_statusInfo = base + SafeFormat(LoadResString(rsPrevShellPreviewStatus), {result.ok ? 0 : 1});
        });
    return true;
}

// ---------------------------------------------------------------- zoom and the context menu

void TFrameZePreview::SetZoomMode(TZoomMode mode)
{
    switch (mode) {
    case zmFull:
        DoZoomFull();
        return;
    case zmScaled:
        DoZoomScaled();
        return;
    case zmWidth:
        DoZoomWidth();
        return;
    case zmMouse:
        DoZoomMouse();
        return;
    case zmUnknown:
    case zmAuto:
        DoZoomAuto();
        return;
    }
}

void TFrameZePreview::checkZoomItem(TZoomMode mode)
{
    // A mode without an entry, such as zmUnknown, changes nothing. Checking one item clears the
    // others, because the group is exclusive.
    for (size_t i = 0; i < std::size(kZoomItems); ++i) {
        if (kZoomItems[i].mode == mode)
            d->zoom[i]->setChecked(true);
    }
}

void TFrameZePreview::DoZoomAuto()
{
    m_zoomMode = zmAuto;
    // For PDF pages the automatic mode means page width; pictures are shown at 100 and shrunk when
    // they are too large.
    m_pdfView->SetZoom(PdfPageView::Zoom::PageWidth);
    m_imageView->SetInteraction(PreviewImageView::Interaction::Scroll);
    m_imageView->SetAutoFit(false);
    m_imageView->SetAutoShrink(true);
    m_imageView->SetZoom(100);
    m_vectorView->SetRectangleZoom(false);
    m_vectorView->SetZoom(TVectorView::Zoom::Fit);
}

void TFrameZePreview::DoZoomFull()
{
    m_zoomMode = zmFull;
    m_pdfView->SetZoomFactor(100);
    m_imageView->SetInteraction(PreviewImageView::Interaction::Scroll);
    m_imageView->SetAutoFit(false);
    m_imageView->SetAutoShrink(false);
    m_imageView->SetZoom(100);
    m_vectorView->SetRectangleZoom(false);
    m_vectorView->SetZoom(TVectorView::Zoom::Full);
    checkZoomItem(zmFull);
}

void TFrameZePreview::DoZoomScaled()
{
    m_zoomMode = zmScaled;
    m_pdfView->SetZoom(PdfPageView::Zoom::WholePages);
    // Painting is held back while the two settings change, so no picture appears in the state
    // between them.
    m_imageView->setUpdatesEnabled(false);
    m_imageView->SetInteraction(PreviewImageView::Interaction::Scroll);
    m_imageView->SetAutoShrink(false);
    m_imageView->SetAutoFit(true);
    m_imageView->setUpdatesEnabled(true);
    m_vectorView->SetRectangleZoom(false);
    m_vectorView->SetZoom(TVectorView::Zoom::Fit);
    checkZoomItem(zmScaled);
}

void TFrameZePreview::DoZoomWidth()
{
    m_zoomMode = zmWidth;
    m_pdfView->SetZoom(PdfPageView::Zoom::PageWidth);
    m_imageView->SetInteraction(PreviewImageView::Interaction::Scroll);
    m_imageView->SetAutoFit(false);
    m_imageView->SetAutoShrink(false);
    m_imageView->FitToWidth();
    m_vectorView->SetRectangleZoom(false);
    m_vectorView->SetZoom(TVectorView::Zoom::Width);
    checkZoomItem(zmWidth);
}

void TFrameZePreview::DoZoomMouse()
{
    m_zoomMode = zmMouse;
    m_pdfView->SetZoom(PdfPageView::Zoom::PageWidth);
    // Here dragging selects a section; the other modes set the view back to scrolling. PDF pages
    // have no such selection and stay at page width.
    m_imageView->SetInteraction(PreviewImageView::Interaction::SelectZoom);
    m_imageView->SetAutoFit(false);
    m_imageView->SetAutoShrink(false);
    m_vectorView->SetZoom(TVectorView::Zoom::Fit);
    m_vectorView->SetRectangleZoom(true);
    checkZoomItem(zmMouse);
}

void TFrameZePreview::PopupMenuPopup()
{
    // The last entry is zmMouse. It is offered while the image or the vector view is shown, the
    // two views in which DoZoomMouse turns the selection on.
    d->zoom[std::size(kZoomItems) - 1]->setVisible(!m_imageView->isHidden() || !m_vectorView->isHidden());
    d->pageMenu->menuAction()->setVisible(m_currPreviewType == pvtIntPDF);
}

void TFrameZePreview::PageSubMenuPopup()
{
    // Without a loaded document the count is 0, which leaves next and last disabled; on page 1 the
    // two items leading back are disabled as well.
    const int count = GetPdfPageCount();
    d->pageNext->setEnabled(m_currPage < count);
    d->pageLast->setEnabled(m_currPage < count);
    d->pagePrevious->setEnabled(m_currPage > 1);
    d->pageFirst->setEnabled(m_currPage > 1);
    d->pageLast->setText(SafeFormat(LoadResString(rsPrevMenuLastCount), {count}));
}

QAction* TFrameZePreview::CreatePopupMenuItem(int position)
{
    auto* action = new QAction(m_popupMenu);
    const QList<QAction*> actions = m_popupMenu->actions();
    // Positions count hidden items and separators too. One outside the range, such as -1, gives a
    // null neighbour, for which insertAction appends at the end. The menu owns the new action, and
    // the caller fills in its text and handler.
    m_popupMenu->insertAction(position >= 0 && position < actions.size() ? actions.at(position) : nullptr, action);
    return action;
}

}  // namespace zv
