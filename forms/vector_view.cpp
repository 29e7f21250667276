#include "forms/vector_view.h"

#include <cmath>

#include <QMouseEvent>
#include <QPainter>

#include "forms/dxf_drawing.h"

namespace zv {

namespace {

constexpr int kMargin = 4;
constexpr int kMaxDepth = 16;
// Texts smaller than this on the screen are left out.
constexpr double kMinTextPixels = 1.0;

struct Painter {
    QPainter& painter;
    const TDxfDrawing& drawing;

    void draw(const std::vector<TDxfShape>& shapes, const QTransform& at, QRgb blockColor, int depth)
    {
        QRgb current = 0;
        bool first = true;
        for (const TDxfShape& shape : shapes) {
            const QRgb color = shape.byBlock ? blockColor : shape.color;
            if (first || color != current) {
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
                painter.setTransform(t * at);
                const QRectF rect(-shape.rx, -shape.ry, 2 * shape.rx, 2 * shape.ry);
                if (shape.span >= 360.0)
                    painter.drawEllipse(rect);
                else
                    painter.drawArc(rect, int(shape.start * 16), int(shape.span * 16));
                break;
            }
            case TDxfShape::Kind::Text: {
                if (shape.rx * std::sqrt(std::abs(at.determinant())) < kMinTextPixels || shape.text.isEmpty())
                    break;
                QTransform t;
                t.translate(shape.center.x(), shape.center.y());
                t.rotate(shape.rotation);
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
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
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
    update();
}

QTransform TVectorView::ViewTransform() const
{
    QTransform t;
    if (!m_drawing)
        return t;
    QRectF shown = m_shown.isNull() ? m_drawing->bounds : m_shown;
    if (shown.width() <= 0 && shown.height() <= 0)
        shown.adjust(-1, -1, 1, 1);
    const QRectF area = QRectF(rect()).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const double sx = shown.width() > 0 ? area.width() / shown.width() : 1e300;
    const double sy = shown.height() > 0 ? area.height() / shown.height() : 1e300;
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
    if (m_rectangleZoom && m_drawing && event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_dragFrom = event->position().toPoint();
        m_band = {};
    }
    QWidget::mousePressEvent(event);
}

void TVectorView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging) {
        m_band = QRect(m_dragFrom, event->position().toPoint());
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void TVectorView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        const QRect band = QRect(m_dragFrom, event->position().toPoint()).normalized();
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
    QWidget::mouseDoubleClickEvent(event);
}

}  // namespace zv
