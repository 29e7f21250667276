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
    QVariantMap data = tabData(index).toMap();
    data.insert(QString::fromLatin1(kHighlighted), highlighted);
    setTabData(index, data);
    // A bold caption is wider.
    updateGeometry();
    update();
}

bool TGridTabBar::TabHighlighted(int index) const
{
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
    for (int i = 0; i < count(); ++i) {
        if (!isTabVisible(i))
            continue;
        QStyleOptionTab option;
        initStyleOption(&option, i);
        QFont drawn = font();
        QColor color = option.palette.color(foregroundRole());
        OnDrawTabEx(i, drawn, color);
        painter.drawControl(QStyle::CE_TabBarTabShape, option);
        option.palette.setColor(foregroundRole(), color);
        option.palette.setColor(QPalette::WindowText, color);
        option.palette.setColor(QPalette::ButtonText, color);
        painter.setFont(drawn);
        painter.drawControl(QStyle::CE_TabBarTabLabel, option);
    }
}

}  // namespace zv
