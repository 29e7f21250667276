/*
 * Shows a dataset in a tree view through two stacked models, a dataset model and a grouping proxy
 * over it, and keeps focus, selection and dataset position in step. A focus move by the user goes
 * through currentChanged to the dataset, and a move of the dataset comes back through
 * dataSetScrolled; m_syncing, the locate bracket and m_resetting stop one from answering the
 * other. Column changes only mark the columns dirty inside an update bracket and are applied by
 * applyColumns when the outermost one closes. The selection is held in m_selected beside Qt's
 * selection model, because its entries keep their order and their keys. Around a model reset,
 * aboutToReset saves keys and scroll position and afterReset finds the records again.
 */
#include "mainwindow/grid/grid_table_view.h"

#include <algorithm>

#include <QHash>
#include <QHeaderView>
#include <QItemSelection>
#include <QPainter>
#include <QScrollBar>
#include <QSet>

#include "database/dataaccess/dataset_model.h"
#include "foundation/exceptions.h"
#include "foundation/ui_seams.h"
#include "mainwindow/grid/grid_delegates.h"
#include "mainwindow/grid/grid_grouping_proxy.h"

namespace zv {

namespace {

// A key value as compared between rows: GUIDs and other texts without case.
QString keyText(const QVariant& key)
{
    // Each part of a compound key is closed by a separator, so that ("AB", "C") and ("A", "BC")
    // give different texts.
    if (key.typeId() == QMetaType::QVariantList) {
        QString text;
        for (const QVariant& part : key.toList())
            text += keyText(part) + u'\x1f';
        return text;
    }
    // A null key gets a text of its own, which keeps it apart from an empty text.
    return key.isNull() ? QStringLiteral("\x1e") : key.toString().toUpper();
}

// The rows as few ranges as possible: contiguous rows of one parent become one range, since the
// selection model merges each new range with every range it holds.
QItemSelection rowRanges(QModelIndexList rows, int lastColumn)
{
    // The merge below looks only at neighbours, so the rows must be ordered by parent first and
    // then by row. The list is taken by value because it is reordered here.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) {
        return a.parent() == b.parent() ? a.row() < b.row() : a.parent() < b.parent();
    });
    QItemSelection selection;
    for (qsizetype i = 0; i < rows.size();) {
        qsizetype j = i;
        // A range grows while the next row has the same parent and is at most one further down,
        // which also swallows duplicates. Rows 3, 4, 4, 6 of one parent become the ranges 3 to 4
        // and 6 to 6.
        while (j + 1 < rows.size() && rows.at(j + 1).parent() == rows.at(i).parent() &&
               rows.at(j + 1).row() <= rows.at(j).row() + 1)
            ++j;
        selection.select(rows.at(i), rows.at(j).sibling(rows.at(j).row(), lastColumn));
        i = j + 1;
    }
    return selection;
}

}  // namespace

TGridTableView::TGridTableView(const QString& name, QWidget* parent) : QTreeView(parent)
{
    setObjectName(name);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformRowHeights(true);
    setRootIsDecorated(false);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's built-in sorting stays off: a click goes to headerClicked, which can refuse it in grid
    // mode.
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    connect(header(), &QHeaderView::sectionClicked, this, &TGridTableView::headerClicked);
}

void TGridTableView::drawRow(QPainter* painter, const QStyleOptionViewItem& options, const QModelIndex& index) const
{
    QTreeView::drawRow(painter, options, index);
    if (!OnCustomDrawIndicatorCell || !m_proxy || !m_proxy->IsDataRow(index))
        return;
    // A copy: the handler may detach itself from the view.
    const TCustomDrawIndicatorCell handler = OnCustomDrawIndicatorCell;
    const QRect bounds(options.rect.left(), options.rect.top(), IndicatorWidth, options.rect.height());
    // The painter is shared with the rows drawn next, so whatever pen, brush or clipping the
    // handler sets is undone after it.
    painter->save();
    handler(*painter, bounds, index);
    painter->restore();
}

TGridTableView::~TGridTableView()
{
    // The view lets go of the model and the editors before they are freed.
    setModel(nullptr);
}

