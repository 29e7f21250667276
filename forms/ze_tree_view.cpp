#include "forms/ze_tree_view.h"

#include <algorithm>

#include <QClipboard>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <QHash>

#include "database/pick_item_ex.h"
#include "forms/pick_tree_items.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

TZeTreeView::TZeTreeView(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    m_plainDelegate = itemDelegate();
    m_delegate = new TPickItemDelegate(this);
}

TZeTreeView::~TZeTreeView() = default;

void TZeTreeView::SetFirstNodeType(TzetvFirstNode type)
{
    if (type == m_state.FirstNodeType)
        return;
    m_state.FirstNodeType = type;
    switch (type) {
    case zetvfnNormal:
        m_firstNodeText.clear();
        break;
    case zetvfnAllItems:
        m_firstNodeText = m_firstNodeTextAll;
        break;
    case zetvfnEmptyItem:
        m_firstNodeText = m_firstNodeTextEmpty;
        break;
    }
    Reset();
}

void TZeTreeView::SetFirstNodeTextAll(const QString& text)
{
    m_firstNodeTextAll = text;
    if (m_state.FirstNodeType == zetvfnAllItems)
        m_firstNodeText = text;
}

void TZeTreeView::SetFirstNodeTextEmpty(const QString& text)
{
    m_firstNodeTextEmpty = text;
    if (m_state.FirstNodeType == zetvfnEmptyItem)
        m_firstNodeText = text;
}

void TZeTreeView::SetExtendedItems(bool on)
{
    m_extendedItems = on;
    setItemDelegate(on ? static_cast<QAbstractItemDelegate*>(m_delegate) : m_plainDelegate);
}

bool TZeTreeView::CustomDrawing() const
{
    return m_extendedItems && m_delegate->CustomDrawing();
}

void TZeTreeView::SetMultiSelect(bool on)
{
    m_state.MultiSelect = on;
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TZeTreeView::Reset()
{
    TPickTreeOptions options;
    options.Delimiter = m_state.Delimiter;
    options.SimpleList = m_simpleList;
    options.ExtendedItems = m_extendedItems;
    options.FirstNode = m_state.HasFirstNode();
    options.FirstNodeText = m_firstNodeText;
    m_hasImage = false;
    m_hasHint = false;
    std::vector<TPickTreeItem*> nodes;
    TPickTree tree;
    try {
        tree = FillPickTree(*this, OriItems, options, ImagesEx, false, nodes);
    } catch (const EZeError&) {
        // The nodes built before the bad line stay; what they show counts as well.
        const TPickTree partial = BuildPickTree(OriItems, options);
        m_hasImage = partial.HasImage;
        m_hasHint = partial.HasHint;
        throw;
    }
    m_hasImage = tree.HasImage;
    m_hasHint = tree.HasHint;
}

void TZeTreeView::LoadItems(const QString& fileName)
{
    OriItems.Assign(ReadPickListFile(fileName));
    Reset();
}

std::vector<QTreeWidgetItem*> TZeTreeView::NodesInTreeOrder() const
{
    std::vector<QTreeWidgetItem*> nodes;
    std::vector<QTreeWidgetItem*> stack;
    for (int i = topLevelItemCount() - 1; i >= 0; --i)
        stack.push_back(topLevelItem(i));
    while (!stack.empty()) {
        QTreeWidgetItem* node = stack.back();
        stack.pop_back();
        nodes.push_back(node);
        for (int i = node->childCount() - 1; i >= 0; --i)
            stack.push_back(node->child(i));
    }
    return nodes;
}

TPickTree TZeTreeView::NodeTree(std::vector<QTreeWidgetItem*>* nodesOut) const
{
    const std::vector<QTreeWidgetItem*> nodes = NodesInTreeOrder();
    QHash<const QTreeWidgetItem*, int> index;
    index.reserve(qsizetype(nodes.size()));
    TPickTree tree;
    tree.Nodes.reserve(nodes.size());
    const int offset = m_state.HasFirstNode() ? 1 : 0;
    for (int i = 0; i < int(nodes.size()); ++i) {
        index.insert(nodes[size_t(i)], i);
        QTreeWidgetItem* parent = nodes[size_t(i)]->parent();
        tree.Nodes.push_back({nodes[size_t(i)]->text(0), parent ? index.value(parent, -1) : -1, i - offset, nullptr, -1});
    }
    if (nodesOut)
        *nodesOut = nodes;
    return tree;
}

QList<int> TZeTreeView::selectionIndices(const std::vector<QTreeWidgetItem*>& nodes) const
{
    QHash<const QTreeWidgetItem*, int> index;
    for (int i = 0; i < int(nodes.size()); ++i)
        index.insert(nodes[size_t(i)], i);
    QList<int> selection;
    for (QTreeWidgetItem* item : selectedItems())
        selection.append(index.value(item, -1));
    if (!m_state.MultiSelect && selection.size() > 1)
        selection = {selection.front()};
    return selection;
}

void TZeTreeView::CreateOriItemsFromTree()
{
    OriItems.Clear();
    auto& entries = OriItems.entries();
    // Depth first, each node's path from its parent's, which comes before it.
    struct Pending {
        QTreeWidgetItem* node;
        int parentEntry;
    };
    std::vector<Pending> stack;
    for (int i = topLevelItemCount() - 1; i >= 0; --i)
        stack.push_back({topLevelItem(i), -1});
    while (!stack.empty()) {
        const Pending next = stack.back();
        stack.pop_back();
        QString path = next.parentEntry >= 0
                           ? entries[size_t(next.parentEntry)].text + m_state.Delimiter + next.node->text(0)
                           : next.node->text(0);
        TPickLines::ItemRef item;
        if (TPickTreeItem* node = TPickTreeItem::Of(next.node); node && node->SharedItem()) {
            item = node->SharedItem();
            if (item->FullPath != path) {
                // The items are shared with the list's owner: the new path goes into a copy,
                // which the node takes over.
                auto moved = std::make_shared<TPickItemEx>(item.get());
                moved->FullPath = path;
                item = std::move(moved);
                node->SetItem(item);
            }
        }
        entries.push_back({std::move(path), std::move(item)});
        const int entry = int(entries.size()) - 1;
        for (int i = next.node->childCount() - 1; i >= 0; --i)
            stack.push_back({next.node->child(i), entry});
    }
    // A tree built from lines in path order gives them back in that order but for the nodes
    // an edit added or renamed.
    SortPickLinesInPathOrder(OriItems);
}

QString TZeTreeView::GetFullNodeText(QTreeWidgetItem* node) const
{
    if (!node)
        return {};
    if (m_state.HasFirstNode() && node == topLevelItem(0))
        return {};
    QString path = node->text(0);
    for (QTreeWidgetItem* parent = node->parent(); parent; parent = parent->parent())
        path = parent->text(0) + m_state.Delimiter + path;
    return path;
}

QString TZeTreeView::GetSelectedFullNodeText() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? QString() : GetFullNodeText(selected.front());
}

