/*
 * Shows the pages of a PDF document as one scrollable column. relayout turns page sizes and zoom
 * into a scale, page tops and scroll ranges; scheduleRender has a worker fetch one missing visible
 * page at a time, and takeRendering stores the result for paintEvent, which draws only what is
 * stored. Whatever changes the layout or the scroll position must therefore end in scheduleRender.
 * Worker functions use captured copies and a shared document, not the view's members. Their
 * results can arrive late, so each is checked against m_generation, the find request or the
 * document before it is used.
 */
#include "forms/pdf_page_view.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QWheelEvent>

#include "foundation/res_text.h"
#include "foundation/ui_seams.h"
#include "foundation/worker_job.h"

namespace zv {

namespace {

ZV_RESTEXT(rsPdfFindPlaceholder, "Suchen");

constexpr int kMargin = 6;       // around the pages
constexpr int kGap = 8;          // between two pages
constexpr int kMinFactor = 10;
constexpr int kMaxFactor = 800;
constexpr int kFactorStep = 10;  // Ctrl with the wheel or + and -
constexpr int kKeptImages = 8;   // rendered pages kept besides the visible ones

const QColor kHighlightFill(200, 100, 100, 100);
const QColor kHighlightFrame(200, 100, 100, 255);
const QColor kFindMatchFill(0, 120, 215, 90);

// Width and height are maximised separately, so the result need not be the size of a real page:
// 600 x 800 and 800 x 600 give 800 x 800.
QSizeF largestPage(const QList<QSizeF>& sizes)
{
    QSizeF largest;
    for (const QSizeF& size : sizes)
        largest = largest.expandedTo(size);
    return largest;
}

}  // namespace

PdfPageView::PdfPageView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Mid);
    viewport()->setAutoFillBackground(true);
    // Without tracking, move events come only with a button held, and the pointing hand over a
    // link would not appear.
    viewport()->setMouseTracking(true);

    m_findPanel = new QFrame(this);
    m_findPanel->setFrameShape(QFrame::StyledPanel);
    m_findPanel->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(m_findPanel);
    layout->setContentsMargins(4, 2, 4, 2);
    m_findEdit = new QLineEdit(m_findPanel);
    m_findEdit->setPlaceholderText(LoadResString(rsPdfFindPlaceholder));
    m_findEdit->setClearButtonEnabled(true);
    layout->addWidget(m_findEdit);
    const auto addButton = [&](Qt::ArrowType arrow, QStyle::StandardPixmap icon) {
        auto* button = new QToolButton(m_findPanel);
        button->setAutoRaise(true);
        if (arrow != Qt::NoArrow)
            button->setArrowType(arrow);
        else
            button->setIcon(style()->standardIcon(icon));
        layout->addWidget(button);
        return button;
    };
    connect(addButton(Qt::UpArrow, {}), &QToolButton::clicked, this, [this] { FindText(m_findEdit->text(), true); });
    connect(addButton(Qt::DownArrow, {}), &QToolButton::clicked, this, [this] { FindText(m_findEdit->text(), false); });
    connect(addButton(Qt::NoArrow, QStyle::SP_TitleBarCloseButton), &QToolButton::clicked, this,
            &PdfPageView::CloseFindPanel);
    connect(m_findEdit, &QLineEdit::returnPressed, this, [this] {
        FindText(m_findEdit->text(), QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier));
    });
    connect(m_findEdit, &QLineEdit::textEdited, this, [this] {
        // The old match belongs to the old text. Without it the next search starts at the
        // document's start or end again.
        m_findMatch = {};
        viewport()->update();
    });
    m_findPanel->hide();
}

PdfPageView::~PdfPageView() = default;