// ---------------------------------------------------------------- data

void TGridTableView::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == m_ds)
        return;
    m_selected.clear();
    setModel(nullptr);
    m_proxy.reset();
    m_model.reset();
    m_ds = dataSet;
    if (!m_ds)
        return;
    m_model = std::make_unique<TDataSetModel>(m_ds);
    m_proxy = std::make_unique<TGridGroupingProxy>(m_ds, m_model.get(), &m_columns, &m_summaries);
    setModel(m_proxy.get());
    // This connection belongs to the model object and ends with it, so a change of dataset needs
    // no disconnect.
    connect(m_model.get(), &TDataSetModel::currentRowChanged, this, &TGridTableView::dataSetScrolled);
    // After the view's own handling of a reset (connected by setModel).
    connect(m_proxy.get(), &QAbstractItemModel::modelAboutToBeReset, this, &TGridTableView::aboutToReset);
    connect(m_proxy.get(), &QAbstractItemModel::modelReset, this, &TGridTableView::afterReset);
    connect(m_proxy.get(), &QAbstractItemModel::rowsInserted, this, &TGridTableView::attachArrivedRows);
    // Only rows going away can leave a held row without its index.
    const auto pruneDue = [this] { m_pruneDue = true; };
    connect(m_proxy.get(), &QAbstractItemModel::rowsAboutToBeRemoved, this, pruneDue);
    connect(m_proxy.get(), &QAbstractItemModel::layoutAboutToBeChanged, this, pruneDue);
    connect(m_proxy.get(), &QAbstractItemModel::modelAboutToBeReset, this, pruneDue);
    // The fetch options are set before the columns are applied, so outside grid mode an open
    // dataset has been asked for its remaining rows by the time the groups are built.
    applyMode();
    m_columnsDirty = true;
    if (!UpdateLocked())
        applyColumns();
}

int TGridTableView::RecordCount() const
{
    return m_ds && m_ds->Active() ? m_ds->RecordCount() : 0;
}

// ---------------------------------------------------------------- updates

void TGridTableView::BeginUpdate()
{
    if (m_updateCount++ == 0)
        setUpdatesEnabled(false);
}

void TGridTableView::EndUpdate()
{
    // A call without a matching BeginUpdate is ignored, so the count cannot fall below zero.
    if (m_updateCount == 0 || --m_updateCount > 0)
        return;
    // The columns are applied while painting is still off, so the half-changed state is not shown.
    if (m_columnsDirty)
        applyColumns();
    setUpdatesEnabled(true);
}

// ---------------------------------------------------------------- columns

TGridColumn& TGridTableView::CreateColumn(const QString& name)
{
    m_columns.push_back(std::make_unique<TGridColumn>(name));
    m_columnsDirty = true;
    if (!UpdateLocked())
        applyColumns();
    // The list holds pointers, so the reference stays valid when further columns are added, until
    // this column is deleted.
    return *m_columns.back();
}

void TGridTableView::DeleteColumn(TGridColumn* column)
{
    const int i = ColumnIndex(column);
    if (i < 0)
        return;
    // The view forgets the column's editor before the column goes.
    setItemDelegateForColumn(i, nullptr);
    // The columns behind this one move down one position, so applyColumns has to hand out the
    // delegates again by their new positions.
    m_columns.erase(m_columns.begin() + i);
    m_columnsDirty = true;
    if (!UpdateLocked())
        applyColumns();
}

void TGridTableView::ClearColumns()
{
    // The delegates are taken away while ColumnCount still gives the old number of columns.
    for (int i = 0; i < ColumnCount(); ++i)
        setItemDelegateForColumn(i, nullptr);
    m_columns.clear();
    m_columnsDirty = true;
    if (!UpdateLocked())
        applyColumns();
}

TGridColumn* TGridTableView::ColumnByName(const QString& name) const
{
    for (const auto& c : m_columns)
        if (c->Name == name)
            return c.get();
    return nullptr;
}

