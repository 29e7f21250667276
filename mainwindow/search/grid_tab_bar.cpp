/*
 * Draws a tab bar in which a handler picks the font and text colour of each tab. The highlight
 * mark is kept in the tab's data and is not read by the drawing code, so it shows only if the
 * handler asks for it. The handler runs both for measuring and for painting and must choose the
 * same font each time, or captions will not fit their tabs. Without a handler the base class
 * measures and paints alone.
 */
#include "mainwindow/search/grid_tab_bar.h"

#include <QStyleOptionTab>
#include <QStylePainter>

namespace zv {

namespace {

const char* const kHighlighted = "highlighted";

}  // namespace

TGridTabBar::TGridTabBar(QWidget* parent) : QTabBar(parent) {}

void TGridTabBar::SetTabHighlighted(int index, bool highlighted)
{
    if (index < 0 || index >= count() || TabHighlighted(index) == highlighted)
        return;
    // The mark is one entry of a map, so other entries stored in the same tab data survive.
    QVariantMap data = tabData(index).toMap();
    data.insert(QString::fromLatin1(kHighlighted), highlighted);
    setTabData(index, data);
    // A bold caption is wider.
    updateGeometry();
    update();
}

bool TGridTabBar::TabHighlighted(int index) const
{
    // An invalid index or a tab without data yields an invalid variant, which ends up as false.
    return tabData(index).toMap().value(QString::fromLatin1(kHighlighted)).toBool();
}

QSize TGridTabBar::tabSizeHint(int index) const
{
    QSize size = QTabBar::tabSizeHint(index);
    if (!OnDrawTabEx)
        return size;
    QFont drawn = font();
    QColor color;
    OnDrawTabEx(index, drawn, color);
    // The base size fits the bar's own font, so only the difference is added. A caption of 60
    // pixels that becomes 68 in bold widens the tab by 8; a narrower font does not shrink it.
    const int extra = QFontMetrics(drawn).horizontalAdvance(tabText(index)) -
                      QFontMetrics(font()).horizontalAdvance(tabText(index));
    if (extra > 0)
        size.rwidth() += extra;
    return size;
}

void TGridTabBar::paintEvent(QPaintEvent* event)
{
    if (!OnDrawTabEx) {
        QTabBar::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    const int current = currentIndex();
    if (drawBase())
        drawBaseLine(painter, current);
    // The current tab goes last, over the edges of its neighbours.
    for (int i = 0; i < count(); ++i)
        if (i != current)
            drawTab(painter, i);
    if (current >= 0)
        drawTab(painter, current);
}

void TGridTabBar::drawBaseLine(QStylePainter& painter, int current)
{
    // The base line is a strip as thick as the overlap, on the side facing the page. With tabs on
    // top, a height of 30 and an overlap of 2, it starts at 28 and is 2 high.
    QStyleOptionTabBarBase base;
    base.initFrom(this);
    base.shape = shape();
    base.documentMode = documentMode();
    QStyleOptionTab overlapOption;
    overlapOption.shape = shape();
    const int overlap = style()->pixelMetric(QStyle::PM_TabBarBaseOverlap, &overlapOption, this);
    if (parentWidget() && overlap > 0) {
        switch (shape()) {
        case RoundedNorth:
        case TriangularNorth: base.rect.setRect(0, height() - overlap, width(), overlap); break;
        case RoundedSouth:
        case TriangularSouth: base.rect.setRect(0, 0, width(), overlap); break;
        case RoundedEast:
        case TriangularEast: base.rect.setRect(0, 0, overlap, height()); break;
        case RoundedWest:
        case TriangularWest: base.rect.setRect(width() - overlap, 0, overlap, height()); break;
        }
    }
    for (int i = 0; i < count(); ++i)
        base.tabBarRect |= tabRect(i);
    // With no current tab this rectangle is null.
    base.selectedTabRect = tabRect(current);
    painter.drawPrimitive(QStyle::PE_FrameTabBarBase, base);
}

void TGridTabBar::drawTab(QStylePainter& painter, int index)
{
    if (!isTabVisible(index))
        return;
    QStyleOptionTab option;
    initStyleOption(&option, index);
    if (!(option.state & QStyle::State_Enabled))
        option.palette.setCurrentColorGroup(QPalette::Disabled);
    QFont drawn = font();
    QColor color = option.palette.color(foregroundRole());
    OnDrawTabEx(index, drawn, color);
    // The shape is drawn with the untouched palette; the handler's colour goes in only afterwards,
    // for the label. It is set in three roles because styles differ in which one they read for the
    // caption.
    painter.drawControl(QStyle::CE_TabBarTabShape, option);
    option.palette.setColor(foregroundRole(), color);
    option.palette.setColor(QPalette::WindowText, color);
    option.palette.setColor(QPalette::ButtonText, color);
    painter.setFont(drawn);
    painter.drawControl(QStyle::CE_TabBarTabLabel, option);
}

}  // namespace zv