// Gives the screen pixels per point. A fixed factor of 150 percent at 96 dpi is 1.5 * 96 / 72 =
// 2.0. The same formula serves when there is no page size or area to fit, which also keeps the
// divisions below from a zero page size.
double PdfPageView::ScaleFor(const ZoomInput& input, const QList<QSizeF>& pageSizes)
{
    const QSizeF largest = largestPage(pageSizes);
    if (input.zoom == Zoom::None || largest.isEmpty() || input.area.isEmpty())
        return input.factor / 100.0 * input.screenDpi / 72.0;
    const double width = input.area.width() - 2 * kMargin;
    const double height = input.area.height() - 2 * kMargin;
    double heights = 0.0;
    for (const QSizeF& size : pageSizes)
        heights += size.height();
    // Tells whether the column is too tall at a scale. Only the pages scale, the gaps do not:
    // three pages of 800 points at 0.5 need 1200 + 2 * 8 = 1216 pixels.
    const auto needsScrollBar = [&](double scale) {
        return heights * scale + kGap * (pageSizes.size() - 1) > height;
    };
    double scale = 0.0;
    // Fitted first as if there were no vertical scroll bar, then again with its width taken off if
    // the column needs one. An area 1000 wide with a page of 600 points gives 988 / 600 = 1.647,
    // and with a bar of 17 pixels 971 / 600 = 1.618.
    if (input.zoom == Zoom::PageWidth) {
        scale = width / largest.width();
        if (needsScrollBar(scale))
            scale = (width - input.scrollBarExtent) / largest.width();
    } else {
        // The tighter direction decides, so that the largest page fits whole; a scroll bar costs
        // width only.
        scale = std::min(width / largest.width(), height / largest.height());
        if (needsScrollBar(scale))
            scale = std::min((width - input.scrollBarExtent) / largest.width(), height / largest.height());
    }
    // The margins can exceed a tiny area: 10 pixels less 12 is -2. The scale has to stay positive.
    return std::max(scale, 0.01);
}

PdfPageView::ZoomInput PdfPageView::CurrentZoomInput() const
{
    ZoomInput input;
    input.zoom = m_zoom;
    input.factor = m_factor;
    // The area with the scroll bars included, not the viewport. Otherwise a bar that appears would
    // change the fitted scale, which could hide the bar again.
    input.area = contentsRect().size();
    input.scrollBarExtent = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    input.screenDpi = logicalDpiY();
    input.devicePixelRatio = devicePixelRatioF();
    return input;
}

void PdfPageView::SetContent(Content content)
{
    m_content = std::move(content);
    m_images.clear();
    m_staleImages.clear();
    m_links.clear();
    m_highlights.clear();
    m_findMatch = {};
    m_failedPages.clear();
    // Makes the result of a rendering still running for the old content worthless on arrival.
    ++m_generation;
    // Has to follow the clearing, because a new scale moves whatever is in m_images to the stale
    // images, where old pages would show under the new ones' numbers. It has to precede the test
    // below, which needs the new m_scale.
    relayout();
    // An image made in advance is taken only if it was made for exactly this scale; otherwise page
    // 0 is rendered like the others.
    if (!m_content.firstPage.isNull() && std::abs(m_content.firstPageScale - m_scale) < 1e-9)
        m_images.insert(0, m_content.firstPage);
    m_content.firstPage = QImage();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
    if (m_images.contains(0))
        emit PageShown(0);
    scheduleRender();
    if (!m_content.pageSizesExact)
        readPageSizes();
}

void PdfPageView::readPageSizes()
{
    // The worker's copy keeps the document alive if the content is replaced meanwhile; the pointer
    // then shows that the sizes came too late.
    std::shared_ptr<PdfDocument> document = m_content.document;
    RunOnWorker(
        this, [document] { return document->PageSizes(); },
        [this, document](const QList<QSizeF>& sizes) {
            if (document != m_content.document)
                return;
            m_content.pageSizesExact = true;
            // No sizes (the worker failed): the pages keep the first page's size.
            if (sizes.isEmpty() || sizes == m_content.pageSizes)
                return;
            m_content.pageSizes = sizes;
            // Exact sizes can change the largest page and with it a fitted scale, which relayout
            // treats like any other change of zoom.
            relayout();
            scheduleRender();
        });
}

void PdfPageView::Clear()
{
    SetContent({});
    CloseFindPanel();
}

int PdfPageView::ZoomFactor() const
{
    if (m_zoom == Zoom::None)
        return m_factor;
    // The reverse of the fixed factor in ScaleFor: a scale of 2.0 at 96 dpi is 150 percent. Zoom
    // steps thus start from what a fitted view shows.
    return int(std::lround(m_scale * 72.0 / logicalDpiY() * 100.0));
}

void PdfPageView::SetZoom(Zoom zoom)
{
    // Zoom::None takes up the last m_factor again.
    m_zoom = zoom;
    relayout();
    scheduleRender();
}

void PdfPageView::SetZoomFactor(int percent)
{
    m_factor = std::clamp(percent, kMinFactor, kMaxFactor);
    m_zoom = Zoom::None;
    relayout();
    scheduleRender();
}