TGridColumn* TGridTableView::ColumnByFieldName(const QString& fieldName) const
{
    for (const auto& c : m_columns)
        if (!c->FieldName().isEmpty() && c->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

void TGridTableView::HideColumnOfField(const QString& fieldName)
{
    TGridColumn* column = ColumnByFieldName(fieldName);
    if (!column)
        return;
    // The flag is stored as well as the view's hidden state, because applyColumns sets the hidden
    // state from it again.
    column->Visible = false;
    setColumnHidden(ColumnIndex(column), true);
}

void TGridTableView::FitColumnWidths()
{
    for (int i = 0; i < ColumnCount(); ++i)
        resizeColumnToContents(i);
}

int TGridTableView::ColumnIndex(const TGridColumn* column) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].get() == column)
            return int(i);
    return -1;
}

void TGridTableView::BindColumn(TGridColumn& column, const QString& fieldName)
{
    // The lookup is made for its exception alone and comes before the assignment, so a failed bind
    // leaves the column's old field name in place. Without an open dataset the name is taken
    // unchecked.
    if (!fieldName.isEmpty() && m_ds && m_ds->Active())
        m_ds->FieldByName(fieldName);
    column.m_fieldName = fieldName;
    m_columnsDirty = true;
    if (!UpdateLocked())
        applyColumns();
}

// Gives the positions of the grouped columns ordered by their group index. If column 0 has group
// index 1, column 1 has none (negative) and column 2 has 0, the result is 2, 0.
QList<int> TGridTableView::groupColumns() const
{
    std::vector<std::pair<int, int>> grouped;
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i]->m_groupIndex >= 0)
            grouped.emplace_back(m_columns[i]->m_groupIndex, int(i));
    std::sort(grouped.begin(), grouped.end());
    QList<int> list;
    for (const auto& g : grouped)
        list << g.second;
    return list;
}

// Brings view and proxy in line with m_columns: delegates, grouping, visibility and widths. It can
// run without a dataset, in which case only the delegates are renewed; SetDataSet marks the
// columns dirty so that the rest follows later.
void TGridTableView::applyColumns()
{
    m_columnsDirty = false;
    // The view takes the new editors before the old ones go.
    std::vector<std::unique_ptr<QStyledItemDelegate>> delegates;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        delegates.push_back(CreateGridEditDelegate(*m_columns[i], this));
        setItemDelegateForColumn(int(i), delegates.back().get());
    }
    // When there are fewer columns than at the last run, the positions left over must drop their
    // delegates, which are freed just below.
    for (size_t i = m_columns.size(); i < m_delegates.size(); ++i)
        setItemDelegateForColumn(int(i), nullptr);
    // After the swap the local list owns the old delegates, and clearing it frees them once no
    // column of the view uses them.
    m_delegates.swap(delegates);
    delegates.clear();
    if (!m_proxy)
        return;
    // Grouping positions close their gaps (a grouped column may have gone).
    const QList<int> grouped = groupColumns();
    // Group indexes 0 and 2, left after the column at 1 was removed, become 0 and 1. The list was
    // built beforehand, so renumbering does not disturb the loop.
    for (int i = 0; i < grouped.size(); ++i)
        m_columns[size_t(grouped[i])]->m_groupIndex = i;
    m_proxy->SetGroupColumns(grouped);
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const TGridColumn& c = *m_columns[i];
        // A grouped column is hidden through the view only; its Visible flag keeps its value. A
        // negative Width leaves the view's own width alone.
        setColumnHidden(int(i), !c.Visible || c.m_groupIndex >= 0);
        if (c.Width >= 0)
            setColumnWidth(int(i), c.Width);
    }
    setRootIsDecorated(!grouped.isEmpty());
    if (m_groupsAlwaysExpanded)
        expandAll();
}

// ---------------------------------------------------------------- modes

void TGridTableView::SetLoadAllRecords(bool loadAll, bool allowFiltering)
{
    m_gridMode = !loadAll;
    m_filteringAllowed = loadAll && allowFiltering;
    // Sorting and grouping are removed inside one update bracket, so the columns are applied once
    // however many of them were grouped.
    if (m_gridMode) {
        m_groupBoxVisible = false;
        BeginUpdate();
        ClearSorting();
        UngroupAll();
        EndUpdate();
    }
    applyMode();
}

