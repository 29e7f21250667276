/*
 * Holds the tables and arithmetic behind the designer's mouse and keyboard editing, without
 * touching a widget or keeping state between calls. An offset inside a control becomes a zone
 * number from 0 to 8, and that number then selects both the mouse cursor and the edges a drag
 * changes. Arrow keys take a separate path that moves by single pixels and ignores the grid step.
 * The remaining functions supply the insert kinds, the grid steps and the line shape texts.
 */
#include "forms/layout_designer_rules.h"

#include <array>

#include "forms/layout_line.h"

namespace zv {

namespace {

ZV_RESTEXT(rsLayDesShapeFrame, "Rechteck");
ZV_RESTEXT(rsLayDesShapeTopLine, "Linie oben");
ZV_RESTEXT(rsLayDesShapeBottomLine, "Linie unten");
ZV_RESTEXT(rsLayDesShapeLeftLine, "Linie links");
ZV_RESTEXT(rsLayDesShapeRightLine, "Linie rechts");

// Lookup by type number returns the first matching row, so each number must stay unique here. Row
// 0 is the select mode and has no class name.
constexpr TDesignerInsertKind kInsertKinds[] = {
    {"BtnInsertSelect", &rsLayDesInsertSelect, 0, "", TDesignerInitialText::None, true, "edit-select"},
    {"BtnInsertFreeLabel", &rsLayDesInsertFreeLabel, kTagFreeText, "TLabel", TDesignerInitialText::TextWord, true,
     "insert-text"},
    {"BtnInsertFieldLabel", &rsLayDesInsertFieldLabel, kTagFieldLabel, "TLabel", TDesignerInitialText::None, true,
     "format-text-bold"},
    {"BtnInsertDBField", &rsLayDesInsertDBField, 10, "TEdit", TDesignerInitialText::None, true, "insert-object"},
    {"BtnInsertLine", &rsLayDesInsertLine, kTagFrame, "TBevel", TDesignerInitialText::None, true,
     "format-justify-fill"},
    {"BtnInsertGroupBox", &rsLayDesInsertGroupBox, kTagGroupBox, "TGroupBox", TDesignerInitialText::BoxCaption, false,
     "view-grid"},
    {"BtnInsertImage", &rsLayDesInsertImage, kTagPicture, "TImage", TDesignerInitialText::PictureFile, true,
     "insert-image"},
    {"BtnInsertBitBtn", &rsLayDesInsertBitBtn, kTagButton, "TcxButton", TDesignerInitialText::TextWord, true,
     "media-playback-start"},
    {"BtnInsertGrid", &rsLayDesInsertGrid, kTagGrid, "TDBGrid", TDesignerInitialText::None, false,
     "x-office-spreadsheet"},
};

// These are only the offered values; DesignerGridStep does not check against them, so a typed 7 is
// accepted too.
constexpr std::array<int, 6> kGridSteps = {1, 4, 8, 10, 14, 20};

// The cut to a multiple of the step; C++ division truncates toward zero.
int cutToStep(int value, int step)
{
    // With step 4, 10 becomes 8 and -3 becomes 0. A step of zero or less leaves the value uncut,
    // which also keeps the division from failing.
    return step > 0 ? value / step * step : value;
}

}  // namespace

std::span<const TDesignerInsertKind> DesignerInsertKinds()
{
    return kInsertKinds;
}

// The result points into the constant table, so it stays valid and must not be freed. An unknown
// number gives null.
const TDesignerInsertKind* DesignerInsertKindOf(int typeNo)
{
    for (const TDesignerInsertKind& kind : kInsertKinds)
        if (kind.typeNo == typeNo)
            return &kind;
    return nullptr;
}

// Zones run clockwise from the top left corner (1) to the left edge (8); 0 is the interior. The
// offset is relative to the control's top left corner.
int DesignerZoneAt(const QSize& size, const QPoint& offset)
{
    const int x = offset.x();
    const int y = offset.y();
    const bool left = x < kDesignerBandWidth;
    const bool right = x >= size.width() - kDesignerBandWidth;
    const bool top = y < kDesignerBandWidth;
    const bool bottom = y >= size.height() - kDesignerBandWidth;
    // On a control narrower than two bands a point can be both left and right, so several corner
    // tests hold at once. If all four sides match, 1, 3, 5 and 7 are true and 7 wins.
    const bool betweenColumns = !left && !right;
    const bool betweenRows = !top && !bottom;
    // Tested in the order of the zones: a later zone wins where they overlap.
    const bool tests[] = {
        left && top,              // 1
        betweenColumns && top,    // 2
        right && top,             // 3
        right && betweenRows,     // 4
        right && bottom,          // 5
        betweenColumns && bottom, // 6
        left && bottom,           // 7
        left && betweenRows,      // 8
    };
    int zone = 0;
    for (int i = 0; i < 8; ++i)
        if (tests[i])
            zone = i + 1;
    return zone;
}

Qt::CursorShape DesignerZoneCursor(int zone)
{
    switch (zone) {
    case 1:
    case 5:
        return Qt::SizeFDiagCursor;
    case 3:
    case 7:
        return Qt::SizeBDiagCursor;
    case 2:
    case 6:
        return Qt::SizeVerCursor;
    case 4:
    case 8:
        return Qt::SizeHorCursor;
    default:
        return Qt::ArrowCursor;
    }
}

// Position and size are worked out from the bounds at the start of the drag plus the whole delta,
// so rounding does not add up over repeated mouse moves. Values the zone does not drag come from
// the current bounds.
QRect DesignerDragBounds(int zone, const QRect& oldBounds, const QRect& currentBounds, const QPoint& delta, int step,
                         bool aligned)
{
    const int dx = delta.x();
    const int dy = delta.y();
    int left = currentBounds.x();
    int top = currentBounds.y();
    int width = currentBounds.width();
    int height = currentBounds.height();
    const bool movesLeft = zone == 1 || zone == 7 || zone == 8;
    const bool movesTop = zone == 1 || zone == 2 || zone == 3;
    const bool movesRight = zone == 3 || zone == 4 || zone == 5;
    const bool movesBottom = zone == 5 || zone == 6 || zone == 7;
    if (zone == 0) {
        // An aligned control keeps its current position, so dragging its interior changes nothing.
        if (!aligned) {
            left = oldBounds.x() + dx;
            top = oldBounds.y() + dy;
            // The resulting position is cut, not the delta: from x = 10, a dx of 7 at step 4 gives
            // 17, then 16.
            left = cutToStep(left, step);
            top = cutToStep(top, step);
        }
    } else {
        if (movesLeft) {
            left = oldBounds.x() + dx;
            width = oldBounds.width() - dx;
        }
        if (movesRight)
            width = oldBounds.width() + dx;
        if (movesTop) {
            top = oldBounds.y() + dy;
            height = oldBounds.height() - dy;
        }
        if (movesBottom)
            height = oldBounds.height() + dy;
        // Both sizes are cut, including the one this zone does not drag: at step 4 a height of 21
        // becomes 20 even when only the right edge moves.
        width = cutToStep(width, step);
        height = cutToStep(height, step);
    }
    // The minimum is applied after the cut, since cutting a small size can yield 0.
    width = qMax(width, kDesignerMinimumSize);
    height = qMax(height, kDesignerMinimumSize);
    return {left, top, width, height};
}

// At the border the unchanged position is returned, while nullopt means the key is no arrow key,
// so a caller can tell the two apart.
std::optional<QPoint> DesignerArrowMove(int key, const QRect& bounds, const QSize& clientSize)
{
    QPoint position = bounds.topLeft();
    switch (key) {
    case Qt::Key_Left:
        if (position.x() > 0)
            position.rx() -= 1;
        return position;
    case Qt::Key_Up:
        if (position.y() > 0)
            position.ry() -= 1;
        return position;
    case Qt::Key_Right:
        // A control 50 wide in a client area of 200 stops at x = 150; one already beyond that
        // stays where it is.
        if (position.x() < clientSize.width() - bounds.width())
            position.rx() += 1;
        return position;
    case Qt::Key_Down:
        if (position.y() < clientSize.height() - bounds.height())
            position.ry() += 1;
        return position;
    default:
        return std::nullopt;
    }
}

QStringList DesignerGridSteps()
{
    QStringList steps;
    for (const int step : kGridSteps)
        steps << QString::number(step);
    return steps;
}

std::optional<int> DesignerGridStep(const QString& text)
{
    bool ok = false;
    const int step = text.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    // Zero is replaced before it can become a step. Negative numbers pass through, and cutToStep
    // then does no cutting.
    return step == 0 ? kDesignerZeroStep : step;
}

// The list carries texts only, so the order is what ties an entry to its shape; keep it when
// adding one.
QStringList DesignerLineShapes()
{
    return {LoadResString(rsLayDesShapeFrame), LoadResString(rsLayDesShapeTopLine),
            LoadResString(rsLayDesShapeBottomLine), LoadResString(rsLayDesShapeLeftLine),
            LoadResString(rsLayDesShapeRightLine)};
}

}  // namespace zv
