// The mapping grid of the database import dialog.

#include "admin/import/mapping_grid.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "admin/import/db_import_map.h"

namespace zv {

namespace {

// The view paints the empty-view text while it has no rows.
class MapTableView : public QTableView {
public:
    using QTableView::QTableView;
    QString emptyText;

protected:
    // The base class paints first, so the text lies on top of the empty viewport. A view without a
    // model counts as having no rows.
    void paintEvent(QPaintEvent* event) override
    {
        QTableView::paintEvent(event);
        if (emptyText.isEmpty() || (model() && model()->rowCount() > 0))
            return;
        QPainter painter(viewport());
        painter.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        painter.drawText(viewport()->rect().adjusted(4, 4, -4, -4), Qt::AlignHCenter | Qt::AlignTop, emptyText);
    }
};

// Items of the drop-down that some row already maps to are drawn struck out, every item
// vertically centred.
class DestinationItemDelegate : public QStyledItemDelegate {
public:
    // Keeps a reference to the model, so the strike-out follows the mappings as they stand when an
    // item is painted, not when the list was opened.
    DestinationItemDelegate(const TDbImportMapModel& model, QObject* parent)
        : QStyledItemDelegate(parent), m_model(model)
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = (option->displayAlignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
        const QString text = index.data(Qt::DisplayRole).toString();
        // An empty item stands for no destination and may serve several rows, so it is not struck
        // out.
        if (!text.isEmpty() && m_model.IsDestinationMapped(text))
            option->font.setStrikeOut(true);
    }

private:
    const TDbImportMapModel& m_model;
};

// The destination column's editor: a drop-down list that takes only its own items.
class DestinationDelegate : public QStyledItemDelegate {
public:
    DestinationDelegate(TDbImportMapModel& model, QObject* parent) : QStyledItemDelegate(parent), m_model(model) {}
    int dropDownCount = 8;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* combo = new QComboBox(parent);
        combo->setEditable(false);
        combo->setMaxVisibleItems(dropDownCount);
        combo->addItems(m_model.DestinationFields());
        combo->setItemDelegate(new DestinationItemDelegate(m_model, combo));
        // createEditor is const while installEventFilter needs a mutable object, hence the cast.
        // The filter brings the combo's Delete key to eventFilter below.
        combo->installEventFilter(const_cast<DestinationDelegate*>(this));
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* combo = static_cast<QComboBox*>(editor);
        // findText gives -1 for a text that is not in the list; max turns this into the first
        // item.
        combo->setCurrentIndex(std::max(0, combo->findText(index.data(Qt::EditRole).toString())));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* combo = qobject_cast<QComboBox*>(watched);
        // Delete selects the first item and commits it at once, without waiting for the editor to
        // close. Returning true keeps the key from the combo itself.
        if (combo && event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            combo->setCurrentIndex(0);
            emit commitData(combo);
            return true;
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    TDbImportMapModel& m_model;
};

}  // namespace

// None of these pointers owns its object: the grid is the Qt parent of model and view, and the
// view that of the delegate.
struct TMappingGrid::Private {
    TDbImportMapModel* model = nullptr;
    MapTableView* view = nullptr;
    DestinationDelegate* delegate = nullptr;
};

TMappingGrid::TMappingGrid(QWidget* parent) : QWidget(parent), d(std::make_unique<Private>())
{
    d->model = new TDbImportMapModel(this);
    d->view = new MapTableView(this);
    d->view->setModel(d->model);
    // The delegate takes a reference to the model, so the model has to be created first.
    d->delegate = new DestinationDelegate(*d->model, d->view);
    d->view->setItemDelegateForColumn(1, d->delegate);
    d->view->setSelectionBehavior(QAbstractItemView::SelectItems);
    d->view->setSelectionMode(QAbstractItemView::SingleSelection);
    // CurrentChanged opens the drop-down as soon as a cell becomes current, without a further
    // click or key.
    d->view->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked |
                             QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed);
    d->view->verticalHeader()->hide();
    d->view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    d->view->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(d->view);
}

// Defined here because the unique_ptr needs the complete Private to delete it, and the header only
// declares that type.
TMappingGrid::~TMappingGrid() = default;

TDbImportMapModel& TMappingGrid::Model() const { return *d->model; }

QTableView& TMappingGrid::View() const { return *d->view; }

void TMappingGrid::SetEditable(bool editable)
{
    d->model->SetEditable(editable);
}

void TMappingGrid::SetEmptyText(const QString& text)
{
    d->view->emptyText = text;
    // Changing the string alone triggers no painting, so the viewport is asked for it.
    d->view->viewport()->update();
}

QString TMappingGrid::EmptyText() const { return d->view->emptyText; }

// createEditor reads the count, so a change applies to the next editor opened. Values below 1
// become 1.
void TMappingGrid::SetDropDownCount(int count) { d->delegate->dropDownCount = std::max(1, count); }

int TMappingGrid::DropDownCount() const { return d->delegate->dropDownCount; }

// Handles Delete while the view itself has the focus; with an open editor the key reaches the
// delegate's filter instead. The destination of the current row is emptied whichever column is
// current. A grid that is not editable passes the key on.
bool TMappingGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == d->view && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        const QModelIndex current = d->view->currentIndex();
        if (current.isValid() && d->model->Editable()) {
            d->model->SetDestination(current.row(), QString());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace zv
