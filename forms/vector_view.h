#pragma once

// The view of a DXF drawing in the preview: the drawing on white, fitted to the view (kept
// fitted when the view changes size). With rectangle zoom a rectangle drawn with the left
// button shows that part; a double click fits the whole drawing again.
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
    explicit TVectorView(QWidget* parent = nullptr);

    void SetDrawing(std::shared_ptr<const TDxfDrawing> drawing);
    void Clear();
    const std::shared_ptr<const TDxfDrawing>& Drawing() const { return m_drawing; }
    // Shows the whole drawing.
    void FitToView();
    void SetRectangleZoom(bool on) { m_rectangleZoom = on; }
    // The drawing's coordinates to the view's.
    QTransform ViewTransform() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    std::shared_ptr<const TDxfDrawing> m_drawing;
    QRectF m_shown;  // the part of the drawing shown; null: all of it
    bool m_rectangleZoom = false;
    bool m_dragging = false;
    QPoint m_dragFrom;
    QRect m_band;
};

}  // namespace zv
