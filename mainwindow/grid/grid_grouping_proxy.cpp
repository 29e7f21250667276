/*
 * Turns the flat rows of a dataset model into a flat list or a tree of group nodes, and reads cell
 * texts, check states and images through the column settings. build() makes the tree. An index
 * made for a view carries its parent's node, from which parent(), Level() and RecordIndex() work;
 * m_recordPlace leads back from a record to its row. build() frees the old nodes, so after
 * construction it runs inside a model reset or between beginArrangedChange() and
 * endArrangedChange(). Edits go to the dataset model, and rows move when it reports the change.
 */
#include "mainwindow/grid/grid_grouping_proxy.h"

#include <algorithm>
#include <numeric>

#include <QBrush>
#include <QDateTime>
#include <QGuiApplication>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QPixmap>

#include "database/dataaccess/dataset.h"
#include "database/dataaccess/dataset_model.h"
#include "foundation/exceptions.h"
#include "foundation/ui/image_lists.h"

namespace zv {

// One group of the tree, or the root. A node above the last grouping level fills groups, a node at
// the last level fills records. Nodes live on the heap behind unique_ptr, so the raw pointers in
// indexes, parent, byKey and m_recordPlace stay valid while the groups vector grows or is sorted.
struct TGridGroupingProxy::Node {
    Node* parent = nullptr;
    int depth = 0;  // 0: the root; d: a group of the d-th grouping column
    int row = 0;    // position among the parent's groups
    QVariant key;
    // The first record put into the group, in sorted order; groupText() shows its cell text for
    // keys it doesn't format itself.
    int firstRecord = -1;
    int count = 0;  // data rows below
    std::vector<std::unique_ptr<Node>> groups;
    // Dataset row numbers in display order, valid until the dataset inserts or removes rows; the
    // tree is then rebuilt.
    std::vector<int> records;
    QHash<QString, Node*> byKey;  // only while building
};

// A persistent row remembered across a change of the arrangement.
struct TGridGroupingProxy::Place {
    // Being persistent in the dataset model, it shifts with inserted and removed rows and turns
    // invalid when its own row goes, which a plain row number would not.
    QPersistentModelIndex record;  // of the dataset model, for a data row
    QVariantList groupPath;        // the keys down to a group row
    bool isData = false;
    int column = 0;
};

namespace {

// Decides whether two values compare by amount. Types not listed, booleans among them, are
// compared as text.
bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isTemporal(const QVariant& v)
{
    return v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QTime;
}

// Orders values as a grid sorts them: empty values first, numbers and dates by their value,
// everything else as text in the locale's collation.
int compareValues(const QVariant& a, const QVariant& b)
{
    // An empty string counts as empty just like a null, so the two sort together as equals.
    const bool aNull = a.isNull() || (a.typeId() == QMetaType::QString && a.toString().isEmpty());
    const bool bNull = b.isNull() || (b.typeId() == QMetaType::QString && b.toString().isEmpty());
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    // Both sides must be numbers, so that 9 comes before 10. A number against a text falls through
    // to the text comparison.
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (isTemporal(a) && isTemporal(b)) {
        const QPartialOrdering o = QVariant::compare(a, b);
        return o == QPartialOrdering::Less ? -1 : (o == QPartialOrdering::Greater ? 1 : 0);
    }
    return QString::localeAwareCompare(a.toString(), b.toString());
}

// The text that identifies a group among its siblings, used as hash key in build() and to find
// groups again in endArrangedChange(). Null gets a control character of its own, so null and empty
// string form two groups. Milliseconds are kept so that date-times differing only there don't
// share a group.
QString keyText(const QVariant& key)
{
    if (key.isNull())
        return QStringLiteral("\x1e");
    if (key.typeId() == QMetaType::QDateTime)
        return key.toDateTime().toString(Qt::ISODateWithMs);
    return key.toString();
}

}  // namespace

// The reset, insert and remove signals are connected in both halves, because the handlers open a
// model change in the first and close it in the second. The first build() needs no reset around
// it, as no view can hold an index yet.
TGridGroupingProxy::TGridGroupingProxy(TDataSet* dataSet, TDataSetModel* source, const TGridColumnList* columns,
                                       const std::vector<TGroupSummaryItem>* summaries, QObject* parent)
    : QAbstractItemModel(parent), m_ds(dataSet), m_source(source), m_columns(columns), m_summaries(summaries),
      m_root(std::make_unique<Node>())
{
    connect(m_source, &QAbstractItemModel::modelAboutToBeReset, this, &TGridGroupingProxy::sourceAboutToBeReset);
    connect(m_source, &QAbstractItemModel::modelReset, this, &TGridGroupingProxy::sourceReset);
    connect(m_source, &QAbstractItemModel::rowsAboutToBeInserted, this,
            &TGridGroupingProxy::sourceRowsAboutToBeInserted);
    connect(m_source, &QAbstractItemModel::rowsInserted, this, &TGridGroupingProxy::sourceRowsInserted);
    connect(m_source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            &TGridGroupingProxy::sourceRowsAboutToBeRemoved);
    connect(m_source, &QAbstractItemModel::rowsRemoved, this, &TGridGroupingProxy::sourceRowsRemoved);
    connect(m_source, &QAbstractItemModel::dataChanged, this, &TGridGroupingProxy::sourceDataChanged);
    build();
}

// Defined here because destroying m_root needs the full Node type, which the header only declares.
TGridGroupingProxy::~TGridGroupingProxy() = default;

// ---------------------------------------------------------------- structure

TGridGroupingProxy::Node* TGridGroupingProxy::parentNode(const QModelIndex& index) const
{
    // The pointer is the node that contains the row, not the row's own node; use nodeOf() for a
    // group row's own node.
    return static_cast<Node*>(index.internalPointer());
}

TGridGroupingProxy::Node* TGridGroupingProxy::nodeOf(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return m_root.get();
    if (!arranged())
        return nullptr;
    // A node at the last grouping level holds records, and a data row has no node of its own, so
    // the answer is null there. With two grouping columns, rows inside a depth 2 node are data
    // rows.
    Node* p = parentNode(parent);
    if (p->depth >= GroupingColumnCount() || parent.row() >= int(p->groups.size()))
        return nullptr;
    return p->groups[size_t(parent.row())].get();
}

int TGridGroupingProxy::childCount(const Node* node) const
{
    if (!node)
        return 0;
    // Without arrangement the tree is an empty root, and the row count is read live from the
    // dataset model.
    if (!arranged())
        return node == m_root.get() ? m_source->rowCount() : 0;
    // With sorting but no grouping the root is already the last level (depth 0 of 0), so its
    // records are the top-level rows.
    return node->depth < GroupingColumnCount() ? int(node->groups.size()) : int(node->records.size());
}

QModelIndex TGridGroupingProxy::index(int row, int column, const QModelIndex& parent) const
{
    Node* node = nodeOf(parent);
    if (!node || row < 0 || column < 0 || row >= childCount(node) || column >= columnCount())
        return {};
    return createIndex(row, column, node);
}

QModelIndex TGridGroupingProxy::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    const Node* p = parentNode(child);
    if (p == m_root.get())
        return {};
    // The parent row is the group p itself, so its index must carry p's own parent. This relies on
    // Node::row, which build() sets after sorting the groups.
    return createIndex(p->row, 0, p->parent);
}

