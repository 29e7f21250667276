#include "forms/preview_image_view.h"

#include <algorithm>
#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QScrollBar>

namespace zv {

PreviewImageView::PreviewImageView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAutoFillBackground(true);
}

PreviewImageView::~PreviewImageView() = default;

void PreviewImageView::SetImage(const QImage& image)
{
    m_image = image;
    updateScrollBars();
    viewport()->update();
}

void PreviewImageView::Clear()
{
    SetImage(QImage());
}

void PreviewImageView::SetAutoShrink(bool on)
{
    m_autoShrink = on;
    updateScrollBars();
    viewport()->update();
}

void PreviewImageView::SetAutoFit(bool on)
{
    m_autoFit = on;
    updateScrollBars();
    viewport()->update();
}

void PreviewImageView::SetZoom(double percent)
{
    m_zoom = std::max(1.0, percent);
    updateScrollBars();
    viewport()->update();
}

double PreviewImageView::fitZoom() const
{
    if (m_image.isNull())
        return 100.0;
    const QSize area = viewport()->size();
    return 100.0 * std::min(double(area.width()) / m_image.width(), double(area.height()) / m_image.height());
}

double PreviewImageView::EffectiveZoom() const
{
    if (m_image.isNull())
        return m_zoom;
    if (m_autoFit)
        return fitZoom();
    const QSize area = viewport()->size();
    if (m_autoShrink && (m_image.width() > area.width() || m_image.height() > area.height()))
        return fitZoom();
    return m_zoom;
}

void PreviewImageView::FitToWidth()
{
    if (m_image.isNull())
        return;
    const int width = viewport()->width() + (verticalScrollBar()->isVisible() ? verticalScrollBar()->width() : 0);
    double zoom = 100.0 * width / m_image.width();
    // A picture taller than the view gets a vertical scroll bar, which takes its width.
    if (m_image.height() * zoom / 100.0 > viewport()->height())
        zoom = 100.0 * (width - verticalScrollBar()->sizeHint().width()) / m_image.width();
    SetZoom(zoom);
}

void PreviewImageView::SetInteraction(Interaction interaction)
{
    m_interaction = interaction;
    if (interaction == Interaction::SelectZoom)
        viewport()->setCursor(Qt::CrossCursor);
    else
        viewport()->unsetCursor();
}

void PreviewImageView::ScrollToTop()
{
    verticalScrollBar()->setValue(0);
}

bool PreviewImageView::HasVerticalScrollBar() const
{
    return verticalScrollBar()->maximum() > 0;
}

QSize PreviewImageView::shownSize() const
{
    if (m_image.isNull())
        return {};
    const double zoom = EffectiveZoom() / 100.0;
    return QSize(std::max(1, int(std::lround(m_image.width() * zoom))),
                 std::max(1, int(std::lround(m_image.height() * zoom))));
}

QPoint PreviewImageView::imageOrigin() const
{
    const QSize shown = shownSize();
    const QSize area = viewport()->size();
    const int x = shown.width() < area.width() ? (area.width() - shown.width()) / 2 : -horizontalScrollBar()->value();
    const int y = shown.height() < area.height() ? (area.height() - shown.height()) / 2 : -verticalScrollBar()->value();
    return {x, y};
}

void PreviewImageView::updateScrollBars()
{
    const QSize shown = shownSize();
    const QSize area = viewport()->size();
    horizontalScrollBar()->setPageStep(area.width());
    verticalScrollBar()->setPageStep(area.height());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
    horizontalScrollBar()->setRange(0, std::max(0, shown.width() - area.width()));
    verticalScrollBar()->setRange(0, std::max(0, shown.height() - area.height()));
}

void PreviewImageView::paintEvent(QPaintEvent*)
{
    if (m_image.isNull())
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(imageOrigin(), shownSize()), m_image);
}

void PreviewImageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void PreviewImageView::scrollContentsBy(int, int)
{
    viewport()->update();
}

void PreviewImageView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_image.isNull()) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_dragStart = event->position().toPoint();
    m_scrollStart = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    if (m_interaction == Interaction::SelectZoom) {
        if (!m_rubberBand)
            m_rubberBand = new QRubberBand(QRubberBand::Rectangle, viewport());
        m_rubberBand->setGeometry(QRect(m_dragStart, QSize()));
        m_rubberBand->show();
    } else {
        viewport()->setCursor(Qt::ClosedHandCursor);
    }
}

void PreviewImageView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    const QPoint at = event->position().toPoint();
    if (m_interaction == Interaction::SelectZoom) {
        m_rubberBand->setGeometry(QRect(m_dragStart, at).normalized());
        return;
    }
    const QPoint moved = at - m_dragStart;
    horizontalScrollBar()->setValue(m_scrollStart.x() - moved.x());
    verticalScrollBar()->setValue(m_scrollStart.y() - moved.y());
}

void PreviewImageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    m_dragging = false;
    if (m_interaction == Interaction::Scroll) {
        viewport()->unsetCursor();
        return;
    }
    m_rubberBand->hide();
    const QRect chosen = QRect(m_dragStart, event->position().toPoint()).normalized();
    if (chosen.width() < 4 || chosen.height() < 4)
        return;
    // The chosen part of the image fills the view; its top left corner goes to the view's.
    const double zoom = EffectiveZoom() / 100.0;
    const QPointF imagePoint = QPointF(chosen.topLeft() - imageOrigin()) / zoom;
    const double factor = std::min(double(viewport()->width()) / chosen.width(),
                                   double(viewport()->height()) / chosen.height());
    SetZoom(EffectiveZoom() * factor);
    const double newZoom = EffectiveZoom() / 100.0;
    horizontalScrollBar()->setValue(int(imagePoint.x() * newZoom));
    verticalScrollBar()->setValue(int(imagePoint.y() * newZoom));
}

}  // namespace zv
