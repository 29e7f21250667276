#pragma once

// The nodes of a pick list in a Qt tree widget: filling the widget from a built tree, the node
// behind a widget item, and the drawing of items with display properties in their colours and
// font styles. Shared by every tree control that shows a pick list.

#include <QStyledItemDelegate>
#include <QTreeWidgetItem>

#include "forms/pick_tree_building.h"

class QTreeWidget;

// Pick items travel in item data as the shared item itself.
Q_DECLARE_METATYPE(zv::TPickLines::ItemRef)

namespace zv {

class TSvgImageList;
class TPickTreeItem;

// A node of a pick-list tree: the line it shows and the item of that line, which it keeps.
class TPickTreeItem : public QTreeWidgetItem {
public:
    static constexpr int kType = QTreeWidgetItem::UserType + 42;
    // Data role that gives the node's item (a TPickLines::ItemRef, see PickItemOf), null without
    // one; combo boxes with a pick list give their items' under the same role.
    static constexpr int kPickItemRole = Qt::UserRole + 1;

    explicit TPickTreeItem(const TPickTreeNode& node);

    int Line() const { return m_line; }
    const TPickItemEx* Item() const { return m_item.get(); }
    int ImageIndex() const { return m_imageIndex; }
    // Gives the node another item (null for none); its image follows the item.
    void SetItem(TPickLines::ItemRef item)
    {
        m_imageIndex = item ? item->ImageIndex : -1;
        m_item = std::move(item);
    }
    const TPickLines::ItemRef& SharedItem() const { return m_item; }

    QVariant data(int column, int role) const override;

    // The node behind a widget item; null for any other item.
    static TPickTreeItem* Of(QTreeWidgetItem* item);

private:
    int m_line;
    TPickLines::ItemRef m_item;
    int m_imageIndex;
};

// The pick item of a row of a tree or combo box (its kPickItemRole data); null for a row
// without one.
TPickLines::ItemRef PickItemOf(const QModelIndex& index);
// The data of kPickItemRole for an item.
QVariant PickItemData(const TPickLines::ItemRef& item);

// Rebuilds the widget's items from the lines: builds the tree (BuildPickTree), replaces every
// item of the widget with its nodes, gives the nodes their images from `images` when any node
// has one (the widget shows no images otherwise), and, with `checkBoxes`, an unchecked check box.
// Repainting is suspended meanwhile. `nodes` receives the widget's nodes in tree order. Raises
// EZeError "Invalid TreeNode Level" after showing the nodes built before a line that was too deep.
TPickTree FillPickTree(QTreeWidget& widget, const TPickLines& lines, const TPickTreeOptions& options,
                       const TSvgImageList* images, bool checkBoxes, std::vector<TPickTreeItem*>& nodes);

// The look of one row of an item with display properties: the item's font and background
// colours when the row is not selected and the colour is not the default one; bold, italic and
// strike-out always.
void ApplyPickItemStyle(QStyleOptionViewItem& option, const TPickItemEx& item);

// Draws the nodes whose item has display properties: an item's font and background colours when
// the node is not selected and the colour is not the default one, bold, italic and strike-out
// always. A failure while drawing switches the custom drawing off for good.
class TPickItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool CustomDrawing() const { return m_customDrawing; }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    mutable bool m_customDrawing = true;
};

}  // namespace zv