int TGridGroupingProxy::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention children hang below column 0 only.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return childCount(nodeOf(parent));
}

int TGridGroupingProxy::columnCount(const QModelIndex&) const
{
    return int(m_columns->size());
}

bool TGridGroupingProxy::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return rowCount() > 0;
    // A group is created when a record falls into it, so it has at least one child and needs no
    // counting.
    return !IsDataRow(parent);
}

QModelIndex TGridGroupingProxy::indexOfNode(const Node* node, int column) const
{
    if (!node || node == m_root.get())
        return {};
    return createIndex(node->row, column, node->parent);
}

int TGridGroupingProxy::Level(const QModelIndex& index) const
{
    if (!index.isValid())
        return -1;
    // The depth of the containing node is the row's level: with two grouping columns, top-level
    // groups sit in the root (0), subgroups in depth 1, and data rows in depth 2, which equals
    // GroupingColumnCount().
    return arranged() ? parentNode(index)->depth : 0;
}

bool TGridGroupingProxy::IsDataRow(const QModelIndex& index) const
{
    return index.isValid() && Level(index) == GroupingColumnCount();
}

int TGridGroupingProxy::RecordIndex(const QModelIndex& index) const
{
    if (!IsDataRow(index))
        return -1;
    if (!arranged())
        return index.row();
    const Node* p = parentNode(index);
    return index.row() < int(p->records.size()) ? p->records[size_t(index.row())] : -1;
}