void PdfPageView::relayout()
{
    const QList<QSizeF>& sizes = m_content.pageSizes;
    const double scale = ScaleFor(CurrentZoomInput(), sizes);
    // At a new scale the renderings no longer fit. They are kept as stale images, to be painted
    // stretched until new ones come; failed pages get another try, and the new generation discards
    // a rendering under way.
    if (std::abs(scale - m_scale) > 1e-9) {
        m_scale = scale;
        ++m_generation;
        m_failedPages.clear();
        for (auto it = m_images.cbegin(); it != m_images.cend(); ++it)
            m_staleImages.insert(it.key(), it.value());
        m_images.clear();
    }
    m_pageTops.clear();
    // Two pages of 800 and 600 points at scale 0.5 get the tops 6 and 6 + 400 + 8 = 414, and a
    // content height of 414 + 300 + 6 = 720.
    int y = kMargin;
    for (const QSizeF& size : sizes) {
        m_pageTops << y;
        y += int(std::lround(size.height() * m_scale)) + kGap;
    }
    const int contentHeight = sizes.isEmpty() ? 0 : y - kGap + kMargin;
    m_contentWidth = sizes.isEmpty() ? 0 : int(std::lround(largestPage(sizes).width() * m_scale)) + 2 * kMargin;
    const QSize area = viewport()->size();
    verticalScrollBar()->setPageStep(area.height());
    verticalScrollBar()->setSingleStep(40);
    horizontalScrollBar()->setPageStep(area.width());
    horizontalScrollBar()->setSingleStep(40);
    // A smaller range can move the scroll value, which calls scrollContentsBy and from there
    // scheduleRender. Scale and page tops must be complete by now.
    verticalScrollBar()->setRange(0, std::max(0, contentHeight - area.height()));
    horizontalScrollBar()->setRange(0, std::max(0, m_contentWidth - area.width()));
    placeFindPanel();
    viewport()->update();
}

QRect PdfPageView::PageRect(int page) const
{
    if (page < 0 || page >= m_pageTops.size())
        return {};
    const QSizeF size = m_content.pageSizes.at(page);
    const int width = int(std::lround(size.width() * m_scale));
    const int height = int(std::lround(size.height() * m_scale));
    // Each page is centred in the wider of viewport and content: 400 pixels wide in a viewport of
    // 1000, it starts at 300 before scrolling.
    const int areaWidth = std::max(viewport()->width(), m_contentWidth);
    const int x = (areaWidth - width) / 2 - horizontalScrollBar()->value();
    return QRect(x, m_pageTops.at(page) - verticalScrollBar()->value(), width, height);
}

QRectF PdfPageView::toViewport(const PdfPageRect& place) const
{
    const QRect page = PageRect(place.page);
    return QRectF(page.left() + place.rect.left() * m_scale, page.top() + place.rect.top() * m_scale,
                  place.rect.width() * m_scale, place.rect.height() * m_scale);
}

void PdfPageView::ScrollToPage(int page)
{
    // Other page numbers are ignored, among them the -1 of a link without a target page.
    if (page >= 0 && page < m_pageTops.size())
        verticalScrollBar()->setValue(m_pageTops.at(page) - kMargin);
}

QList<int> PdfPageView::visiblePages() const
{
    QList<int> pages;
    const QRect area = viewport()->rect();
    for (int i = 0; i < m_pageTops.size(); ++i) {
        const QRect page = PageRect(i);
        // The tops ascend, so no later page can be visible either.
        if (page.top() > area.bottom())
            break;
        if (page.intersects(area))
            pages << i;
    }
    return pages;
}

bool PdfPageView::IsPageShown(int page) const
{
    return m_images.contains(page);
}

void PdfPageView::scheduleRender()
{
    // One job at a time. Its completion calls this method again, which picks from the pages
    // visible by then, so pages scrolled past meanwhile are skipped.
    if (m_rendering || !m_content.document)
        return;
    const auto needsImage = [this](int p) { return !m_images.contains(p) && !m_failedPages.contains(p); };
    const QList<int> visible = visiblePages();
    // A page is also missing when just its links are unread. They are fractions of the page and
    // survive a change of zoom, so they are read once per content.
    const auto missing = std::find_if(visible.cbegin(), visible.cend(),
                                      [&](int p) { return needsImage(p) || !m_links.contains(p); });
    if (missing == visible.cend())
        return;
    const int page = *missing;
    const bool needImage = needsImage(page);
    const bool needLinks = !m_links.contains(page);
    const double dpi = RenderDpi(CurrentZoomInput(), m_scale);
    const double ratio = devicePixelRatioF();
    const quint64 generation = m_generation;
    std::shared_ptr<PdfDocument> document = m_content.document;
    m_rendering = true;
    // A failed worker gives an empty result: the page shows blank, without links.
    RunOnWorker(
        this,
        [document, page, dpi, ratio, needImage, needLinks] {
            RenderResult result;
            if (needImage) {
                result.image = document->RenderPage(page, dpi);
                // Lets the image paint at its layout size: at ratio 2, 1200 image pixels cover 600
                // of the view.
                result.image.setDevicePixelRatio(ratio);
            }
            if (needLinks)
                result.links = document->Links(page);
            return result;
        },
        [this, page, generation, needImage](const RenderResult& result) {
            // Reset for an outdated result too, or scheduleRender would return early from then on.
            m_rendering = false;
            if (generation == m_generation)
                takeRendering(page, needImage, result);
            scheduleRender();
        });
}