void TGridTableView::applyMode()
{
    header()->setSortIndicatorShown(!m_gridMode && m_proxy && m_proxy->SortColumn() >= 0);
    if (!m_ds)
        return;
    // The options are taken by reference, so these assignments change the dataset itself.
    TFDFetchOptions& fetch = m_ds->FetchOptions();
    fetch.Mode = m_gridMode ? fmOnDemand : fmAll;
    fetch.RecordCountMode = m_gridMode ? cmTotal : cmFetched;
    if (!m_gridMode)
        fetchAllRows();
}

void TGridTableView::fetchAllRows()
{
    if (!m_ds || !m_ds->Active() || !m_ds->CanFetchMore())
        return;
    try {
        m_ds->FetchAll();
    } catch (const EAbort&) {
    } catch (const EZeError& e) {
        // No exception leaves a view; the rows read so far stay.
        ShowErrorMessage(e.message());
    }
}

void TGridTableView::SetGroupsAlwaysExpanded(bool on)
{
    m_groupsAlwaysExpanded = on;
    if (on)
        expandAll();
}

void TGridTableView::SetEditing(bool on)
{
    m_editing = on;
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::SelectedClicked
                       : QAbstractItemView::NoEditTriggers);
}

bool TGridTableView::GroupBy(TGridColumn& column, int position)
{
    const int i = ColumnIndex(&column);
    if (i < 0 || m_gridMode || !column.GroupingAllowed)
        return false;
    fetchAllRows();
    QList<int> grouped = groupColumns();
    // The column is taken out before it is put back, so the position counts only the other
    // grouping columns. With 2, 0, 5 grouped, moving column 5 to position 0 gives 5, 2, 0. A
    // negative or too large position appends.
    grouped.removeAll(i);
    grouped.insert(position < 0 || position > grouped.size() ? grouped.size() : position, i);
    for (int g = 0; g < grouped.size(); ++g)
        m_columns[size_t(grouped[g])]->m_groupIndex = g;
    m_columnsDirty = true;
    if (!UpdateLocked())
        applyColumns();
    return true;
}

void TGridTableView::Ungroup(TGridColumn& column)
{
    if (column.m_groupIndex < 0)
        return;
    column.m_groupIndex = -1;
    // The column shows again even if its Visible flag was off before it was grouped. The gap it
    // leaves among the group indexes is closed by applyColumns.
    column.Visible = true;
    m_columnsDirty = true;
    if (!UpdateLocked())
        applyColumns();
}

void TGridTableView::UngroupAll()
{
    BeginUpdate();
    for (const auto& c : m_columns)
        Ungroup(*c);
    EndUpdate();
}

int TGridTableView::GroupingColumnCount() const
{
    return m_proxy ? m_proxy->GroupingColumnCount() : int(groupColumns().size());
}

bool TGridTableView::SortBy(TGridColumn* column, Qt::SortOrder order)
{
    if (m_gridMode || !m_proxy)
        return false;
    fetchAllRows();
    // A column that does not belong to this view gives -1 as well, and so has the same effect as
    // null.
    const int i = column ? ColumnIndex(column) : -1;
    m_proxy->sort(i, order);
    header()->setSortIndicatorShown(i >= 0);
    if (i >= 0)
        header()->setSortIndicator(i, order);
    return true;
}

void TGridTableView::ClearSorting()
{
    if (m_proxy)
        m_proxy->sort(-1);
    header()->setSortIndicatorShown(false);
}

void TGridTableView::headerClicked(int section)
{
    if (m_gridMode || !m_proxy || section < 0 || section >= ColumnCount())
        return;
    // Clicking the same header alternates the order, and a different header starts ascending. No
    // click leads back to the unsorted state; that takes ClearSorting or SortBy with null.
    const Qt::SortOrder order = m_proxy->SortColumn() == section && m_proxy->SortOrder() == Qt::AscendingOrder
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    SortBy(m_columns[size_t(section)].get(), order);
}

// ---------------------------------------------------------------- rows