QModelIndex TGridGroupingProxy::IndexOfRecord(int record, int column) const
{
    if (record < 0 || column < 0 || column >= columnCount())
        return {};
    if (!arranged())
        return record < m_source->rowCount() ? createIndex(record, column, m_root.get()) : QModelIndex();
    // A record beyond the last build() has no place yet and gets an invalid index.
    if (record >= int(m_recordPlace.size()) || !m_recordPlace[size_t(record)].first)
        return {};
    const auto& [node, row] = m_recordPlace[size_t(record)];
    return createIndex(row, column, node);
}

int TGridGroupingProxy::DataRowCount(const QModelIndex& index) const
{
    if (!index.isValid())
        return 0;
    if (IsDataRow(index))
        return 1;
    const Node* n = nodeOf(index.sibling(index.row(), 0));
    return n ? n->count : 0;
}

// ---------------------------------------------------------------- values

const TGridColumn* TGridGroupingProxy::column(int c) const
{
    // Gives null for a position outside the column list; the callers test for it rather than
    // checking the range themselves.
    return c >= 0 && c < int(m_columns->size()) ? (*m_columns)[size_t(c)].get() : nullptr;
}

QVariant TGridGroupingProxy::rawValue(int record, int c) const
{
    const TGridColumn* col = column(c);
    if (!col || FieldIndex(c) < 0 || !m_ds || !m_ds->Active())
        return {};
    try {
        return m_ds->RowValue(record, FieldIndex(c));
    } catch (const EZeError&) {
        // A value read when first asked for can fail; the dataset model logs it for the cell.
        return {};
    }
}

// The value a record is grouped by. With ByDate, 09:10 and 17:45 of one day share the key of that
// day. With ByHour, a time 14:35 gives the number 14 and a date-time gives the same day at 14:00,
// so equal hours of different days stay apart. Values that don't convert to a valid date-time keep
// their own value as key. A position without a column yields an empty key for each record, hence a
// single group.
QVariant TGridGroupingProxy::groupKey(int record, int c) const
{
    const TGridColumn* col = column(c);
    const QVariant value = rawValue(record, c);
    if (!col || value.isNull())
        return value;
    switch (col->DateTimeGrouping) {
    case TDateTimeGrouping::ByDate:
        if (value.canConvert<QDateTime>() && value.toDateTime().isValid())
            return value.toDateTime().date();
        break;
    case TDateTimeGrouping::ByHour:
        if (value.typeId() == QMetaType::QTime)
            return value.toTime().hour();
        if (value.canConvert<QDateTime>() && value.toDateTime().isValid()) {
            const QDateTime dt = value.toDateTime();
            return QDateTime(dt.date(), QTime(dt.time().hour(), 0));
        }
        break;
    case TDateTimeGrouping::Default:
        break;
    }
    return value;
}