// Leaves a trace of every outcome, links (even an empty list) and either an image or a failed
// mark. Without it scheduleRender would ask for the same page endlessly.
void PdfPageView::takeRendering(int page, bool rendered, const RenderResult& result)
{
    if (!m_links.contains(page))
        m_links.insert(page, result.links);
    if (!rendered)
        return;
    if (result.image.isNull()) {
        // Shown blank from now on, not asked for again at this zoom.
        m_failedPages.insert(page);
        return;
    }
    m_images.insert(page, result.image);
    m_staleImages.remove(page);
    // Keeps the memory bounded: renderings far from the view go.
    if (m_images.size() > kKeptImages) {
        const QList<int> visible = visiblePages();
        // keys() is a copy, so removing while looping does no harm. After page 20 was rendered, an
        // invisible page 15 goes (distance 5) and 16 stays (distance 4).
        for (const int p : m_images.keys()) {
            if (!visible.contains(p) && std::abs(p - page) > kKeptImages / 2)
                m_images.remove(p);
        }
    }
    viewport()->update();
    emit PageShown(page);
}

void PdfPageView::SetHighlights(const QList<PdfPageRect>& highlights)
{
    m_highlights = highlights;
    viewport()->update();
}

void PdfPageView::SetHighlightsVisible(bool visible)
{
    m_highlightsVisible = visible;
    viewport()->update();
}

void PdfPageView::SetFindPanelDisplay(FindPanelDisplay display)
{
    m_findPanelDisplay = display;
    if (display == FindPanelDisplay::Never)
        CloseFindPanel();
}

void PdfPageView::ShowFindPanel()
{
    if (m_findPanelDisplay != FindPanelDisplay::Manual)
        return;
    placeFindPanel();
    m_findPanel->show();
    m_findPanel->raise();
    m_findEdit->setFocus();
    m_findEdit->selectAll();
}

void PdfPageView::CloseFindPanel()
{
    m_findPanel->hide();
    m_findEdit->clear();
    m_findMatch = {};
    // A search still running would otherwise mark its match after the panel has closed. The match
    // is reset above by hand because clear() does not emit textEdited.
    ++m_findRequest;
    viewport()->update();
}

bool PdfPageView::FindPanelVisible() const
{
    // Relative to this view, so an open panel counts even while the view itself is hidden.
    return m_findPanel->isVisibleTo(this);
}

void PdfPageView::placeFindPanel()
{
    const QSize hint = m_findPanel->sizeHint();
    // At least 260 wide, but not wider than the viewport, which wins when it is narrower.
    const int width = std::min(std::max(hint.width(), 260), viewport()->width());
    m_findPanel->setGeometry((viewport()->width() - width) / 2, 0, width, hint.height());
}

void PdfPageView::FindText(const QString& text, bool backwards)
{
    if (!m_content.document || text.isEmpty())
        return;
    // Only the latest search counts; results of earlier ones are dropped when they arrive.
    const quint64 request = ++m_findRequest;
    std::shared_ptr<PdfDocument> document = m_content.document;
    // Without a match so far its page is -1, and the search begins at the document's start, or at
    // its end when backwards.
    const PdfPageRect from = m_findMatch;
    // A failed worker finds nothing, which beeps.
    RunOnWorker(
        this, [document, text, from, backwards] { return document->FindNext(text, from, backwards); },
        [this, request, document](const PdfPageRect& found) {
            if (request != m_findRequest || document != m_content.document)
                return;
            if (found.page < 0) {
                Beep();
                return;
            }
            m_findMatch = found;
            const QRectF place = toViewport(found);
            // A match outside the viewport's height is brought to a third of it: scrolled to 1000,
            // with a match 1200 below the viewport's top and a height of 900, the new value is
            // 1000 + 1200 - 300 = 1900.
            if (place.top() < 0 || place.bottom() > viewport()->height())
                verticalScrollBar()->setValue(
                    verticalScrollBar()->value() + int(place.top()) - viewport()->height() / 3);
            viewport()->update();
        });
}