void TZeTreeView::GetSelectedOriItems(QStringList& strings, bool withChilds, bool fullPath) const
{
    std::vector<QTreeWidgetItem*> nodes;
    const TPickTree tree = NodeTree(&nodes);
    strings = SelectedOriItems(tree, OriItems, selectionIndices(nodes), m_state, withChilds, fullPath);
}

namespace {

// The selection's lines with text.
QStringList copiedLines(const TZeTreeView& view)
{
    QStringList lines;
    view.GetSelectedOriItems(lines, false, true);
    lines.removeAll(QString());
    return lines;
}

}  // namespace

bool TZeTreeView::CanCopy() const
{
    std::vector<QTreeWidgetItem*> nodes;
    const TPickTree tree = NodeTree(&nodes);
    return SelectionHasLine(tree, OriItems, selectionIndices(nodes), m_state);
}

bool TZeTreeView::CanCut() const
{
    return state() == EditingState;
}

bool TZeTreeView::CanPaste() const
{
    return state() == EditingState;
}

bool TZeTreeView::CanSelectAll() const
{
    return MultiSelect() && topLevelItemCount() > 0;
}

void TZeTreeView::Copy()
{
    const QStringList lines = copiedLines(*this);
    if (!lines.isEmpty())
        QGuiApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

void TZeTreeView::SelectAll()
{
    if (CanSelectAll())
        selectAll();
}

QString TZeTreeView::GetSearchFieldText(const QString& suffix) const
{
    try {
        std::vector<QTreeWidgetItem*> nodes;
        const TPickTree tree = NodeTree(&nodes);
        return SearchFieldText(tree, selectionIndices(nodes), m_state, suffix);
    } catch (...) {
        return {};
    }
}

QTreeWidgetItem* TZeTreeView::FindNode(const QString& fullNodeText) const
{
    std::vector<QTreeWidgetItem*> nodes;
    const TPickTree tree = NodeTree(&nodes);
    const int found = FindPickNode(tree, fullNodeText, m_state);
    return found >= 0 ? nodes[size_t(found)] : nullptr;
}

bool TZeTreeView::SelectItem(const QString& text, bool caseSensitive, bool multiSelect)
{
    try {
        const bool multi = multiSelect && m_state.MultiSelect;
        const QList<int> found = NodesOfSearchText(OriItems, text, caseSensitive, multiSelect, m_state);
        const std::vector<QTreeWidgetItem*> nodes = NodesInTreeOrder();
        QList<QTreeWidgetItem*> chosen;
        for (int index : found) {
            if (index >= 0 && index < int(nodes.size()))
                chosen.append(nodes[size_t(index)]);
        }
        if (chosen.isEmpty())
            return false;
        if (multi) {
            clearSelection();
            for (QTreeWidgetItem* node : chosen) {
                scrollToItem(node);
                node->setSelected(true);
            }
            setCurrentItem(chosen.back(), 0, QItemSelectionModel::NoUpdate);
        } else {
            setCurrentItem(chosen.front());
            clearSelection();
            chosen.front()->setSelected(true);
            scrollToItem(chosen.front());
        }
        return true;
    } catch (...) {
        return false;
    }
}

QString TZeTreeView::TooltipOf(QTreeWidgetItem* item) const
{
    if (!m_hasHint)
        return {};
    const TPickTreeItem* node = TPickTreeItem::Of(item);
    return node && node->Item() ? PickItemTooltip(node->text(0), node->Item()->Hint) : QString();
}

bool TZeTreeView::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QTreeWidget::viewportEvent(event);
    auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = TooltipOf(itemAt(help->pos()));
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    QToolTip::showText(help->globalPos(), tip, viewport());
    return true;
}

}  // namespace zv