// Columns sorted by display text go through data() with a bare index, because build() calls this
// after clearing m_recordPlace, when no real index for the record exists.
QVariant TGridGroupingProxy::sortValue(int record, int c) const
{
    const TGridColumn* col = column(c);
    if (col && col->SortsByDisplayText())
        return data(IndexOfRecordUnarranged(record, c), Qt::DisplayRole);
    return rawValue(record, c);
}

QString TGridGroupingProxy::groupText(const Node& node) const
{
    // A node at depth d belongs to the d-th grouping column, which is list position d - 1.
    const int c = m_groupColumns.value(node.depth - 1, -1);
    const TGridColumn* col = column(c);
    if (!col)
        return {};
    QString value;
    if (node.key.typeId() == QMetaType::QDate) {
        value = DateTimeDisplayText(QDateTime(node.key.toDate(), QTime(0, 0)), ftDate);
    } else if (col->DateTimeGrouping == TDateTimeGrouping::ByHour && node.key.typeId() == QMetaType::QDateTime) {
        // Hour keys are written as the day plus a padded hour, so 9 o'clock reads as 09:00 after
        // the date.
        const QDateTime dt = node.key.toDateTime();
        value = DateTimeDisplayText(QDateTime(dt.date(), QTime(0, 0)), ftDate) +
                QStringLiteral(" %1:00").arg(dt.time().hour(), 2, 10, QLatin1Char('0'));
    } else if (col->DateTimeGrouping == TDateTimeGrouping::ByHour && isNumber(node.key)) {
        value = QStringLiteral("%1:00").arg(node.key.toInt(), 2, 10, QLatin1Char('0'));
    } else {
        // Other keys show the cell text of the group's first record, so the column's display
        // settings and its OnGetDisplayText handler apply to group rows too.
        value = data(IndexOfRecordUnarranged(node.firstRecord, c), Qt::DisplayRole).toString();
    }
    QString text = col->Caption + QStringLiteral(" : ") + value;
    QStringList summaries;
    for (const TGroupSummaryItem& item : *m_summaries)
        summaries << item.Text(node.count);
    if (!summaries.isEmpty())
        text += QStringLiteral(" (") + summaries.join(QStringLiteral("; ")) + u')';
    return text;
}

QModelIndex TGridGroupingProxy::IndexOfRecordUnarranged(int record, int column) const
{
    // An index that only carries the record for reading its cell (never handed to a view).
    return record < 0 ? QModelIndex() : createIndex(record, column, nullptr);
}

