/*
 * Paints a DXF drawing through one transform that is computed afresh whenever it is needed, so a
 * resize needs no handling of its own. ViewTransform derives it from the zoom, the rectangle in
 * m_shown and the pixel offset in m_offset, and both painting and the rectangle zoom rely on it.
 * The mouse and wheel handlers only change that state and ask for a repaint. m_offset counts only
 * while m_shown is null and the zoom is not Fit, so dragging and scrolling are limited to that
 * case.
 */
#include "forms/vector_view.h"

#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "forms/dxf_drawing.h"

namespace zv {

namespace {

constexpr int kMargin = 4;
// Pixels the wheel scrolls per notch.
constexpr double kWheelStep = 40.0;
constexpr int kMaxDepth = 16;
// Shapes drawn through inserts in one paint at most (nested inserts multiply); the drawing's
// own shapes are always drawn.
constexpr qint64 kMaxInsertedShapes = 1'000'000;
// Texts smaller than this on the screen are left out.
constexpr double kMinTextPixels = 1.0;

// Lives for one paint, so the budget for inserted shapes starts full each time. Each shape sets
// the whole transform itself, hence no save and restore around nested blocks.
struct Painter {
    QPainter& painter;
    const TDxfDrawing& drawing;
    qint64 insertedLeft = kMaxInsertedShapes;

    void draw(const std::vector<TDxfShape>& shapes, const QTransform& at, QRgb blockColor, int depth)
    {
        QRgb current = 0;
        bool first = true;
        for (const TDxfShape& shape : shapes) {
            // Nested inserts count against the budget too; once it is used up, every block stops
            // at its first shape while depth 0 goes on.
            if (depth > 0 && --insertedLeft < 0)
                return;
            const QRgb color = shape.byBlock ? blockColor : shape.color;
            if (first || color != current) {
                // Width 0 makes the pen cosmetic: lines stay one pixel wide at any scale.
                painter.setPen(QPen(QColor::fromRgb(color), 0));
                current = color;
                first = false;
            }
            switch (shape.kind) {
            case TDxfShape::Kind::Polyline:
                painter.setTransform(at);
                if (shape.closed)
                    painter.drawPolygon(shape.points);
                else
                    painter.drawPolyline(shape.points);
                break;
            case TDxfShape::Kind::Ellipse: {
                QTransform t;
                t.translate(shape.center.x(), shape.center.y());
                t.rotate(shape.rotation);
                // The left factor applies first: the shape is turned and moved within the drawing,
                // then mapped to the view.
                painter.setTransform(t * at);
                const QRectF rect(-shape.rx, -shape.ry, 2 * shape.rx, 2 * shape.ry);
                if (shape.span >= 360.0)
                    painter.drawEllipse(rect);
                else
                    painter.drawArc(rect, int(shape.start * 16), int(shape.span * 16));
                break;
            }
            case TDxfShape::Kind::Text: {
                // The root of the determinant is the mean scale, also for mirrored or unevenly
                // scaled inserts. A height of 2.5 at scale 0.3 gives 0.75 pixels and is skipped.
                if (shape.rx * std::sqrt(std::abs(at.determinant())) < kMinTextPixels || shape.text.isEmpty())
                    break;
                QTransform t;
                t.translate(shape.center.x(), shape.center.y());
                t.rotate(shape.rotation);
                // Pixel sizes are whole numbers, so the font stays at 100 and the transform does
                // the sizing: a height of 2.5 scales by 0.025.
                t.scale(shape.rx / 100.0, shape.rx / 100.0);
                painter.setTransform(t * at);
                QFont font = painter.font();
                font.setPixelSize(100);
                painter.setFont(font);
                painter.drawText(QPointF(0, 0), shape.text);
                break;
            }
            case TDxfShape::Kind::Insert:
                if (shape.block >= 0 && depth < kMaxDepth)
                    draw(drawing.blocks[size_t(shape.block)].shapes, shape.place * at, color, depth + 1);
                // The nested call has left its own pen in the painter, so the next shape must set
                // its color again.
                first = true;
                break;
            }
        }
    }
};

}  // namespace

TVectorView::TVectorView(QWidget* parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    SetBackground(Qt::white);
}

void TVectorView::SetBackground(const QColor& color)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, color);
    setPalette(palette);
}

