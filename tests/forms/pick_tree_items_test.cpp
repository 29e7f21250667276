// Unit: pick_tree_items (filling a tree widget, drawing extended items).
#include <gtest/gtest.h>

#include <QPixmap>
#include <QTreeWidget>

#include "database/pick_item_ex.h"
#include "forms/pick_tree_items.h"
#include "foundation/ui/image_lists.h"
#include "foundation/ze_error.h"

namespace zv {
namespace {

// Three coloured images of 16 pixels.
TSvgImageList images()
{
    // The order sets the indexes that TPickItemEx::ImageIndex refers to: 0 red, 1 green, 2 blue.
    TSvgImageList list(16);
    for (const Qt::GlobalColor colour : {Qt::red, Qt::green, Qt::blue}) {
        QPixmap pixmap(16, 16);
        pixmap.fill(colour);
        list.Add(QIcon(pixmap));
    }
    return list;
}

// Shares one widget and one list of lines among the fills of a test. Lines added later join the
// earlier ones, and fill() builds the whole tree again from them.
class PickTreeItems : public ::testing::Test {
protected:
    void fill(bool checkBoxes = false)
    {
        TPickTreeOptions options;
        options.ExtendedItems = true;
        FillPickTree(widget, lines, options, &imageList, checkBoxes, nodes);
    }

    QTreeWidget widget;
    TSvgImageList imageList = images();
    TPickLines lines;
    // Points at items the tree widget owns. A new fill replaces the contents, so pointers copied
    // from here should not be kept across it.
    std::vector<TPickTreeItem*> nodes;
};

TEST_F(PickTreeItems, ImagesOnlyWhenAShownItemHasOne)
{
    auto hintOnly = std::make_shared<TPickItemEx>();
    hintOnly->Hint = QStringLiteral("Frist");
    lines.Add(QStringLiteral("A"), hintOnly);
    lines.Add(QStringLiteral("A\\B"));
    fill();
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(widget.topLevelItem(0), nodes[0]);
    EXPECT_EQ(nodes[0]->child(0), nodes[1]);
    EXPECT_TRUE(nodes[0]->icon(0).isNull());
    EXPECT_EQ(nodes[0]->Item(), hintOnly.get());
    // Without check boxes the role must hold no value at all, since a view draws a box for any
    // valid check state.
    EXPECT_FALSE(nodes[0]->data(0, Qt::CheckStateRole).isValid());

    auto withImage = std::make_shared<TPickItemEx>();
    withImage->ImageIndex = 2;
    lines.Add(QStringLiteral("C"), withImage);
    fill(true);
    ASSERT_EQ(nodes.size(), 3u);
    // A and C are the top level. A count of 3 would mean that the first fill's A was still in the
    // widget.
    EXPECT_EQ(widget.topLevelItemCount(), 2);
    EXPECT_FALSE(nodes[2]->icon(0).isNull());
    EXPECT_EQ(nodes[2]->ImageIndex(), 2);
    // This line has no item, so it gets no icon even though the tree now shows images.
    EXPECT_TRUE(nodes[1]->icon(0).isNull());
    EXPECT_EQ(widget.iconSize(), QSize(16, 16));
    EXPECT_EQ(nodes[1]->checkState(0), Qt::Unchecked);
}

TEST_F(PickTreeItems, ALineTooDeepRaisesAfterShowingTheNodesBeforeIt)
{
    // The third line is two levels below A\B. It ends the filling, so E is not shown either,
    // although E alone would be valid.
    for (const char* line : {"A", "A\\B", "A\\B\\C\\D", "E"})
        lines.Add(QString::fromUtf8(line));
    try {
        fill();
        FAIL() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid TreeNode Level"));
    }
    EXPECT_EQ(nodes.size(), 2u);
    EXPECT_EQ(widget.topLevelItemCount(), 1);
    EXPECT_EQ(widget.topLevelItem(0)->child(0)->text(0), QStringLiteral("B"));
    // The exception must not leave the widget with updates switched off, or it would stop
    // repainting.
    EXPECT_TRUE(widget.updatesEnabled());
}

// Exposes the style of an item as the delegate draws it.
class StyleProbe : public TPickItemDelegate {
public:
    using TPickItemDelegate::TPickItemDelegate;
    // initStyleOption is protected in the delegate, so this subclass calls it. Just the state is
    // set beforehand; palette and font start with the defaults of a new option, which lets the
    // test see what the delegate changed.
    QStyleOptionViewItem styleOf(const QModelIndex& index, bool selected) const
    {
        QStyleOptionViewItem option;
        option.state = selected ? QStyle::State_Selected : QStyle::State_None;
        initStyleOption(&option, index);
        return option;
    }
};

TEST_F(PickTreeItems, ExtendedItemsAreDrawnInTheirColoursAndFontStyles)
{
    auto red = std::make_shared<TPickItemEx>();
    red->FontColor = clRed;
    red->BackColor = clYellow;
    red->Bold = true;
    red->StrikeOut = true;
    auto italicOnly = std::make_shared<TPickItemEx>();
    italicOnly->Italic = true;
    lines.Add(QStringLiteral("Rot"), red);
    lines.Add(QStringLiteral("Kursiv"), italicOnly);
    lines.Add(QStringLiteral("Schlicht"));
    fill();
    StyleProbe probe;
    QTreeWidget plain;
    // An untouched tree widget supplies the text colour to expect where an item sets none.
    const QColor defaultText = plain.palette().color(QPalette::Text);

    const QStyleOptionViewItem redStyle = probe.styleOf(widget.model()->index(0, 0), false);
    EXPECT_EQ(redStyle.palette.color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(redStyle.backgroundBrush.color(), QColor(Qt::yellow));
    EXPECT_TRUE(redStyle.font.bold());
    EXPECT_TRUE(redStyle.font.strikeOut());
    EXPECT_FALSE(redStyle.font.italic());

    // Selected: the selection's colours, the font styles still.
    const QStyleOptionViewItem selected = probe.styleOf(widget.model()->index(0, 0), true);
    // The item's red must give way when selected, or the text could be hard to read on the
    // selection's background.
    EXPECT_NE(selected.palette.color(QPalette::Text), QColor(Qt::red));
    EXPECT_EQ(selected.backgroundBrush.style(), Qt::NoBrush);
    EXPECT_TRUE(selected.font.bold());

    // Default colours stay the view's own.
    const QStyleOptionViewItem italic = probe.styleOf(widget.model()->index(1, 0), false);
    EXPECT_EQ(italic.palette.color(QPalette::Text), defaultText);
    EXPECT_EQ(italic.backgroundBrush.style(), Qt::NoBrush);
    EXPECT_TRUE(italic.font.italic());
    EXPECT_FALSE(probe.styleOf(widget.model()->index(2, 0), false).font.bold());
    // Holds for a probe that was only constructed: custom drawing is on without a setter call.
    EXPECT_TRUE(probe.CustomDrawing());
}

}  // namespace
}  // namespace zv