QVariant TGridGroupingProxy::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // Cells read for sorting and group texts come without a parent node.
    const bool bare = index.internalPointer() == nullptr;
    // A group row has one text, in column 0, and answers no other role. Bare indexes must skip
    // this test, since IsDataRow() would follow their null pointer once the rows are arranged.
    if (!bare && !IsDataRow(index)) {
        if (index.column() == 0 && role == Qt::DisplayRole) {
            const Node* n = nodeOf(index);
            return n ? groupText(*n) : QString();
        }
        return {};
    }
    const int record = bare ? index.row() : RecordIndex(index);
    const TGridColumn* col = column(index.column());
    if (!col || record < 0)
        return {};
    const TGridEditProperties* props = col->Properties.get();
    switch (role) {
    case Qt::DisplayRole: {
        // An unbound column stays empty, and its OnGetDisplayText handler is not called.
        if (FieldIndex(index.column()) < 0)
            return QString();
        QString text = m_source->data(m_source->index(record, FieldIndex(index.column()))).toString();
        if (props)
            text = props->DisplayText(rawValue(record, index.column()), text);
        // The handler comes last and may replace the finished text. It receives the dataset row,
        // not the row in the view.
        if (col->OnGetDisplayText)
            col->OnGetDisplayText(record, text);
        return text;
    }
    case Qt::EditRole:
        return rawValue(record, index.column());
    case Qt::CheckStateRole: {
        if (!props || props->Kind != TGridEditorKind::CheckBox)
            return {};
        // Checked and unchecked values are compared as text, so a number 1 matches the setting
        // "1".
        const QString v = rawValue(record, index.column()).toString();
        if (v == props->ValueChecked)
            return Qt::Checked;
        // A value matching neither setting shows as grey only when AllowGrayed is set and
        // NullAsUnchecked is not; otherwise it shows as unchecked.
        if (v == props->ValueUnchecked || props->NullAsUnchecked || !props->AllowGrayed)
            return Qt::Unchecked;
        return Qt::PartiallyChecked;
    }
    case Qt::DecorationRole: {
        if (!props)
            return {};
        if (props->Kind == TGridEditorKind::ImageCombo) {
            const int image = props->ImageIndexOf(rawValue(record, index.column()));
            return props->Images && image >= 0 ? props->Images->Icon(image) : QIcon();
        }
        if (props->Kind == TGridEditorKind::Image) {
            // The field holds an encoded image file. Bytes that Qt cannot decode give no
            // decoration.
            const QImage image = QImage::fromData(rawValue(record, index.column()).toByteArray());
            return image.isNull() ? QVariant() : QVariant(QPixmap::fromImage(image));
        }
        return {};
    }
    case Qt::ForegroundRole:
        if (col->ReadOnlyStyle)
            return QBrush(QGuiApplication::palette().color(QPalette::Disabled, QPalette::Text));
        return {};
    case Qt::TextAlignmentRole:
        if (props && props->VertCentered)
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

QVariant TGridGroupingProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    const TGridColumn* col = orientation == Qt::Horizontal ? column(section) : nullptr;
    if (!col)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return col->HeaderCaptionVisible ? col->Caption : QString();
    // The tooltip gives the caption even when the header hides it.
    case Qt::ToolTipRole:
        return col->Caption;
    case Qt::TextAlignmentRole:
        return int(col->HeaderAlignment);
    case Qt::DecorationRole:
        if (col->HeaderImageIndex >= 0 && col->Properties && col->Properties->Images)
            return col->Properties->Images->Icon(col->HeaderImageIndex);
        return {};
    default:
        return {};
    }
}

// A cell can be edited when the dataset model allows it and the column is bound and not read-only.
// A check box is made checkable instead of editable, so a click arrives in setData() as
// CheckStateRole and no editor opens. Image cells stay selectable but get neither flag.
Qt::ItemFlags TGridGroupingProxy::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!IsDataRow(index))
        return f;
    const TGridColumn* col = column(index.column());
    const int record = RecordIndex(index);
    if (!col || FieldIndex(index.column()) < 0 || record < 0)
        return f;
    if (!m_source->flags(m_source->index(record, FieldIndex(index.column()))).testFlag(Qt::ItemIsEditable))
        return f;
    const TGridEditProperties* props = col->Properties.get();
    if (props && props->ReadOnly)
        return f;
    if (props && props->Kind == TGridEditorKind::CheckBox)
        return f | Qt::ItemIsUserCheckable;
    if (props && props->Kind == TGridEditorKind::Image)
        return f;
    return f | Qt::ItemIsEditable;
}

bool TGridGroupingProxy::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const TGridColumn* col = column(index.column());
    const int record = RecordIndex(index);
    if (!col || FieldIndex(index.column()) < 0 || record < 0)
        return false;
    const QModelIndex cell = m_source->index(record, FieldIndex(index.column()));
    if (role == Qt::CheckStateRole) {
        if (!col->Properties || col->Properties->Kind != TGridEditorKind::CheckBox)
            return false;
        // Any state other than Checked writes the unchecked value.
        const bool checked = value.toInt() == Qt::Checked;
        return m_source->setData(cell, checked ? col->Properties->ValueChecked : col->Properties->ValueUnchecked);
    }
    if (role != Qt::EditRole)
        return false;
    // The row isn't moved here; sourceDataChanged() does that once the dataset model signals the
    // new value.
    return m_source->setData(cell, value);
}

