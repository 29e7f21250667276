#pragma once

// The preview's PDF viewer: the pages of a poppler document one below the other, zoomed to the
// page width, to whole pages or by a factor, with search highlights, a find panel and links.
// Pages are rendered on a worker, the visible ones first; a page not yet rendered at the
// current zoom is shown from an earlier rendering or blank.

#include <memory>

#include <QAbstractScrollArea>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QSet>
#include <QSizeF>

#include "forms/pdf_document.h"

class QLineEdit;
class QFrame;

namespace zv {

class PdfPageView : public QAbstractScrollArea {
    Q_OBJECT

public:
    enum class Zoom { None, PageWidth, WholePages };
    // Whether the find panel can be opened (Ctrl+F) or never shows.
    enum class FindPanelDisplay { Never, Manual };

    // What the pages' scale depends on besides their sizes; taken from a view on the main
    // thread, so that a worker can work out the scale a document will be shown at.
    struct ZoomInput {
        Zoom zoom = Zoom::PageWidth;
        int factor = 100;          // percent, for Zoom::None
        QSize area;                // the view's inside, scroll bars included
        int scrollBarExtent = 0;
        double screenDpi = 96.0;
        double devicePixelRatio = 1.0;
    };

    // A document ready to show: its page sizes (points) and, when made beforehand, its first
    // page rendered at `firstPageScale` pixels per point. Sizes that are not exact (every page
    // taken to be as large as the first, so that the first page shows without reading them
    // all) are read on a worker and the pages laid out again.
    struct Content {
        std::shared_ptr<PdfDocument> document;
        QList<QSizeF> pageSizes;
        bool pageSizesExact = true;
        QImage firstPage;
        double firstPageScale = 0.0;
    };

    explicit PdfPageView(QWidget* parent = nullptr);
    ~PdfPageView() override;

    // Pixels per point the pages get in a view described by `input`.
    static double ScaleFor(const ZoomInput& input, const QList<QSizeF>& pageSizes);
    // The resolution a page is rendered at for a scale.
    static double RenderDpi(const ZoomInput& input, double scale) { return scale * 72.0 * input.devicePixelRatio; }
    ZoomInput CurrentZoomInput() const;

    // Shows the document from the top of its first page; highlights and the find match go.
    void SetContent(Content content);
    // Shows nothing.
    void Clear();
    const std::shared_ptr<PdfDocument>& Document() const { return m_content.document; }
    bool HasDocument() const { return m_content.document != nullptr; }

    Zoom CurrentZoom() const { return m_zoom; }
    // The zoom factor in percent: the set one for Zoom::None, else the one the pages have now.
    int ZoomFactor() const;
    void SetZoom(Zoom zoom);
    // Zoom::None at the factor (percent, 10 to 800).
    void SetZoomFactor(int percent);
    // Pixels per point of the pages as laid out now.
    double Scale() const { return m_scale; }

    void SetHighlights(const QList<PdfPageRect>& highlights);
    const QList<PdfPageRect>& Highlights() const { return m_highlights; }
    void SetHighlightsVisible(bool visible);
    bool HighlightsVisible() const { return m_highlightsVisible; }

    void SetFindPanelDisplay(FindPanelDisplay display);
    FindPanelDisplay CurrentFindPanelDisplay() const { return m_findPanelDisplay; }
    // Opens the find panel when its display is manual.
    void ShowFindPanel();
    // Closes the find panel; its text and the found place are cleared.
    void CloseFindPanel();
    bool FindPanelVisible() const;
    // Searches the text (without regard to case) from the last place found on, round the end,
    // and scrolls the place found into view; a beep when the text does not occur.
    void FindText(const QString& text, bool backwards);
    const PdfPageRect& FindMatch() const { return m_findMatch; }

    // Whether the page is rendered at the current zoom.
    bool IsPageShown(int page) const;
    // Where the page lies in the viewport's coordinates.
    QRect PageRect(int page) const;
    // Scrolls so that the page's top is at the top of the view.
    void ScrollToPage(int page);

signals:
    // The user chose another zoom (Ctrl and the wheel, Ctrl and + or -).
    void UserZoomChanged();
    // The page was rendered at the current zoom and is shown.
    void PageShown(int page);
    // A link to an address was clicked.
    void LinkClicked(const QString& url);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // What a worker rendered of one page.
    struct RenderResult {
        QImage image;
        QList<PdfPageLink> links;
    };

    void relayout();
    void takeRendering(int page, bool rendered, const RenderResult& result);
    QList<int> visiblePages() const;
    void scheduleRender();
    void readPageSizes();
    const PdfPageLink* linkAt(const QPoint& at, int* page) const;
    QRectF toViewport(const PdfPageRect& place) const;
    void placeFindPanel();

    Content m_content;
    Zoom m_zoom = Zoom::PageWidth;
    int m_factor = 100;
    double m_scale = 1.0;
    QList<int> m_pageTops;
    int m_contentWidth = 0;
    // Pages rendered at m_scale, and the earlier renderings that stand in until then.
    QHash<int, QImage> m_images;
    QHash<int, QImage> m_staleImages;
    QHash<int, QList<PdfPageLink>> m_links;
    QSet<int> m_failedPages;
    quint64 m_generation = 0;
    bool m_rendering = false;
    quint64 m_findRequest = 0;

    QList<PdfPageRect> m_highlights;
    bool m_highlightsVisible = true;
    PdfPageRect m_findMatch;
    FindPanelDisplay m_findPanelDisplay = FindPanelDisplay::Never;
    QFrame* m_findPanel = nullptr;
    QLineEdit* m_findEdit = nullptr;

    QPoint m_pressAt;
    QPoint m_scrollAtPress;
    bool m_pressed = false;
};

}  // namespace zv
