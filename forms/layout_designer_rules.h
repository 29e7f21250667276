#pragma once

// The rules of the layout designer that need no window: the kinds of control it inserts, the
// zones by which a control is grabbed and what a drag in each zone does to its bounds, the grid
// step, the arrow keys, and the shapes of a line.
//
// Thread rule: none (plain functions and constant tables).

#include <optional>
#include <span>

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsLayDesInsertSelect, "Auswahl");
ZV_RESTEXT(rsLayDesInsertFreeLabel, "Freien Text hinzufügen");
ZV_RESTEXT(rsLayDesInsertFieldLabel, "Feldbeschriftung hinzufügen");
ZV_RESTEXT(rsLayDesInsertDBField, "Datenfeld hinzufügen");
ZV_RESTEXT(rsLayDesInsertLine, "Linie hinzufügen");
ZV_RESTEXT(rsLayDesInsertGroupBox, "Box hinzufügen");
ZV_RESTEXT(rsLayDesInsertImage, "Grafik hinzufügen");
ZV_RESTEXT(rsLayDesInsertBitBtn, "Mausschaltfläche hinzufügen");
ZV_RESTEXT(rsLayDesInsertGrid, "Datenbank-Tabelle hinzufügen");
ZV_RESTEXT(rsLayDesBoxCaption, "Überschrift");

// The width of the grab bands along a control's border.
inline constexpr int kDesignerBandWidth = 5;
// A drag leaves no control narrower or lower than this.
inline constexpr int kDesignerMinimumSize = 10;
// The grid step that a step of 0 stands for.
inline constexpr int kDesignerZeroStep = 4;

// What a new control of a kind starts with as its text.
enum class TDesignerInitialText {
    None,        // nothing
    TextWord,    // the resource text "Text"
    BoxCaption,  // "Überschrift"
    PictureFile  // the picture file the user chooses
};

// One button of the designer's insert tool bar: the kind of control it inserts.
struct TDesignerInsertKind {
    const char* buttonName;       // the button's component name
    const ResText* hint;
    int typeNo;                   // 0: back to selecting
    const char* className;        // the class named in the new layout line; empty for selecting
    TDesignerInitialText initialText;
    bool shown;                   // boxes and grids are never inserted from the designer
    const char* iconName;         // the icon theme's name of the button's image
};

// The insert kinds in the order of the tool bar.
std::span<const TDesignerInsertKind> DesignerInsertKinds();
// The kind of a type number; null for a number no button inserts.
const TDesignerInsertKind* DesignerInsertKindOf(int typeNo);

// The zone (0 to 8) of a point at `offset` from the top-left corner of a control of `size`:
// 1 to 8 for the corner squares and bands 5 pixels wide along the border, clockwise from the
// top-left square, 0 anywhere else. The zones are tested from 1 to 8 and a later one wins where
// they overlap, so a control 10 pixels wide or high or less has no zone 0.
int DesignerZoneAt(const QSize& size, const QPoint& offset);

// The cursor role of a zone, as Qt's cursor shape: the arrow for 0, the diagonal, vertical or
// horizontal size cursor along the zone's direction otherwise.
Qt::CursorShape DesignerZoneCursor(int zone);

// The bounds after a drag by `delta` from the grab in `zone`: the zone's edges follow the
// pointer from `oldBounds` (the bounds at the grab), everything else keeps `currentBounds`; an
// aligned control is not moved in zone 0. Then, with a step above 0, zone 0 cuts left and top,
// and zones 1 to 8 cut width and height, to a multiple of the step (truncated toward zero); a
// width or height of 10 or less becomes 10.
QRect DesignerDragBounds(int zone, const QRect& oldBounds, const QRect& currentBounds, const QPoint& delta, int step,
                         bool aligned);

// The position after an arrow key moved a control of `bounds` by one pixel inside a client area
// of `clientSize`: never left of or above 0, never beyond the right or bottom edge. The position
// unchanged at an edge; nothing for a key that is no arrow.
std::optional<QPoint> DesignerArrowMove(int key, const QRect& bounds, const QSize& clientSize);

// The entries of the grid-step list: "1", "4", "8", "10", "14", "20".
QStringList DesignerGridSteps();
// The grid step a text of the list stands for (0 stands for 4); nothing for a text that is no
// number.
std::optional<int> DesignerGridStep(const QString& text);

// The entries of the shape list of lines: frame, top, bottom, left and right line, in the order
// of their type numbers from 520.
QStringList DesignerLineShapes();

}  // namespace zv