bool TGridGroupingProxy::canFetchMore(const QModelIndex& parent) const
{
    // Only the top level can grow, also when grouped. Fetched rows come in through the insert
    // signals and are sorted into their groups from there.
    return !parent.isValid() && m_source->canFetchMore(QModelIndex());
}

void TGridGroupingProxy::fetchMore(const QModelIndex& parent)
{
    if (!parent.isValid())
        m_source->fetchMore(QModelIndex());
}

// ---------------------------------------------------------------- arranging

int TGridGroupingProxy::FieldIndex(int column) const
{
    // Reads the table made by the last build(), so a changed column list takes effect after the
    // next one.
    return column >= 0 && column < int(m_fields.size()) ? m_fields[size_t(column)] : -1;
}

void TGridGroupingProxy::resolveFields()
{
    // Starting from -1 leaves every column unbound when the dataset is closed.
    m_fields.assign(m_columns->size(), -1);
    if (!m_ds || !m_ds->Active())
        return;
    for (size_t c = 0; c < m_columns->size(); ++c) {
        const QString& name = (*m_columns)[c]->FieldName();
        // FieldNo() counts from 1, while the dataset model's columns and RowValue() are addressed
        // from 0.
        if (const TField* f = name.isEmpty() ? nullptr : m_ds->FindField(name))
            m_fields[c] = f->FieldNo() - 1;
    }
}

// Rebuilds field table, tree and record places from the dataset's current rows. All earlier
// indexes point into the freed tree afterwards, so the caller must have announced a reset or a
// layout change. Without arrangement it stops after the field table, leaving an empty root and no
// places.
void TGridGroupingProxy::build()
{
    resolveFields();
    m_root = std::make_unique<Node>();
    m_recordPlace.clear();
    if (!arranged())
        return;
    const int n = m_source->rowCount();
    std::vector<int> order(size_t(std::max(n, 0)));
    std::iota(order.begin(), order.end(), 0);
    if (m_sortColumn >= 0) {
        // Sort values are read once per record, since reading one may format a display text and
        // the sort compares each record many times.
        std::vector<QVariant> values(order.size());
        for (int r = 0; r < n; ++r)
            values[size_t(r)] = sortValue(r, m_sortColumn);
        const bool descending = m_sortOrder == Qt::DescendingOrder;
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = compareValues(values[size_t(a)], values[size_t(b)]);
            // Descending turns the comparison round instead of reversing the result, so equal
            // values keep the dataset's order both ways. Values 3, 1, 3 in records 0, 1, 2 give 1,
            // 0, 2 ascending and 0, 2, 1 descending. Empty values come last when descending.
            return descending ? c > 0 : c < 0;
        });
    }
    const int groups = GroupingColumnCount();
    // Each record walks down from the root, one level per grouping column, creating groups as
    // needed. A record with keys A and 2 raises the count of the root, of group A and of subgroup
    // 2 within A, and is stored in that subgroup. Records arrive in sorted order, so each group's
    // list is sorted as well.
    for (int record : order) {
        Node* node = m_root.get();
        ++node->count;
        for (int d = 0; d < groups; ++d) {
            const QVariant key = groupKey(record, m_groupColumns[d]);
            const QString text = keyText(key);
            Node* child = node->byKey.value(text);
            if (!child) {
                auto made = std::make_unique<Node>();
                made->parent = node;
                made->depth = d + 1;
                made->key = key;
                made->firstRecord = record;
                child = made.get();
                node->byKey.insert(text, child);
                node->groups.push_back(std::move(made));
            }
            node = child;
            ++node->count;
        }
        node->records.push_back(record);
    }
    // Groups in the order of their values; rows and places fixed.
    m_recordPlace.assign(size_t(std::max(n, 0)), {nullptr, -1});
    std::vector<Node*> pending{m_root.get()};
    while (!pending.empty()) {
        Node* node = pending.back();
        pending.pop_back();
        node->byKey.clear();
        // Groups are ascending whatever the sort order, which applies to the data rows. Keys that
        // compare equal but differ in text, such as null and empty string, keep the order in which
        // they first appeared.
        std::stable_sort(node->groups.begin(), node->groups.end(),
                         [](const auto& a, const auto& b) { return compareValues(a->key, b->key) < 0; });
        for (size_t i = 0; i < node->groups.size(); ++i) {
            node->groups[i]->row = int(i);
            pending.push_back(node->groups[i].get());
        }
        for (size_t i = 0; i < node->records.size(); ++i)
            m_recordPlace[size_t(node->records[i])] = {node, int(i)};
    }
}