QVariant TGridTableView::keyOf(int record) const
{
    if (!m_ds || !m_ds->Active() || record < 0 || m_keyFieldNames.isEmpty())
        return {};
    const QStringList names = m_keyFieldNames.split(u';', Qt::SkipEmptyParts);
    QVariantList values;
    for (const QString& name : names) {
        const TField* f = m_ds->FindField(name.trimmed());
        if (!f)
            return {};
        // Field numbers start at 1 and the columns of a row at 0.
        values << m_ds->RowValue(record, f->FieldNo() - 1);
    }
    return values.size() == 1 ? values.first() : QVariant(values);
}

TGridRowInfo TGridTableView::RowInfo(const QModelIndex& index) const
{
    TGridRowInfo info;
    if (!m_proxy || !index.isValid() || index.model() != m_proxy.get())
        return info;
    info.Index = index.sibling(index.row(), 0);
    info.Level = m_proxy->Level(info.Index);
    info.IsData = m_proxy->IsDataRow(info.Index);
    info.RecordIndex = m_proxy->RecordIndex(info.Index);
    if (info.IsData) {
        info.Key = keyOf(info.RecordIndex);
        // GetBookmark marks the record the dataset stands on, so the bookmark is filled only when
        // this row is that record. RecNo starts at 1: row index 4 is the current one when RecNo is
        // 5.
        if (m_gridMode && m_ds->RecNo() - 1 == info.RecordIndex)
            info.Bookmark = m_ds->GetBookmark();
    }
    return info;
}

void TGridTableView::pruneSelection() const
{
    // A walk asks for every selected row: the list is searched only after rows went away.
    if (!m_pruneDue)
        return;
    m_pruneDue = false;
    // A persistent index turns invalid when its row is removed. Pending entries have no index on
    // purpose and must stay, since attachArrivedRows still looks for their rows.
    std::erase_if(m_selected, [](const Selected& s) { return !s.index.isValid() && !s.pending; });
}

int TGridTableView::SelectedRowCount() const
{
    pruneSelection();
    return int(m_selected.size());
}

TGridRowInfo TGridTableView::SelectedRow(int index)
{
    pruneSelection();
    if (index < 0 || index >= int(m_selected.size()))
        return {};
    Selected& s = m_selected[size_t(index)];
    // The bookmark is taken once and then kept in the entry. A row without a dataset record, such
    // as a group row, is left out by the check of the record index.
    if (m_gridMode && s.bookmark.IsNull() && m_ds && m_ds->Active() &&
        (s.pending || m_proxy->RecordIndex(s.index) >= 0))
        takeBookmark(s);
    takeKey(s);
    // The index is read only now because taking the bookmark can fetch the missing row, and
    // attachArrivedRows may then have given the entry its index.
    TGridRowInfo info = RowInfo(s.index);
    info.Key = s.key;
    info.Bookmark = s.bookmark;
    return info;
}

void TGridTableView::takeKey(Selected& s) const
{
    // A row selected while it was a new record had no key yet; it has one once posted.
    if (s.key.isNull() && s.index.isValid())
        s.key = keyOf(m_proxy->RecordIndex(s.index));
}

// Moves the dataset to the held row to read its bookmark. The locate bracket keeps the focused row
// from following and brings the dataset back afterwards. Both handlers end here, so EndLocate is
// reached after a failure too; the bookmark is then still null, and the next SelectedRow call
// tries again.
void TGridTableView::takeBookmark(Selected& s)
{
    BeginLocate();
    try {
        bool there = true;
        if (s.index.isValid())
            m_ds->SetRecNo(m_proxy->RecordIndex(s.index) + 1);
        else  // not fetched again: found by its key, which fetches on to it
            there = m_ds->Locate(m_keyFieldNames, s.key);
        if (there)
            s.bookmark = m_ds->GetBookmark();
    } catch (const EAbort&) {
    } catch (const EZeError& e) {
        ShowErrorMessage(e.message());
    }
    EndLocate();
}

TGridRowInfo TGridTableView::FocusedRow() const
{
    return RowInfo(currentIndex());
}

QModelIndex TGridTableView::FindRowByKey(const QVariant& key) const
{
    // The result has one entry for each key even without a dataset, so there is a first one to
    // take.
    return FindRowsByKeys({key}).constFirst();
}

