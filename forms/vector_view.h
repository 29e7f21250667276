#pragma once

// The view of a DXF drawing in the preview: the drawing on white (or the background given),
// fitted to the view by default (kept fitted when the view changes size), else shown one
// drawing unit to a pixel or at the view's width, from the drawing's top left; then the left
// button drags the drawing and the wheel scrolls it. With rectangle zoom a rectangle drawn with
// the left button shows that part; a double click shows the drawing as its zoom says again.
//
// Thread rule: main thread only.

#include <memory>

#include <QRect>
#include <QTransform>
#include <QWidget>

namespace zv {

struct TDxfDrawing;

class TVectorView : public QWidget {
    Q_OBJECT

public:
    enum class Zoom { Fit, Full, Width };

    explicit TVectorView(QWidget* parent = nullptr);

    void SetDrawing(std::shared_ptr<const TDxfDrawing> drawing);
    void Clear();
    const std::shared_ptr<const TDxfDrawing>& Drawing() const { return m_drawing; }
    // Shows the drawing as the zoom says, a rectangle zoom and any dragging undone.
    void FitToView();
    void SetZoom(Zoom zoom);
    Zoom CurrentZoom() const { return m_zoom; }
    void SetRectangleZoom(bool on);
    bool RectangleZoom() const { return m_rectangleZoom; }
    void SetBackground(const QColor& color);
    // The drawing's coordinates to the view's.
    QTransform ViewTransform() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    std::shared_ptr<const TDxfDrawing> m_drawing;
    QRectF m_shown;  // the part of the drawing shown by a rectangle zoom; null: none
    Zoom m_zoom = Zoom::Fit;
    QPointF m_offset;  // of the drawing dragged or scrolled, in pixels
    bool m_rectangleZoom = false;
    bool m_dragging = false;
    bool m_moving = false;
    QPoint m_dragFrom;
    QRect m_band;
};

}  // namespace zv