void TGridGroupingProxy::SetGroupColumns(const QList<int>& columns)
{
    // Rows change their parents: the view restores its selection by the records' keys.
    beginResetModel();
    m_groupColumns = columns;
    build();
    endResetModel();
}

void TGridGroupingProxy::sort(int column, Qt::SortOrder order)
{
    // Without a sort column the order has no meaning, so a repeated -1 is ignored even if the
    // order differs.
    if (column == m_sortColumn && (column < 0 || order == m_sortOrder))
        return;
    // Must come before the members change: arranged() depends on m_sortColumn, and the old rows
    // can only be read with the old setting.
    beginArrangedChange();
    m_sortColumn = column < columnCount() ? column : -1;
    m_sortOrder = order;
    endArrangedChange();
}

void TGridGroupingProxy::beginArrangedChange()
{
    // Emitted before the list is taken, so that persistent indexes which views create in answer to
    // it are included.
    emit layoutAboutToBeChanged();
    m_changing = true;
    m_pendingIndexes = persistentIndexList();
    m_pendingPlaces.clear();
    m_pendingPlaces.reserve(size_t(m_pendingIndexes.size()));
    for (const QModelIndex& idx : m_pendingIndexes) {
        Place place;
        place.column = idx.column();
        place.isData = IsDataRow(idx);
        if (place.isData) {
            place.record = QPersistentModelIndex(m_source->index(RecordIndex(idx), 0));
        } else {
            // Walking up from the group and prepending gives the keys from the outermost group to
            // the group itself.
            for (const Node* n = nodeOf(idx.sibling(idx.row(), 0)); n && n != m_root.get(); n = n->parent)
                place.groupPath.prepend(n->key);
        }
        m_pendingPlaces.push_back(std::move(place));
    }
}

// Builds the new tree and gives each remembered index its new row. The list `to` must get exactly
// one entry per pending index, in the same order, because Qt pairs the two lists by position; a
// row that is gone gets an invalid index.
void TGridGroupingProxy::endArrangedChange()
{
    build();
    QModelIndexList to;
    to.reserve(m_pendingIndexes.size());
    for (const Place& place : m_pendingPlaces) {
        if (place.isData) {
            to << (place.record.isValid() ? IndexOfRecord(place.record.row(), place.column) : QModelIndex());
            continue;
        }
        const Node* node = m_root.get();
        // Follows the remembered keys down one level at a time. Keys are matched by keyText(), as
        // in build(); if one level has no such group, the group row has vanished.
        for (const QVariant& key : place.groupPath) {
            const Node* next = nullptr;
            for (const auto& g : node->groups)
                if (keyText(g->key) == keyText(key)) {
                    next = g.get();
                    break;
                }
            node = next;
            if (!node || node->depth > GroupingColumnCount())
                break;
        }
        to << (node && node != m_root.get() ? indexOfNode(node, place.column) : QModelIndex());
    }
    changePersistentIndexList(m_pendingIndexes, to);
    m_pendingIndexes.clear();
    m_pendingPlaces.clear();
    m_changing = false;
    emit layoutChanged();
}

