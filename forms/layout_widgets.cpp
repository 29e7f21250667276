/*
 * Draws bevel lines, evaluates typed calculations, and fills combo boxes from a data source or a
 * pick list. The lookup box puts a sorting proxy over a model of the data set, and the proxy's
 * rows are the rows of the box. Its selection is therefore carried across a rebuild as a key text,
 * never as a row number. For pick lists, the items are stored in the box first, and the delegate
 * then reads them back from the index while painting. The image list is held as a plain pointer
 * both by the box and by its delegate.
 */
#include "forms/layout_widgets.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <qdrawutil.h>

#include "database/dataaccess/dataset.h"
#include "database/dataaccess/dataset_model.h"
#include "database/pick_item_ex.h"
#include "forms/layout_control_rules.h"
#include "forms/layout_line.h"
#include "forms/pick_tree_building.h"
#include "forms/pick_tree_items.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/image_lists.h"

// A combo box keeps the images of its pick list beside it; the list outlives the box (see
// TSvgImageList).
Q_DECLARE_METATYPE(const zv::TSvgImageList*)

namespace zv {

namespace {

// The list of a lookup: sorted by the shown field by the user's locale, with each field's
// caption centred above its column.
class TLookupListModel : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // Only what views show is changed here: the source model keeps the raw field names in its
    // headers, and columnOf searches those, not these captions.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
            return int(Qt::AlignCenter);
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return FieldCaption(QSortFilterProxyModel::headerData(section, orientation, role).toString());
        return QSortFilterProxyModel::headerData(section, orientation, role);
    }
};

constexpr char kPickImagesProperty[] = "zvPickImages";

// Text starts this far from the left edge of a row, or behind its image.
constexpr int kItemTextIndent = 3;
constexpr int kItemImageGap = 6;

}  // namespace

// ---------------------------------------------------------------- TBevel

TBevelShape BevelShapeOfTag(int tag)
{
    // The plain frame tag and any unlisted tag come out as a frame, so the result is always a
    // drawable shape.
    switch (tag) {
    case kTagFrame + 1:
        return bsTopLine;
    case kTagFrame + 2:
        return bsBottomLine;
    case kTagFrame + 3:
        return bsLeftLine;
    case kTagRightLine:
        return bsRightLine;
    default:
        return bsFrame;
    }
}

TBevel::TBevel(QWidget* parent) : QWidget(parent) {}

void TBevel::SetShape(TBevelShape shape)
{
    m_shape = shape;
    update();
}

void TBevel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = rect();
    switch (m_shape) {
    case bsFrame:
        qDrawShadeRect(&painter, r, palette(), true, 1);
        return;
    case bsTopLine:
        qDrawShadeLine(&painter, r.left(), r.top(), r.right(), r.top(), palette(), true, 1);
        return;
    case bsBottomLine:
        qDrawShadeLine(&painter, r.left(), r.bottom() - 1, r.right(), r.bottom() - 1, palette(), true, 1);
        return;
    case bsLeftLine:
        qDrawShadeLine(&painter, r.left(), r.top(), r.left(), r.bottom(), palette(), true, 1);
        return;
    case bsRightLine:
        qDrawShadeLine(&painter, r.right() - 1, r.top(), r.right() - 1, r.bottom(), palette(), true, 1);
        return;
    }
}

// ---------------------------------------------------------------- TCalcEdit

TCalcEdit::TCalcEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::editingFinished, this, [this] { Calculate(); });
}

// Returns false and leaves the text alone when it does not evaluate. Fifteen significant digits
// hide binary rounding: 0.30000000000000004 is shown as 0.3, with the decimal sign of the default
// locale. An unchanged result returns before any signal, so finishing the edit twice hands the
// value over once.
bool TCalcEdit::Calculate()
{
    const std::optional<double> value = EvaluateCalcText(text());
    if (!value)
        return false;
    const QString result = QLocale().toString(*value, 'g', 15);
    if (result == text())
        return true;
    // setText emits textChanged but not textEdited, hence the explicit signal after it.
    setText(result);
    // The value is the user's: a bound edit hands it to its field.
    emit textEdited(result);
    return true;
}

// ---------------------------------------------------------------- TLookupComboBox

TLookupComboBox::TLookupComboBox(QWidget* parent) : QComboBox(parent) {}

// The source keeps this box as a client, so it must be told before the box goes. A source that
// went first has already set the pointer to null in dataSourceDestroyed.
TLookupComboBox::~TLookupComboBox()
{
    if (m_source)
        m_source->RemoveClient(this);
}

