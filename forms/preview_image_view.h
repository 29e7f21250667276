#pragma once

// The preview's picture view: shows one image (a picture file, a rendered PDF page, a thumbnail
// or a file icon) centred, scaled with a smooth filter, and lets the user scroll it by dragging
// or zoom to a rectangle drawn with the mouse.

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>

class QRubberBand;

namespace zv {

class PreviewImageView : public QAbstractScrollArea {
    Q_OBJECT

public:
    // What a left drag does: scroll the image, or choose a rectangle to zoom to.
    enum class Interaction { Scroll, SelectZoom };

    explicit PreviewImageView(QWidget* parent = nullptr);
    ~PreviewImageView() override;

    void SetImage(const QImage& image);
    // Removes the image; the zoom settings stay.
    void Clear();
    const QImage& Image() const { return m_image; }

    // Auto-shrink: an image larger than the view is shown fitted into it.
    void SetAutoShrink(bool on);
    bool AutoShrink() const { return m_autoShrink; }
    // Auto-fit: the image is always fitted into the view, also enlarged.
    void SetAutoFit(bool on);
    bool AutoFit() const { return m_autoFit; }
    // The zoom in percent used while neither auto setting applies; 100 is the image's own size.
    void SetZoom(double percent);
    // The zoom the image is shown at now, in percent.
    double EffectiveZoom() const;
    // Sets the zoom so that the image's width fills the view (once: a later resize keeps it).
    void FitToWidth();
    void SetInteraction(Interaction interaction);
    Interaction CurrentInteraction() const { return m_interaction; }
    void ScrollToTop();
    // Whether the view needs a vertical scroll bar for the image as shown now.
    bool HasVerticalScrollBar() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    double fitZoom() const;
    QSize shownSize() const;
    // The image's top left corner in viewport coordinates.
    QPoint imageOrigin() const;
    void updateScrollBars();

    QImage m_image;
    bool m_autoShrink = true;
    bool m_autoFit = false;
    double m_zoom = 100.0;
    Interaction m_interaction = Interaction::Scroll;
    QPoint m_dragStart;
    QPoint m_scrollStart;
    bool m_dragging = false;
    QRubberBand* m_rubberBand = nullptr;
};

}  // namespace zv