// ---------------------------------------------------------------- following the dataset model

void TGridGroupingProxy::sourceAboutToBeReset()
{
    beginResetModel();
}

void TGridGroupingProxy::sourceReset()
{
    build();
    endResetModel();
}

void TGridGroupingProxy::sourceRowsAboutToBeInserted(const QModelIndex&, int first, int last)
{
    // Arranged rows can land anywhere, so a layout change replaces the insert. Unarranged rows
    // match the dataset's one to one, and the range passes through.
    if (arranged())
        beginArrangedChange();
    else
        beginInsertRows(QModelIndex(), first, last);
}

void TGridGroupingProxy::sourceRowsInserted(const QModelIndex&, int, int)
{
    // m_changing tells which kind of change was opened, so the end call matches the begin call.
    if (m_changing)
        endArrangedChange();
    else
        endInsertRows();
}

void TGridGroupingProxy::sourceRowsAboutToBeRemoved(const QModelIndex&, int first, int last)
{
    // The places must be noted before the rows go, while the old tree and the dataset's row
    // numbers still agree.
    if (arranged())
        beginArrangedChange();
    else
        beginRemoveRows(QModelIndex(), first, last);
}

void TGridGroupingProxy::sourceRowsRemoved(const QModelIndex&, int, int)
{
    if (m_changing)
        endArrangedChange();
    else
        endRemoveRows();
}

void TGridGroupingProxy::sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                           const QList<int>&)
{
    if (!topLeft.isValid() || columnCount() == 0)
        return;
    const int last = columnCount() - 1;
    if (!arranged()) {
        // The whole row is reported, since dataset columns and view columns have different
        // positions and a field may show in several columns.
        emit dataChanged(index(topLeft.row(), 0), index(bottomRight.row(), last));
        return;
    }
    // A record that now belongs to another group or another sort position moves; any other
    // change stays in its row.
    bool moved = false;
    for (int record = topLeft.row(); record <= bottomRight.row() && !moved; ++record) {
        // A record without a place forces a rebuild.
        if (record >= int(m_recordPlace.size()) || !m_recordPlace[size_t(record)].first) {
            moved = true;
            break;
        }
        const auto& [node, row] = m_recordPlace[size_t(record)];
        // The tree still holds the old keys while groupKey() reads the new values, so a difference
        // at any level means the record has changed its group.
        for (const Node* n = node; n && n != m_root.get() && !moved; n = n->parent)
            moved = keyText(groupKey(record, m_groupColumns[n->depth - 1])) != keyText(n->key);
        if (!moved && m_sortColumn >= 0) {
            const QVariant v = sortValue(record, m_sortColumn);
            // The record is compared with its direct neighbours in the same group, the sign
            // turning the test for descending order. With 10, 20, 30 ascending, changing 20 to 35
            // makes it greater than 30, so it moves; changing it to 30 leaves it in place.
            const int sign = m_sortOrder == Qt::DescendingOrder ? -1 : 1;
            if (row > 0 && sign * compareValues(sortValue(node->records[size_t(row - 1)], m_sortColumn), v) > 0)
                moved = true;
            if (row + 1 < int(node->records.size()) &&
                sign * compareValues(v, sortValue(node->records[size_t(row + 1)], m_sortColumn)) > 0)
                moved = true;
        }
    }
    if (moved) {
        // Nothing is inserted or removed, so both halves run at once, and views keep their
        // selection and current row through the remapped indexes.
        beginArrangedChange();
        endArrangedChange();
        return;
    }
    for (int record = topLeft.row(); record <= bottomRight.row(); ++record) {
        const QModelIndex first = IndexOfRecord(record, 0);
        if (first.isValid())
            emit dataChanged(first, first.sibling(first.row(), last));
    }
}

}  // namespace zv