void TVectorView::SetZoom(Zoom zoom)
{
    m_zoom = zoom;
    FitToView();
}

void TVectorView::SetRectangleZoom(bool on)
{
    m_rectangleZoom = on;
    m_dragging = false;
    m_moving = false;
}

void TVectorView::SetDrawing(std::shared_ptr<const TDxfDrawing> drawing)
{
    m_drawing = std::move(drawing);
    FitToView();
}

void TVectorView::Clear()
{
    m_drawing.reset();
    m_shown = {};
    update();
}

void TVectorView::FitToView()
{
    m_shown = {};
    m_offset = {};
    update();
}

QTransform TVectorView::ViewTransform() const
{
    QTransform t;
    if (!m_drawing)
        return t;
    const QRectF area = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    if (m_shown.isNull() && m_zoom != Zoom::Fit) {
        const QRectF& bounds = m_drawing->bounds;
        const double scale = m_zoom == Zoom::Full || bounds.width() <= 0 ? 1.0 : area.width() / bounds.width();
        t.translate(area.left() + m_offset.x(), area.top() + m_offset.y());
        t.scale(scale, scale);
        t.translate(-bounds.left(), -bounds.top());
        return t;
    }
    QRectF shown = m_shown.isNull() ? m_drawing->bounds : m_shown;
    // A single point gets a 2 by 2 area, as neither side could give a scale. A flat line keeps its
    // size, and its missing side gets a huge scale that never wins the minimum.
    if (shown.width() <= 0 && shown.height() <= 0)
        shown.adjust(-1, -1, 1, 1);
    const double sx = shown.width() > 0 ? area.width() / shown.width() : 1e300;
    const double sy = shown.height() > 0 ? area.height() / shown.height() : 1e300;
    // An area of 400 by 100 pixels and a part of 100 by 50 units give 4 and 2, so 2 shows it
    // whole. The lower bound keeps the transform invertible in a tiny view.
    const double scale = std::max(1e-12, std::min(sx, sy));
    t.translate(area.center().x(), area.center().y());
    t.scale(scale, scale);
    t.translate(-shown.center().x(), -shown.center().y());
    return t;
}

void TVectorView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_drawing) {
        const QTransform at = ViewTransform();
        Painter{painter, *m_drawing}.draw(m_drawing->shapes, at, DxfIndexColor(7), 0);
        // The band is in view pixels, not drawing units.
        painter.resetTransform();
    }
    if (m_dragging && !m_band.isNull()) {
        painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(m_band.normalized());
    }
}

void TVectorView::mousePressEvent(QMouseEvent* event)
{
    if (m_drawing && event->button() == Qt::LeftButton) {
        m_dragFrom = event->position().toPoint();
        if (m_rectangleZoom) {
            m_dragging = true;
            m_band = {};
        } else {
            m_moving = m_zoom != Zoom::Fit && m_shown.isNull();
        }
    }
    QWidget::mousePressEvent(event);
}

void TVectorView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) {
        m_band = QRect(m_dragFrom, event->position().toPoint());
        update();
    } else if (m_moving) {
        const QPoint at = event->position().toPoint();
        m_offset += at - m_dragFrom;
        // Moving the start along adds each step once: from 10 to 15 to 18 adds 5, then 3.
        m_dragFrom = at;
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void TVectorView::wheelEvent(QWheelEvent* event)
{
    if (m_drawing && m_zoom != Zoom::Fit && m_shown.isNull()) {
        m_offset.ry() += event->angleDelta().y() / 120.0 * kWheelStep;
        update();
        event->accept();
        return;
    }
    QWidget::wheelEvent(event);
}

void TVectorView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_moving = false;
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        const QRect band = QRect(m_dragFrom, event->position().toPoint()).normalized();
        // A plain click or a tiny band leaves the view alone. The band is mapped with the
        // transform still on screen, so a zoom within a zoom works.
        if (band.width() > 2 && band.height() > 2)
            m_shown = ViewTransform().inverted().mapRect(QRectF(band));
        update();
    }
    QWidget::mouseReleaseEvent(event);
}

void TVectorView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_rectangleZoom)
        FitToView();
    // The base class hands a double click on to mousePressEvent, so a new drag can start from it,
    // after the reset above.
    QWidget::mouseDoubleClickEvent(event);
}

}  // namespace zv
