#pragma once

// The drawing of the main grid's cells and row indicators that the window adds to the views:
// pick-list items with display properties (font styles, colours, an image before the text) and
// the pin of a record that the current search keeps in every result.
//
// Thread rule: main thread only.

#include <QColor>
#include <QPolygon>
#include <QRect>
#include <QString>

class QPainter;
class QPixmap;
class QStyleOptionViewItem;

namespace zv {

class TPickItemEx;

// The colour of the pin head's left half (red FF, green E4, blue E1).
inline constexpr QRgb kPinHeadLightColor = 0xFFFFE4E1;

// Applies the item's font styles to the cell (bold, italic and strike-out are added as set) and,
// when its font or back colour differs from the default, both colours. True when the item has an
// image (index 0 or more): the cell is then to be drawn with PaintPickItemCell.
bool ApplyPickItemFormat(const TPickItemEx& item, QStyleOptionViewItem& option);

// Draws a cell whose pick item has an image: the cell's full bounds filled in its back colour,
// the image in a square at the left edge (the bounds shrunk by 2 pixels at the left, top and
// bottom, as wide as high), and the text vertically centred from one cell-height right of the left
// edge, whatever the column's alignment.
void PaintPickItemCell(QPainter& painter, const QStyleOptionViewItem& option, const QString& text,
                       const QPixmap& image);

// The pin's outline inside the indicator's bounds (shrunk by 3 pixels on every side): a head from
// one third above the middle to one tenth below it and a needle down to one third below the
// middle.
QPolygon FixedRecordPinPolygon(const QRect& bounds);
// The head's right and left halves, filled dark and light.
QRect FixedRecordPinRightHalf(const QRect& bounds);
QRect FixedRecordPinLeftHalf(const QRect& bounds);

// Draws the indicator of a fixed record: the bounds filled in the background and framed in
// black, and the pin.
void PaintFixedRecordPin(QPainter& painter, const QRect& bounds, const QColor& background);

}  // namespace zv