QModelIndexList TGridTableView::FindRowsByKeys(const QVariantList& keys) const
{
    QModelIndexList found(keys.size());
    if (!m_proxy || !m_ds || !m_ds->Active() || keys.isEmpty())
        return found;
    // Each row's key text is made once, however many keys are asked for.
    QHash<QString, QList<qsizetype>> wanted;
    wanted.reserve(keys.size());
    // Keys that are equal without case share one entry with several positions: "A", "B", "a" are
    // stored as A at 0 and 2 and B at 1, and one matching row answers both positions of A.
    for (qsizetype k = 0; k < keys.size(); ++k)
        wanted[keyText(keys.at(k))].append(k);
    const int rows = m_ds->ViewRowCount();
    for (int r = 0; r < rows && !wanted.isEmpty(); ++r) {
        const auto hit = wanted.constFind(keyText(keyOf(r)));
        if (hit == wanted.constEnd())
            continue;
        const QModelIndex row = m_proxy->IndexOfRecord(r);
        for (qsizetype k : *hit)
            found[k] = row;
        // A found key is dropped, so the first row wins when several have the same key, and the
        // loop ends early once no key is left.
        wanted.erase(hit);
    }
    return found;
}

QModelIndex TGridTableView::FirstDataRow() const
{
    if (!m_proxy)
        return {};
    QModelIndex row = m_proxy->index(0, 0);
    // Goes down through the first child of each group level until a data row is reached. Without
    // groups the first row is the answer at once.
    while (row.isValid() && !m_proxy->IsDataRow(row))
        row = m_proxy->index(0, 0, row);
    return row;
}