// Without list fields the key field itself is shown. The box leaves the old source before it joins
// the new one, and afterwards nothing is selected, so a key has to be set after this call.
void TLookupComboBox::SetListSource(TDataSource* source, const QString& keyField, const QStringList& listFields,
                                    bool columns)
{
    if (m_source)
        m_source->RemoveClient(this);
    m_source = source;
    m_keyField = keyField;
    m_listFields = listFields.isEmpty() ? QStringList{keyField} : listFields;
    m_columns = columns;
    if (m_source)
        m_source->AddClient(this);
    rebuild();
}

// The key is read before the rebuild, which drops both the old rows and the selection. A key the
// new data set lacks leaves the box without a selection.
void TLookupComboBox::dataSetReplaced(TDataSource&)
{
    const QString key = KeyValue();
    rebuild();
    SetKeyValue(key);
}

// The pointer is cleared first, so that rebuild finds no data set and installs an empty model.
void TLookupComboBox::dataSourceDestroyed(TDataSource&)
{
    m_source = nullptr;
    rebuild();
}

// Compares without case and returns -1 for an unknown field or without a data set. The proxy
// filters no columns, so the number is valid in both models.
int TLookupComboBox::columnOf(const QString& fieldName) const
{
    if (!m_model)
        return -1;
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (m_model->headerData(c, Qt::Horizontal).toString().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// Both pointers stay null without a data set, and the other methods test them for that. The box
// knows only the proxy, so the data set model beneath it has to be deleted here, after setModel
// has let the old proxy go.
void TLookupComboBox::rebuild()
{
    TDataSet* dataSet = m_source ? m_source->DataSet() : nullptr;
    TDataSetModel* previousModel = m_model;
    m_model = nullptr;
    m_sorted = nullptr;
    // The box deletes a model of its own when it gets another one.
    if (!dataSet) {
        setModel(new QStandardItemModel(this));
    } else {
        m_model = new TDataSetModel(dataSet, this);
        m_sorted = new TLookupListModel(this);
        m_sorted->setSourceModel(m_model);
        m_sorted->setSortLocaleAware(true);
        m_sorted->setSortCaseSensitivity(Qt::CaseInsensitive);
        m_sorted->setDynamicSortFilter(true);
        setModel(m_sorted);
        const int shown = columnOf(m_listFields.value(0));
        if (shown >= 0)
            m_sorted->sort(shown, Qt::AscendingOrder);
        // An unknown first list field falls back to column 0, and the rows then stay in data set
        // order.
        setModelColumn(qMax(shown, 0));
        if (m_columns)
            showColumns(shown);
    }
    if (previousModel)
        previousModel->deleteLater();
    // setModel may select the first row by itself; a lookup starts with none.
    setCurrentIndex(-1);
}

// Needs the proxy already set on the box, because setView passes that model to the table and the
// header has no sections before. The box owns the table from then on.
void TLookupComboBox::showColumns(int shown)
{
    auto* table = new QTableView;
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    setView(table);
    QHeaderView* header = table->horizontalHeader();
    for (int c = 0; c < m_model->columnCount(); ++c)
        table->setColumnHidden(c, true);
    int visualIndex = 0;
    for (const QString& field : m_listFields) {
        const int column = columnOf(field);
        if (column < 0)
            continue;
        table->setColumnHidden(column, false);
        // The visual index is looked up anew because each move shifts the others. With columns Id,
        // Code, Name and list fields Name, Code, the first move gives Name, Id, Code and the
        // second Name, Code, Id, with Id hidden.
        header->moveSection(header->visualIndex(column), visualIndex++);
    }
    header->setSortIndicatorShown(shown >= 0);
    // Only draws the arrow; the proxy has done the sorting.
    if (shown >= 0)
        header->setSortIndicator(shown, Qt::AscendingOrder);
}

// Empty without a selection. When the key field is not in the data set, the shown text serves as
// the key, and SetKeyValue compares the same way.
QString TLookupComboBox::KeyValue() const
{
    const int row = currentIndex();
    if (row < 0 || !m_sorted)
        return {};
    const int key = columnOf(m_keyField);
    if (key < 0)
        return currentText();
    return m_sorted->index(row, key).data().toString();
}

// Matches the exact text, case included. Of duplicate keys the first in sorted order wins; an
// empty or unknown key clears the selection.
void TLookupComboBox::SetKeyValue(const QString& keyValue)
{
    const int key = columnOf(m_keyField);
    int found = -1;
    if (m_sorted && !keyValue.isEmpty()) {
        for (int row = 0; row < m_sorted->rowCount() && found < 0; ++row) {
            const QString text = key < 0 ? m_sorted->index(row, modelColumn()).data().toString()
                                         : m_sorted->index(row, key).data().toString();
            if (text == keyValue)
                found = row;
        }
    }
    setCurrentIndex(found);
}

QAbstractItemView* TLookupComboBox::ColumnView() const
{
    return m_columns && m_sorted ? view() : nullptr;
}

// ---------------------------------------------------------------- pick lists of combo boxes

int PickItemRole()
{
    return TPickTreeItem::kPickItemRole;
}

// Keeps the selected text across the refill. Signals are blocked while the list is rebuilt, and
// the index is left at -1 so that restoring even row 0 counts as a change and is signalled. The
// search ignores case; a text no longer listed survives only in an editable box.
void SetComboItems(QComboBox& box, const TPickLines& lines)
{
    const QString selected = box.currentText();
    {
        const QSignalBlocker blocker(box);
        box.clear();
        for (int i = 0; i < lines.Count(); ++i) {
            box.addItem(lines.Strings(i));
            if (const TPickLines::ItemRef& item = lines.SharedItem(i))
                box.setItemData(i, PickItemData(item), PickItemRole());
        }
        box.setCurrentIndex(-1);
    }
    const int index = box.findText(selected, Qt::MatchFixedString);
    if (index >= 0)
        box.setCurrentIndex(index);
    else if (box.isEditable())
        box.setEditText(selected);
}

// Plain lists get a new standard delegate too, so that a box filled with extended items before
// does not go on drawing them that way.
void SetComboPickList(QComboBox& box, const TPickLines& lines, bool extendedItems, const TSvgImageList* images)
{
    SetComboItems(box, lines);
    box.setProperty(kPickImagesProperty, QVariant::fromValue(images));
    QAbstractItemDelegate* previous = box.itemDelegate();
    if (extendedItems)
        box.setItemDelegate(new TPickListItemDelegate(images, &box));
    else
        box.setItemDelegate(new QStyledItemDelegate(&box));
    // The box forgets the delegate it replaces; one of its own goes with it.
    if (previous && previous->parent() == &box)
        previous->deleteLater();
}

// Null for a box that never had a pick list set.
const TSvgImageList* ComboPickImages(const QComboBox& box)
{
    return box.property(kPickImagesProperty).value<const TSvgImageList*>();
}

void DrawPickListItem(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                      const TSvgImageList* images)
{
    QStyleOptionViewItem style = option;
    const TPickLines::ItemRef item = PickItemOf(index);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    QBrush background = selected ? option.palette.highlight() : option.palette.base();
    if (item) {
        style.backgroundBrush = background;
        // The style starts with the row's normal or selected background, and the brush is read
        // back because the item's style may replace it.
        ApplyPickItemStyle(style, *item);
        background = style.backgroundBrush;
    }
    const QRect r = option.rect;
    painter.save();
    painter.fillRect(r, background);
    int textLeft = r.left() + kItemTextIndent;
    if (item && images && item->ImageIndex >= 0) {
        const QRect square(r.left(), r.top(), r.height(), r.height());
        // Scaled to the square, whatever sizes the image comes in.
        painter.drawPixmap(square, images->Icon(item->ImageIndex).pixmap(square.size()));
        textLeft = r.left() + r.height() + kItemImageGap;
    }
    painter.setFont(style.font);
    // On a selected row the highlight text colour takes precedence over the item's own.
    painter.setPen(selected ? option.palette.color(QPalette::HighlightedText) : style.palette.color(QPalette::Text));
    // In a row 100 wide and 20 high starting at 0, text begins at 26 behind an image and is 99 -
    // 26 + 1 = 74 wide. The lower limit of 0 covers rows narrower than the image.
    const QRect textRect(textLeft, r.top(), qMax(0, r.right() - textLeft + 1), r.height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     index.data(Qt::DisplayRole).toString());
    painter.restore();
}

TPickListItemDelegate::TPickListItemDelegate(const TSvgImageList* images, QObject* parent)
    : QStyledItemDelegate(parent), m_images(images)
{
}

void TPickListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The flag belongs to the delegate, not to a row, so one failing item switches every row to
    // standard drawing, beginning with the one being painted.
    if (m_ownerDrawing) {
        try {
            DrawPickListItem(*painter, option, index, m_images);
            return;
        } catch (...) {
            // An item that cannot be drawn in its own style would fail again on every repaint:
            // the box draws its items itself from now on.
            m_ownerDrawing = false;
        }
    }
    QStyledItemDelegate::paint(painter, option, index);
}

}  // namespace zv
