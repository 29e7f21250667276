/*
 * Tests the designer's geometry rules as plain functions on points and rectangles, without a
 * window. A pointer offset gives a zone, the zone gives a cursor, and the zone with a drag
 * distance gives new bounds after grid and minimum size. Arrow keys and the list of grid steps
 * have rules of their own.
 */
#include <gtest/gtest.h>

#include "forms/layout_designer_rules.h"

namespace zv {
namespace {

TEST(LayoutDesignerRulesTest, ZonesAndTheirCursors)
{
    struct Case {
        QSize size;
        QPoint offset;
        int zone;
        Qt::CursorShape cursor;
    };
    // Zones run clockwise from 1 at the top left to 8 at the left, with 0 for the inside. The
    // bands are 5 pixels deep: at 100 by 21 the right one starts at x = 95 and the bottom one at y
    // = 16, so (94, 15) is still inside. At width 10 the right band starts at 5, where the left
    // one ends; at width 11 column 5 stays free.
    const Case cases[] = {
        {{100, 21}, {0, 0}, 1, Qt::SizeFDiagCursor},
        {{100, 21}, {50, 0}, 2, Qt::SizeVerCursor},
        {{100, 21}, {99, 4}, 3, Qt::SizeBDiagCursor},
        {{100, 21}, {95, 10}, 4, Qt::SizeHorCursor},
        {{100, 21}, {99, 20}, 5, Qt::SizeFDiagCursor},
        {{100, 21}, {50, 16}, 6, Qt::SizeVerCursor},
        {{100, 21}, {4, 20}, 7, Qt::SizeBDiagCursor},
        {{100, 21}, {2, 10}, 8, Qt::SizeHorCursor},
        {{100, 21}, {5, 5}, 0, Qt::ArrowCursor},
        {{100, 21}, {94, 15}, 0, Qt::ArrowCursor},
        // A line 2 pixels high: the bottom zones win everywhere.
        {{150, 2}, {1, 0}, 7, Qt::SizeBDiagCursor},
        {{150, 2}, {75, 1}, 6, Qt::SizeVerCursor},
        {{150, 2}, {148, 0}, 5, Qt::SizeFDiagCursor},
        // 10 pixels wide: the side bands meet; 11 wide leaves a column to move by.
        {{10, 30}, {5, 15}, 4, Qt::SizeHorCursor},
        {{10, 30}, {4, 15}, 8, Qt::SizeHorCursor},
        {{11, 30}, {5, 15}, 0, Qt::ArrowCursor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << 'x' << c.size.height() << " at " << c.offset.x() << ','
                                        << c.offset.y());
        const int zone = DesignerZoneAt(c.size, c.offset);
        EXPECT_EQ(zone, c.zone);
        EXPECT_EQ(DesignerZoneCursor(zone), c.cursor);
    }
}

TEST(LayoutDesignerRulesTest, DragBoundsFollowTheZoneThenTheGridThenTheMinimum)
{
    const QRect edit(40, 40, 100, 21);
    const QRect line(8, 100, 150, 2);
    struct Case {
        const char* name;
        int zone;
        // The distance counts from the grab, so a dragged edge is computed from `old`, while a
        // side that the zone does not drag comes from `current`.
        QRect old;      // at the grab
        QRect current;  // now, during the drag
        QPoint delta;
        int step;
        bool aligned;
        QRect expected;
    };
    // In the first row left becomes 40 + 30 = 70 and stays uncut, width 70 is cut to 64 and height
    // 21 to 16. Moving to 40 - 53 = -13 gives -8, as the cut goes toward zero; rounding down would
    // give -16. The minimum comes last: 2 + 3 = 5 pixels become 10.
    const Case cases[] = {
        {"left band, step 8: left not cut, width and height cut", 8, edit, edit, {30, 0}, 8, false, {70, 40, 64, 16}},
        {"move, step 1", 0, edit, edit, {13, -7}, 1, false, {53, 33, 100, 21}},
        {"move, step 8 cuts left and top only", 0, edit, edit, {13, -7}, 8, false, {48, 32, 100, 21}},
        {"move past the left edge, cut toward zero", 0, edit, edit, {-53, 0}, 8, false, {-8, 40, 100, 21}},
        {"an aligned control is not moved", 0, edit, edit, {13, -7}, 8, true, edit},
        {"top-left corner", 1, edit, edit, {10, 10}, 1, false, {50, 50, 90, 11}},
        {"top band", 2, edit, edit, {0, -10}, 1, false, {40, 30, 100, 31}},
        {"top-right corner", 3, edit, edit, {10, 5}, 1, false, {40, 45, 110, 16}},
        {"right band keeps the current height", 4, edit, {40, 40, 100, 30}, {8, 0}, 8, false, {40, 40, 104, 24}},
        {"right band down to the minimum", 4, edit, edit, {-95, 0}, 1, false, {40, 40, 10, 21}},
        {"bottom-right corner, step 4", 5, edit, edit, {7, 7}, 4, false, {40, 40, 104, 28}},
        {"bottom-left corner", 7, edit, edit, {5, 5}, 1, false, {45, 40, 95, 26}},
        {"a 2-pixel line grabbed at its bottom becomes 10 high", 6, line, line, {0, 3}, 1, false, {8, 100, 150, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DesignerDragBounds(c.zone, c.old, c.current, c.delta, c.step, c.aligned), c.expected);
    }
}

TEST(LayoutDesignerRulesTest, ArrowKeysStayInsideTheClientArea)
{
    const QSize client(700, 450);
    struct Case {
        int key;
        QRect bounds;
        std::optional<QPoint> expected;
    };
    // The limits are 700 - 100 = 600 to the right and 450 - 21 = 429 downwards. At a limit the
    // unchanged position is returned; nullopt is kept for keys that are no arrows, so a caller can
    // tell the two apart.
    const Case cases[] = {
        {Qt::Key_Left, {0, 10, 100, 21}, QPoint(0, 10)},
        {Qt::Key_Left, {40, 10, 100, 21}, QPoint(39, 10)},
        {Qt::Key_Up, {40, 0, 100, 21}, QPoint(40, 0)},
        {Qt::Key_Right, {600, 10, 100, 21}, QPoint(600, 10)},
        {Qt::Key_Right, {599, 10, 100, 21}, QPoint(600, 10)},
        {Qt::Key_Down, {40, 428, 100, 21}, QPoint(40, 429)},
        {Qt::Key_Down, {40, 429, 100, 21}, QPoint(40, 429)},
        {Qt::Key_A, {40, 40, 100, 21}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " at " << c.bounds.x() << ',' << c.bounds.y());
        EXPECT_EQ(DesignerArrowMove(c.key, c.bounds, client), c.expected);
    }
}

TEST(LayoutDesignerRulesTest, GridSteps)
{
    EXPECT_EQ(DesignerGridSteps(), QStringList({"1", "4", "8", "10", "14", "20"}));
    EXPECT_EQ(DesignerGridStep(QStringLiteral("14")), 14);
    // Zero is a number but no usable step and falls back to 4; text that is no number gives no
    // step at all.
    EXPECT_EQ(DesignerGridStep(QStringLiteral("0")), 4);
    EXPECT_EQ(DesignerGridStep(QStringLiteral("vier")), std::nullopt);
    EXPECT_EQ(DesignerGridStep(QString()), std::nullopt);
}

}  // namespace
}  // namespace zv