const PdfPageLink* PdfPageView::linkAt(const QPoint& at, int* page) const
{
    for (const int p : visiblePages()) {
        const QRect rect = PageRect(p);
        if (!rect.contains(at))
            continue;
        // Link areas are fractions of the page, so the point is converted: x 350 on a page that
        // starts at 200 and is 600 wide gives 0.25.
        const QPointF fraction(double(at.x() - rect.left()) / rect.width(), double(at.y() - rect.top()) / rect.height());
        const auto links = m_links.constFind(p);
        if (links == m_links.cend())
            return nullptr;
        for (const PdfPageLink& link : *links) {
            if (link.area.contains(fraction)) {
                *page = p;
                // Points into m_links and is valid only until those change.
                return &link;
            }
        }
        return nullptr;
    }
    return nullptr;
}

void PdfPageView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const int page : visiblePages()) {
        const QRect rect = PageRect(page);
        const auto image = m_images.constFind(page);
        if (image != m_images.cend()) {
            // Made for this scale, hence drawn unscaled; a stale image is stretched to the page's
            // rectangle instead.
            painter.drawImage(rect.topLeft(), *image);
            continue;
        }
        // The white page shows while a rendering is awaited, and stays for a page that failed.
        painter.fillRect(rect, Qt::white);
        const auto stale = m_staleImages.constFind(page);
        if (stale != m_staleImages.cend())
            painter.drawImage(rect, *stale);
    }
    if (m_highlightsVisible) {
        painter.setPen(kHighlightFrame);
        painter.setBrush(kHighlightFill);
        for (const PdfPageRect& highlight : m_highlights)
            painter.drawRect(toViewport(highlight));
    }
    if (m_findMatch.page >= 0)
        painter.fillRect(toViewport(m_findMatch), kFindMatchFill);
}

void PdfPageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
    scheduleRender();
}

void PdfPageView::scrollContentsBy(int, int)
{
    // Also reached when code moves a scroll bar, so pages that come into view are requested
    // however the view was scrolled.
    viewport()->update();
    scheduleRender();
}

void PdfPageView::wheelEvent(QWheelEvent* event)
{
    if (!event->modifiers().testFlag(Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    const int notches = event->angleDelta().y() / 120;
    if (notches != 0 && HasDocument()) {
        // Starts from the percentage shown and ends a fitted zoom: two notches up from a fitted 87
        // give a fixed 107.
        SetZoomFactor(ZoomFactor() + notches * kFactorStep);
        // Sent for the wheel and the keys only; SetZoomFactor itself does not report a change.
        emit UserZoomChanged();
    }
    event->accept();
}

void PdfPageView::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Find)) {
        ShowFindPanel();
        return;
    }
    // Escape is used up only while the panel is open; otherwise the base class gets it.
    if (event->key() == Qt::Key_Escape && FindPanelVisible()) {
        CloseFindPanel();
        return;
    }
    if (HasDocument() && (event->matches(QKeySequence::ZoomIn) || event->matches(QKeySequence::ZoomOut))) {
        SetZoomFactor(ZoomFactor() + (event->matches(QKeySequence::ZoomIn) ? kFactorStep : -kFactorStep));
        emit UserZoomChanged();
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void PdfPageView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    m_pressAt = event->position().toPoint();
    // Dragging reckons from this position, not from the last move, so that returning the pointer
    // to where it was pressed restores the view, even after reaching the end of a scroll range.
    m_scrollAtPress = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void PdfPageView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (m_pressed) {
        const QPoint moved = at - m_pressAt;
        // The content follows the pointer: pressed at x 300 with a scroll value of 500, a move to
        // 250 scrolls to 550.
        horizontalScrollBar()->setValue(m_scrollAtPress.x() - moved.x());
        verticalScrollBar()->setValue(m_scrollAtPress.y() - moved.y());
        viewport()->setCursor(Qt::ClosedHandCursor);
        return;
    }
    int page = -1;
    if (linkAt(at, &page))
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
}

void PdfPageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    viewport()->unsetCursor();
    const QPoint at = event->position().toPoint();
    // A longer way from press to release was a drag that scrolled and must not open a link
    // beneath.
    if ((at - m_pressAt).manhattanLength() >= QApplication::startDragDistance())
        return;
    int page = -1;
    const PdfPageLink* link = linkAt(at, &page);
    if (!link)
        return;
    // A link without an address leads to a page of this document.
    if (link->url.isEmpty()) {
        ScrollToPage(link->targetPage);
        return;
    }
    // Copied because a handler may set other content, which clears m_links and the link with it.
    const QString url = link->url;
    emit LinkClicked(url);
}

}  // namespace zv
