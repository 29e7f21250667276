/*
 * Shows the names of a TRegApplicationList as rows with a check box and keeps each row's check
 * state and disabled mark as item data. UpdateItems rebuilds the rows and drops both, so callers
 * set them again afterwards. Space and clicks meet in ToggleItemState, the one place that raises
 * OnClickCheck; the setters do not raise it.
 */
#include "options/application_check_list_box.h"

#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyledItemDelegate>

namespace zv {

namespace {

// Disabled is a mark of its own rather than a cleared Qt::ItemIsEnabled flag, so a disabled item
// can still be selected and reached with the arrow keys.
constexpr int kDisabledRole = Qt::UserRole + 1;

// Draws disabled items, check box and text, as inactive.
class CheckItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.data(kDisabledRole).toBool())
            option->state &= ~QStyle::State_Enabled;
    }
};

Qt::CheckState toQt(TCheckBoxState state)
{
    switch (state) {
    case TCheckBoxState::cbUnchecked:
        return Qt::Unchecked;
    case TCheckBoxState::cbChecked:
        return Qt::Checked;
    case TCheckBoxState::cbGrayed:
        return Qt::PartiallyChecked;
    }
    return Qt::Unchecked;
}

TCheckBoxState fromQt(const QVariant& value)
{
    if (!value.isValid())
        return TCheckBoxState::cbUnchecked;
    switch (value.value<Qt::CheckState>()) {
    case Qt::Unchecked:
        return TCheckBoxState::cbUnchecked;
    case Qt::Checked:
        return TCheckBoxState::cbChecked;
    case Qt::PartiallyChecked:
        return TCheckBoxState::cbGrayed;
    }
    return TCheckBoxState::cbUnchecked;
}

}  // namespace

// m_list is declared before m_standardItemHeight in the class and has to stay so, because the
// height is read from it here.
TApplicationCheckListBox::TApplicationCheckListBox(QWidget* parent)
    : QListWidget(parent), m_list(this), m_standardItemHeight(m_list.ItemHeight())
{
    // Row, name and icon share one index, so the rows have to keep the list's order.
    setSortingEnabled(false);
    setUniformItemSizes(true);
    setItemDelegate(new CheckItemDelegate(this));
}

TApplicationCheckListBox::~TApplicationCheckListBox() = default;

void TApplicationCheckListBox::UpdateItems()
{
    m_list.UpdateItems();
    // The row height only grows: after 36, a later list that asks for 20 still gets 36.
    m_standardItemHeight = std::max(m_standardItemHeight, m_list.ItemHeight());
    const bool large = m_list.ShowIcons() && !m_list.SmallIcons();
    const int iconSize = large ? 32 : 16;
    setIconSize(QSize(iconSize, iconSize));
    clear();
    const QStringList& names = m_list.ApplNames();
    for (qsizetype i = 0; i < names.size(); ++i) {
        auto* item = new QListWidgetItem(names[i], this);
        // Without Qt::ItemIsUserCheckable the default delegate draws the box but does not toggle
        // it; with the flag, a click would toggle there as well as in ToggleItemState.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setData(Qt::CheckStateRole, Qt::Unchecked);
        item->setSizeHint(QSize(0, m_standardItemHeight));
        if (m_list.ShowIcons()) {
            const QList<QIcon>& icons = m_list.SmallIcons() ? m_list.IconSmallList() : m_list.IconLargeList();
            if (i < icons.size())
                item->setIcon(icons[i]);
        }
    }
    emit AfterUpdateItems();
}

void TApplicationCheckListBox::SetChecked(int index, bool checked)
{
    SetState(index, checked ? TCheckBoxState::cbChecked : TCheckBoxState::cbUnchecked);
}

bool TApplicationCheckListBox::GetChecked(int index) const
{
    return GetState(index) == TCheckBoxState::cbChecked;
}

void TApplicationCheckListBox::SetItemEnabled(int index, bool enabled)
{
    if (QListWidgetItem* it = item(index))
        it->setData(kDisabledRole, !enabled);
}

bool TApplicationCheckListBox::GetItemEnabled(int index) const
{
    const QListWidgetItem* it = item(index);
    return !it || !it->data(kDisabledRole).toBool();
}

void TApplicationCheckListBox::SetState(int index, TCheckBoxState state)
{
    if (QListWidgetItem* it = item(index))
        it->setData(Qt::CheckStateRole, toQt(state));
}

TCheckBoxState TApplicationCheckListBox::GetState(int index) const
{
    const QListWidgetItem* it = item(index);
    return it ? fromQt(it->data(Qt::CheckStateRole)) : TCheckBoxState::cbUnchecked;
}

int TApplicationCheckListBox::CheckBoxWidth() const
{
    QStyleOptionViewItem option;
    option.initFrom(this);
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    option.rect = QRect(0, 0, 200, m_standardItemHeight);
    const QRect check = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
    // right() is the last pixel inside the box, so + 1 gives the distance from the row's left
    // edge. A box at 3 with width 13 ends at 15 and yields 15 + 1 + 2 = 18.
    return check.right() + 1 + 2;
}

void TApplicationCheckListBox::ToggleItemState(int index)
{
    // currentRow() is -1 when there is no current item; item() then returns null and nothing is
    // toggled.
    if (!item(index) || !GetItemEnabled(index))
        return;
    SetState(index, NextCheckState(GetState(index), m_allowGrayed));
    emit OnClickCheck(index);
}

void TApplicationCheckListBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        ToggleItemState(currentRow());
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TApplicationCheckListBox::mousePressEvent(QMouseEvent* event)
{
    // The base class runs first, so the clicked row is already current when OnClickCheck is
    // raised.
    QListWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    const QModelIndex index = indexAt(pos);
    // Measured from the row's left edge, so horizontal scrolling does not matter: with a width of
    // 18, offsets 0 to 17 toggle.
    if (index.isValid() && pos.x() - visualRect(index).left() < CheckBoxWidth())
        ToggleItemState(index.row());
}

}  // namespace zv