void TGridTableView::SelectRow(const QModelIndex& row)
{
    if (!row.isValid() || row.model() != model())
        return;
    for (QModelIndex p = row.parent(); p.isValid(); p = p.parent())
        expand(p);
    selectionModel()->select(row, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TGridTableView::SetFocusedRow(const QModelIndex& row)
{
    if (!row.isValid() || row.model() != model())
        return;
    for (QModelIndex p = row.parent(); p.isValid(); p = p.parent())
        expand(p);
    // NoUpdate leaves the selection as it is. The dataset follows through currentChanged, which
    // this call triggers.
    selectionModel()->setCurrentIndex(row, QItemSelectionModel::NoUpdate);
}

bool TGridTableView::IsRowSelected(const QModelIndex& row) const
{
    if (!row.isValid())
        return false;
    // The held indexes are those of column 0, so the row asked about is brought to column 0 before
    // comparing.
    const QModelIndex first = row.sibling(row.row(), 0);
    pruneSelection();
    return std::any_of(m_selected.begin(), m_selected.end(),
                       [&first](const Selected& s) { return s.index.isValid() && QModelIndex(s.index) == first; });
}

void TGridTableView::ClearRowSelection()
{
    if (selectionModel())
        selectionModel()->clearSelection();
    // Clearing the selection model drops the entries that have a row. Pending records are unknown
    // to it and go only with this line.
    m_selected.clear();
}

void TGridTableView::SelectAllRows()
{
    if (m_gridMode)
        fetchAllRows();
    selectAll();
}

void TGridTableView::SelectFocusedRecord(bool clearSelection)
{
    BeginUpdate();
    if (clearSelection)
        ClearRowSelection();
    const QModelIndex focused = currentIndex();
    if (focused.isValid())
        selectionModel()->select(focused, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EndUpdate();
}

void TGridTableView::SelectFocusedIfNone()
{
    // A pending record counts as selected here, although no row shows it.
    if (SelectedRowCount() == 0)
        SelectFocusedRecord(false);
}

// ---------------------------------------------------------------- locating

void TGridTableView::BeginLocate()
{
    // Only the outermost bracket notes the record to return to; an inner one leaves the bookmark
    // untouched.
    if (m_locateCount++ == 0)
        m_locateBookmark = m_ds && m_ds->Active() ? m_ds->GetBookmark() : TBookmark();
}

void TGridTableView::EndLocate()
{
    if (m_locateCount == 0)
        return;
    // The dataset moves back only when the outermost bracket closes, the noted record can still be
    // reached and the dataset stands elsewhere.
    if (m_locateCount == 1 && m_ds && m_ds->Active() && m_ds->BookmarkValid(m_locateBookmark) &&
        m_ds->GetBookmark() != m_locateBookmark) {
        try {
            m_ds->GotoBookmark(m_locateBookmark);
        } catch (const EAbort&) {
        } catch (const EZeError& e) {
            ShowErrorMessage(e.message());
        }
    }
    // The count drops after the move back, so Locating still holds during it and the focused row
    // ignores that move too.
    --m_locateCount;
}

// ---------------------------------------------------------------- following the user and the dataset

void TGridTableView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    // These changes of the current row were not made by the user: they follow the dataset, fall
    // inside a locate bracket or a reset, or come from a row being removed. Moving the dataset for
    // them would work against whoever caused them.
    if (m_syncing || Locating() || m_resetting || !m_proxy || m_model->removingRow())
        return;
    const int record = m_proxy->RecordIndex(current);
    // A row without a record, such as a group row, leaves the dataset where it is, but the signal
    // is still emitted. For record 4 the dataset goes to RecNo 5.
    if (record >= 0 && m_ds && m_ds->Active() && m_ds->RecNo() - 1 != record) {
        try {
            m_ds->SetRecNo(record + 1);
        } catch (const EZeError& e) {
            // The dataset may refuse to move (a record that cannot be posted, a walk in
            // progress): the focus goes back to its record and the user learns why.
            dataSetScrolled(m_ds->RecNo() - 1);
            if (!dynamic_cast<const EAbort*>(&e))
                ShowErrorMessage(e.message());
            // dataSetScrolled has already announced the focus it put back, so the signal is not
            // emitted a second time.
            return;
        }
    }
    emit FocusedRecordChanged();
}

void TGridTableView::dataSetScrolled(int row)
{
    if (Locating() || m_resetting || !m_proxy)
        return;
    const QModelIndex target = m_proxy->IndexOfRecord(row);
    // When the dataset moved because of currentChanged, the target is already the current row, and
    // the exchange between the two ends here.
    if (!target.isValid() || target == currentIndex().sibling(currentIndex().row(), 0))
        return;
    // The flag makes currentChanged return early, so the dataset is not moved again. It also skips
    // the signal there, which is why this method emits it.
    m_syncing = true;
    for (QModelIndex p = target.parent(); p.isValid(); p = p.parent())
        expand(p);
    selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    m_syncing = false;
    emit FocusedRecordChanged();
}

void TGridTableView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    // During a reset afterReset rebuilds m_selected itself; handling the changes here as well
    // would disturb the entries it is putting back.
    if (m_resetting || !m_proxy)
        return;
    const QItemSelectionModel* sm = selectionModel();
    if (!deselected.isEmpty()) {
        QSet<QModelIndex> gone;
        // Only rows the selection model no longer holds are dropped. A pending entry has an
        // invalid index and so does not match a deselected row.
        for (const QItemSelectionRange& range : deselected)
            for (int r = range.top(); r <= range.bottom(); ++r)
                if (!sm->isRowSelected(r, range.parent()))
                    gone.insert(m_proxy->index(r, 0, range.parent()));
        std::erase_if(m_selected, [&](const Selected& s) { return gone.contains(QModelIndex(s.index)); });
    }
    // The selection model reports only rows that were not selected before; a row may come in
    // more than one range of the same change, and a row attached again is held already.
    QSet<QModelIndex> added;
    for (const Selected& s : m_selected)
        if (s.index.isValid())
            added.insert(QModelIndex(s.index));
    for (const QItemSelectionRange& range : selected) {
        for (int r = range.top(); r <= range.bottom(); ++r) {
            const QModelIndex row = m_proxy->index(r, 0, range.parent());
            if (added.contains(row))
                continue;
            added.insert(row);
            // Grid mode takes the bookmark when it is asked for: selecting moves no record.
            m_selected.push_back({QPersistentModelIndex(row), keyOf(m_proxy->RecordIndex(row)), {}});
        }
    }
    emit SelectionChanged();
}

void TGridTableView::aboutToReset()
{
    // Stays set until afterReset has restored everything, so the selection, focus and dataset
    // handlers keep still in between.
    m_resetting = true;
    m_savedScroll = verticalScrollBar()->value();
    // The rows' keys outlive the rows: a record read again is found by them.
    for (Selected& s : m_selected)
        takeKey(s);
}

void TGridTableView::afterReset()
{
    if (!m_proxy)
        return;
    std::vector<Selected> held;
    // The held entries are moved aside and put back one by one, which keeps their order and leaves
    // out those that cannot be found.
    held.swap(m_selected);
    QHash<QString, int> recordOfKey;
    if (!held.empty() && m_ds && m_ds->Active()) {
        const int rows = m_ds->ViewRowCount();
        recordOfKey.reserve(rows);
        // The new rows are indexed by key once, so each held entry needs one lookup instead of a
        // pass over the rows. When rows share a key, the last one counts.
        for (int r = 0; r < rows; ++r)
            recordOfKey.insert(keyText(keyOf(r)), r);
    }
    QModelIndexList selection;
    for (Selected& s : held) {
        // Without a key there is nothing to find the record by, so the entry is given up.
        if (s.key.isNull())
            continue;
        const auto found = recordOfKey.constFind(keyText(s.key));
        if (found == recordOfKey.constEnd()) {
            // Grid mode: the record may come with a later row set.
            if (m_gridMode && m_ds && m_ds->Active() && m_ds->CanFetchMore()) {
                s.index = QPersistentModelIndex();
                s.pending = true;
                m_selected.push_back(std::move(s));
            }
            continue;
        }
        const QModelIndex row = m_proxy->IndexOfRecord(*found);
        if (!row.isValid())
            continue;
        s.index = QPersistentModelIndex(row);
        s.pending = false;
        selection.append(row);
        m_selected.push_back(std::move(s));
    }
    // The rows are already in m_selected; this call only makes Qt's selection model show them.
    if (!selection.isEmpty())
        selectionModel()->select(rowRanges(selection, m_proxy->columnCount() - 1),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
    if (m_groupsAlwaysExpanded)
        expandAll();
    if (m_ds && m_ds->Active()) {
        const QModelIndex focused = m_proxy->IndexOfRecord(m_ds->RecNo() - 1);
        if (focused.isValid()) {
            m_syncing = true;
            selectionModel()->setCurrentIndex(focused, QItemSelectionModel::NoUpdate);
            m_syncing = false;
        }
    }
    m_resetting = false;
    // The layout and the scroll bar's range are brought up to date first, because the scroll bar
    // limits a value to its current range and would otherwise cut the saved position.
    executeDelayedItemsLayout();
    updateGeometries();
    verticalScrollBar()->setValue(m_savedScroll);
    emit SelectionChanged();
}

void TGridTableView::attachArrivedRows(const QModelIndex& parent, int first, int last)
{
    // Only top-level rows matter, as entries become pending in grid mode, which has no groups. The
    // check for pending entries spares the usual fetch while scrolling from building keys for
    // nothing.
    if (m_resetting || parent.isValid() ||
        std::none_of(m_selected.begin(), m_selected.end(), [](const Selected& s) { return s.pending; }))
        return;
    QHash<QString, QModelIndex> arrived;
    for (int r = first; r <= last; ++r) {
        const QModelIndex row = m_proxy->index(r, 0);
        arrived.insert(keyText(keyOf(m_proxy->RecordIndex(row))), row);
    }
    QItemSelection selection;
    for (Selected& s : m_selected) {
        if (!s.pending)
            continue;
        // A key that did not arrive gives an invalid index, and its entry goes on waiting for a
        // later row set.
        const QModelIndex row = arrived.value(keyText(s.key));
        if (!row.isValid())
            continue;
        // The entry gets its index before the selection model is told, so selectionChanged finds
        // the row already held and does not add it again. The entry thereby keeps its place in the
        // order.
        s.index = QPersistentModelIndex(row);
        s.pending = false;
        selection.select(row, row.sibling(row.row(), m_proxy->columnCount() - 1));
    }
    if (!selection.isEmpty())
        selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

}  // namespace zv
