#include "forms/drop_down_tree.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>

#include "archive/text_file_lines.h"
#include "forms/pick_tree_items.h"
#include "forms/tree_combo_keys.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

TDropDownTree::TDropDownTree(TTreeComboHost* box) : QTreeWidget(box->HostWidget()), m_box(box)
{
    // A window of its own above the others that never takes the focus from the box.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    viewport()->setMouseTracking(true);
    // The tree is never the focused window, yet it shows its selection as a focused tree does.
    QPalette colours = palette();
    for (const QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        colours.setColor(QPalette::Inactive, role, colours.color(QPalette::Active, role));
    setPalette(colours);
    m_delegate = new TPickItemDelegate(this);
    resize(box->HostWidget()->width(), 240);
    setEnabled(false);
}

TDropDownTree::~TDropDownTree()
{
    qApp->removeEventFilter(this);
}

TTreeSelectMode TDropDownTree::Mode() const
{
    if (!m_multiSelect)
        return TTreeSelectMode::Single;
    return m_multiSelectCB ? TTreeSelectMode::CheckBoxes : TTreeSelectMode::Rows;
}

void TDropDownTree::Reset()
{
    TPickTreeOptions options;
    options.Delimiter = m_delimiter;
    options.ExtendedItems = m_extendedItems;
    const bool checkBoxes = Mode() == TTreeSelectMode::CheckBoxes;
    setHorizontalScrollBarPolicy(checkBoxes ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    try {
        FillPickTree(*this, OriItems, options, ImagesEx, checkBoxes, m_nodes);
    } catch (const EZeError&) {
        m_box->HostWidget()->update();
        throw;
    }
}

void TDropDownTree::LoadItems(const QString& fileName)
{
    OriItems.Assign(ReadAnsiTextLines(fileName));
    OriItems.Sort(slsoAscend);
    Reset();
}

void TDropDownTree::SortItems()
{
    OriItems.Sort(m_sortOrder);
    Reset();
}

void TDropDownTree::SetTreeDelimeter(const QString& delimiter)
{
    if (delimiter == m_delimiter)
        return;
    m_delimiter = delimiter;
    Reset();
}

void TDropDownTree::SetMultiSelect(bool on)
{
    m_multiSelect = on;
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void TDropDownTree::SetSortOrder(TStringListSortOrder order)
{
    if (order == m_sortOrder)
        return;
    m_sortOrder = order;
    SortItems();
}

void TDropDownTree::SetExtendedItems(bool on)
{
    m_extendedItems = on;
    if (on)
        setItemDelegate(m_delegate);
    else if (itemDelegate() == m_delegate)
        setItemDelegate(new QStyledItemDelegate(this));
    viewport()->update();
}

bool TDropDownTree::CustomDrawing() const
{
    return m_extendedItems && m_delegate->CustomDrawing();
}

void TDropDownTree::Open()
{
    // A list that could not be built wholly shows the nodes built before the faulty line.
    const int rowHeight = m_nodes.empty() ? 0 : sizeHintForRow(0);
    const int clientHeight = DropDownClientHeight(int(m_nodes.size()), m_dropDownCount, rowHeight);
    const QWidget* box = m_box->HostWidget();
    const QPoint corner = box->mapToGlobal(QPoint(0, box->height()));
    setGeometry(corner.x(), corner.y(), box->width(), clientHeight + 2 * frameWidth());
    setEnabled(true);
    show();
    // Every press outside the tree closes it, as long as it is open, and so does a move or
    // resize of the box's window, which would leave the tree apart from the box.
    qApp->installEventFilter(this);
}

void TDropDownTree::Close()
{
    qApp->removeEventFilter(this);
    lower();
    setEnabled(false);
    hide();
}

TPickTreeItem* TDropDownTree::NodeOfLine(int line) const
{
    return line >= 0 && size_t(line) < m_nodes.size() ? m_nodes[size_t(line)] : nullptr;
}

QString TDropDownTree::LineOf(QTreeWidgetItem* node) const
{
    const TPickTreeItem* pickNode = TPickTreeItem::Of(node);
    const int line = pickNode ? pickNode->Line() : -1;
    return line >= 0 && line < OriItems.Count() ? OriItems.Strings(line) : QString();
}

QStringList TDropDownTree::SelectionLines() const
{
    QStringList lines;
    const TTreeSelectMode mode = Mode();
    if (mode != TTreeSelectMode::Single) {
        for (TPickTreeItem* node : m_nodes) {
            if (mode == TTreeSelectMode::CheckBoxes ? node->checkState(0) == Qt::Checked : node->isSelected())
                lines.append(LineOf(node));
        }
        return lines;
    }
    if (QTreeWidgetItem* node = currentItem(); node && node->isSelected())
        lines.append(LineOf(node));
    return lines;
}

void TDropDownTree::MarkLinesOfText(const QString& text)
{
    const std::vector<int> marked = LinesOfText(OriItems, text, m_separator, Mode());
    switch (Mode()) {
    case TTreeSelectMode::CheckBoxes: {
        auto next = marked.begin();
        for (size_t line = 0; line < m_nodes.size(); ++line) {
            const bool checked = next != marked.end() && *next == int(line);
            m_nodes[line]->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
            if (checked) {
                scrollToItem(m_nodes[line]);
                ++next;
            }
        }
        return;
    }
    case TTreeSelectMode::Rows:
        clearSelection();
        for (const int line : marked) {
            if (TPickTreeItem* node = NodeOfLine(line)) {
                node->setSelected(true);
                scrollToItem(node);
            }
        }
        return;
    case TTreeSelectMode::Single:
        if (marked.empty())
            return;
        if (TPickTreeItem* node = NodeOfLine(marked.front())) {
            clearSelection();
            scrollToItem(node);
            setCurrentItem(node);
        }
        return;
    }
}

TDropDownTree::HitArea TDropDownTree::hitArea(const QPoint& viewportPos, QTreeWidgetItem** hit) const
{
    *hit = itemAt(viewportPos);
    if (!*hit)
        return HitArea::None;
    const QModelIndex index = indexFromItem(*hit);
    const QRect itemRect = visualRect(index);
    if (viewportPos.x() < itemRect.left())
        return viewportPos.x() >= itemRect.left() - indentation() ? HitArea::Branch : HitArea::None;
    if (Mode() == TTreeSelectMode::CheckBoxes) {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        option.rect = itemRect;
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
        if (box.contains(viewportPos))
            return HitArea::CheckBox;
    }
    return HitArea::Item;
}

void TDropDownTree::mousePressEvent(QMouseEvent* event)
{
    m_basePress = false;
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    if (!viewport()->rect().contains(pos)) {
        m_box->CloseTree();
        return;
    }
    QWidget* box = m_box->HostWidget();
    if (!box->hasFocus() && box->isEnabled() && box->isVisible())
        box->setFocus(Qt::MouseFocusReason);
    try {
        QTreeWidgetItem* hit = nullptr;
        switch (hitArea(pos, &hit)) {
        case HitArea::None:
            return;
        case HitArea::Branch:
            m_basePress = true;
            QTreeWidget::mousePressEvent(event);
            return;
        case HitArea::CheckBox:
            if (m_box->RefusesPick())
                return;
            hit->setCheckState(0, hit->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
            setCurrentItem(hit);
            m_box->PickFromTree(hit, this);
            return;
        case HitArea::Item:
            if (m_box->RefusesPick())
                return;
            break;
        }
        if (Mode() == TTreeSelectMode::CheckBoxes) {
            if (hit->checkState(0) != Qt::Checked)
                hit->setCheckState(0, Qt::Checked);
            setCurrentItem(hit);
            m_box->PickFromTree(hit, this);
            m_box->CloseTree();
            return;
        }
        m_basePress = true;
        QTreeWidget::mousePressEvent(event);
        const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
        // A plain press on a row of a selection reaches the selection only with the release,
        // after the pick: the row is selected alone now.
        if (Mode() == TTreeSelectMode::Rows && !ctrl && !event->modifiers().testFlag(Qt::ShiftModifier))
            setCurrentItem(hit, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_box->PickFromTree(hit, this);
        if (!(m_multiSelect && ctrl))
            m_box->CloseTree();
    } catch (const EZeError& e) {
        ShowErrorMessage(e.message());
    }
}

void TDropDownTree::mouseReleaseEvent(QMouseEvent* event)
{
    // Check boxes were toggled on the press already; only a press the tree handled itself ends
    // in its own handling.
    if (m_basePress)
        QTreeWidget::mouseReleaseEvent(event);
    m_basePress = false;
}

void TDropDownTree::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void TDropDownTree::mouseMoveEvent(QMouseEvent* event)
{
    if (!IsOpen() || event->buttons() != Qt::NoButton)
        return;
    QTreeWidgetItem* hit = nullptr;
    if (hitArea(event->position().toPoint(), &hit) != HitArea::Item)
        return;
    const TTreeSelectMode mode = Mode();
    if (mode == TTreeSelectMode::CheckBoxes)
        return;
    if (mode == TTreeSelectMode::Rows &&
        (event->modifiers().testFlag(Qt::ControlModifier) || selectedItems().size() > 1))
        return;
    if (currentItem() != hit || !hit->isSelected())
        setCurrentItem(hit);
}

bool TDropDownTree::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
        if (IsOpen() && watched == m_box->HostWidget()->window())
            m_box->CloseTree();
        return false;
    }
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget == this || isAncestorOf(widget) || !IsOpen())
        return false;
    const QPointF global = static_cast<QMouseEvent*>(event)->globalPosition();
    if (frameGeometry().contains(global.toPoint()))
        return false;
    m_box->CloseTree();
    return true;
}

}  // namespace zv
