#include "mainwindow/grid/grid_cell_painter.h"

#include <QPainter>
#include <QPixmap>
#include <QStyleOptionViewItem>

#include "database/pick_item_ex.h"
#include "foundation/colour_text.h"

namespace zv {

namespace {

// The pin's frame: the bounds shrunk by 3 pixels, with its middle.
struct TPinFrame {
    int cx, cy, w, h;
};

TPinFrame pinFrame(const QRect& bounds)
{
    // The indicator's right and bottom edges are exclusive, as the rectangle's width counts.
    const int left = bounds.left() + 3;
    const int top = bounds.top() + 3;
    const int w = bounds.width() - 6;
    const int h = bounds.height() - 6;
    return {left + w / 2, top + h / 2, w, h};
}

// A rectangle from its corners, the right and bottom edge exclusive.
QRect fromCorners(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

}  // namespace

bool ApplyPickItemFormat(const TPickItemEx& item, QStyleOptionViewItem& option)
{
    if (item.Bold)
        option.font.setBold(true);
    if (item.Italic)
        option.font.setItalic(true);
    if (item.StrikeOut)
        option.font.setStrikeOut(true);
    if (item.FontColor != clWindowText || item.BackColor != clWindow) {
        const QColor font = ColorToQColor(item.FontColor, option.palette);
        const QColor back = ColorToQColor(item.BackColor, option.palette);
        for (const QPalette::ColorRole role : {QPalette::Text, QPalette::HighlightedText})
            option.palette.setColor(role, font);
        option.backgroundBrush = back;
    }
    return item.ImageIndex >= 0;
}

void PaintPickItemCell(QPainter& painter, const QStyleOptionViewItem& option, const QString& text,
                       const QPixmap& image)
{
    const QRect cell = option.rect;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    painter.fillRect(cell, option.backgroundBrush.style() != Qt::NoBrush
                               ? option.backgroundBrush
                               : option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
    const int side = cell.height() - 4;
    const QRect imageRect(cell.left() + 2, cell.top() + 2, side, side);
    if (!image.isNull())
        painter.drawPixmap(imageRect, image);
    painter.setFont(option.font);
    painter.setPen(option.palette.color(QPalette::Text));
    const QRect textRect(cell.left() + cell.height(), cell.top(), qMax(0, cell.width() - cell.height()),
                         cell.height());
    painter.drawText(textRect, int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine, text);
}

QPolygon FixedRecordPinPolygon(const QRect& bounds)
{
    const auto [cx, cy, w, h] = pinFrame(bounds);
    QPolygon pin;
    pin << QPoint(cx, cy + h / 3) << QPoint(cx, cy - h / 3) << QPoint(cx + w / 3, cy - h / 3)
        << QPoint(cx + w / 3, cy + h / 10) << QPoint(cx + w / 3 + 1, cy + h / 10)
        << QPoint(cx - w / 3 - 1, cy + h / 10) << QPoint(cx - w / 3, cy + h / 10)
        << QPoint(cx - w / 3, cy - h / 3) << QPoint(cx, cy - h / 3);
    return pin;
}

QRect FixedRecordPinRightHalf(const QRect& bounds)
{
    const auto [cx, cy, w, h] = pinFrame(bounds);
    return fromCorners(cx + 1, cy - h / 3 + 1, cx + w / 3, cy + h / 10);
}

QRect FixedRecordPinLeftHalf(const QRect& bounds)
{
    const auto [cx, cy, w, h] = pinFrame(bounds);
    return fromCorners(cx - w / 3 + 1, cy - h / 3 + 1, cx, cy + h / 10);
}

void PaintFixedRecordPin(QPainter& painter, const QRect& bounds, const QColor& background)
{
    painter.fillRect(bounds, background);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(bounds.adjusted(0, 0, -1, -1));
    painter.drawPolyline(FixedRecordPinPolygon(bounds));
    painter.fillRect(FixedRecordPinRightHalf(bounds), Qt::black);
    painter.fillRect(FixedRecordPinLeftHalf(bounds), QColor::fromRgb(kPinHeadLightColor));
}

}  // namespace zv
