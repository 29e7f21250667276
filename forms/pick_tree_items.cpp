/*
 * Puts a built pick-list tree into a Qt tree widget and draws its rows in the style of their
 * items. FillPickTree makes one widget item per node, and each widget item shares ownership of its
 * pick item. The delegate gets that pick item back through the model, under kPickItemRole, and
 * ApplyPickItemStyle then changes the style option before the row is painted.
 */
#include "forms/pick_tree_items.h"

#include <QTreeWidget>

#include "database/pick_item_ex.h"
#include "foundation/colour_text.h"
#include "foundation/ui/image_lists.h"
#include "foundation/ze_error.h"

namespace zv {

TPickTreeItem::TPickTreeItem(const TPickTreeNode& node)
    : QTreeWidgetItem(kType), m_line(node.Line), m_item(node.Item), m_imageIndex(node.ImageIndex)
{
    setText(0, node.Text);
}

QVariant TPickTreeItem::data(int column, int role) const
{
    if (role == kPickItemRole)
        return PickItemData(m_item);
    return QTreeWidgetItem::data(column, role);
}

TPickLines::ItemRef PickItemOf(const QModelIndex& index)
{
    // A row without such data yields an empty variant, which value() turns into a null reference.
    return index.data(TPickTreeItem::kPickItemRole).value<TPickLines::ItemRef>();
}

QVariant PickItemData(const TPickLines::ItemRef& item)
{
    return QVariant::fromValue(item);
}

TPickTreeItem* TPickTreeItem::Of(QTreeWidgetItem* item)
{
    return item && item->type() == kType ? static_cast<TPickTreeItem*>(item) : nullptr;
}

TPickTree FillPickTree(QTreeWidget& widget, const TPickLines& lines, const TPickTreeOptions& options,
                       const TSvgImageList* images, bool checkBoxes, std::vector<TPickTreeItem*>& nodes)
{
    const bool updates = widget.updatesEnabled();
    widget.setUpdatesEnabled(false);
    widget.clear();
    // Clearing the widget deleted its old items, so pointers to them must go as well.
    nodes.clear();
    TPickTree tree = BuildPickTree(lines, options);
    nodes.reserve(tree.Nodes.size());
    const bool withImages = tree.HasImage && images;
    QList<QTreeWidgetItem*> topLevel;
    for (const TPickTreeNode& node : tree.Nodes) {
        auto* item = new TPickTreeItem(node);
        if (withImages && node.ImageIndex >= 0)
            item->setIcon(0, images->Icon(node.ImageIndex));
        if (checkBoxes)
            item->setCheckState(0, Qt::Unchecked);
        // Node i becomes nodes[i], because both lists grow in the same order; a parent index
        // therefore already has its widget item.
        if (node.Parent >= 0)
            nodes[size_t(node.Parent)]->addChild(item);
        else
            topLevel.append(item);
        nodes.push_back(item);
    }
    widget.addTopLevelItems(topLevel);
    if (withImages)
        widget.setIconSize(QSize(images->Size(), images->Size()));
    // The earlier update setting comes back before the exception leaves, so that the nodes built
    // so far can be shown. The caller's nodes are filled by then, while the returned tree is lost.
    widget.setUpdatesEnabled(updates);
    if (tree.InvalidLevel)
        throw EZeError(InvalidTreeNodeLevelText());
    return tree;
}

void ApplyPickItemStyle(QStyleOptionViewItem& option, const TPickItemEx& item)
{
    if (!option.state.testFlag(QStyle::State_Selected)) {
        if (item.FontColor != clWindowText)
            option.palette.setColor(QPalette::Text, ColorToQColor(item.FontColor, option.palette));
        if (item.BackColor != clWindow) {
            const QColor back = ColorToQColor(item.BackColor, option.palette);
            if (back.isValid())
                option.backgroundBrush = back;
        }
    }
    // A style is only added: a font that is bold already stays bold when the item is not.
    option.font.setBold(option.font.bold() || item.Bold);
    option.font.setItalic(option.font.italic() || item.Italic);
    option.font.setStrikeOut(option.font.strikeOut() || item.StrikeOut);
}

void TPickItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!m_customDrawing)
        return;
    try {
        if (const TPickLines::ItemRef item = PickItemOf(index))
            ApplyPickItemStyle(*option, *item);
    } catch (...) {
        // The item cannot be drawn in its own style: draw every item plainly from now on, as a
        // tree that fails once would fail on every repaint.
        m_customDrawing = false;
    }
}

}  // namespace zv
