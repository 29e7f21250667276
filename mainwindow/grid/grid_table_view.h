#pragma once

// A data-bound grid table view: a tree view over a dataset through the grouping proxy, with
// columns made at run time, grouping and sorting, a multi-selection kept in the order the rows
// were selected, the focused row (which is the dataset's current record) and the key field that
// identifies a record.
//
// Two modes. With all records loaded the dataset fetches every row at open and the view may sort
// and group. In grid mode the dataset fetches its rows on demand as the view scrolls, the view
// neither sorts nor groups, a record count is counted by the server, and each selected row is
// held as a dataset bookmark too, so that a walk over the selection reaches it directly. Rows
// arriving, posted or edited leave the selection and the scroll position alone; when the dataset
// is read again (a refresh, a new search) the view selects again the records it held, found by
// their keys, and keeps its scroll position.
//
// Thread rule: main thread only (the thread of the dataset).

#include <functional>
#include <memory>
#include <vector>

#include <QPersistentModelIndex>
#include <QTreeView>
#include <QVariant>

#include "database/dataaccess/dataset.h"
#include "mainwindow/grid/grid_column.h"
#include "mainwindow/grid/grid_delegates.h"

class QPainter;
class QStyleOptionViewItem;
class QStyledItemDelegate;

namespace zv {

class TDataSetModel;
class TGridGroupingProxy;

// One row of a view as the selection helpers see it.
struct TGridRowInfo {
    QModelIndex Index;       // the row (column 0); invalid for none
    int Level = -1;          // a data row's level is the number of grouping columns
    bool IsData = false;
    int RecordIndex = -1;    // the dataset row of a data row
    TBookmark Bookmark;      // grid mode: the dataset's bookmark of the row
    QVariant Key;            // the key field's value (a QVariantList for several key fields)

    bool IsValid() const { return Index.isValid(); }
};

class TGridTableView : public QTreeView, public IGridCustomDrawSource {
    Q_OBJECT
public:
    // `name` is the view's object name ("tvDocument").
    explicit TGridTableView(const QString& name, QWidget* parent = nullptr);
    ~TGridTableView() override;

    // ---- data

    // Shows the dataset (null: nothing); columns, grouping and mode stay.
    void SetDataSet(TDataSet* dataSet);
    TDataSet* DataSet() const { return m_ds; }
    TGridGroupingProxy* Proxy() const { return m_proxy.get(); }
    TDataSetModel* DataSetModel() const { return m_model.get(); }
    // The key field names, separated by ";" ("docid"); empty while columns are built.
    const QString& KeyFieldNames() const { return m_keyFieldNames; }
    void SetKeyFieldNames(const QString& names) { m_keyFieldNames = names; }
    // The records of the result: in grid mode counted by the server over the same statement
    // (never by fetching), otherwise the rows fetched; 0 without an open dataset.
    int RecordCount() const;

    // ---- updates

    // Brackets changes of columns and rows: the view is not painted meanwhile and column changes
    // are applied once, at the outermost EndUpdate. Brackets nest.
    void BeginUpdate();
    void EndUpdate();
    bool UpdateLocked() const { return m_updateCount > 0; }

    // ---- columns

    // Appends a column of that name (unbound, visible).
    TGridColumn& CreateColumn(const QString& name);
    // Removes and frees the column; nothing for one the view does not have.
    void DeleteColumn(TGridColumn* column);
    void ClearColumns();
    int ColumnCount() const { return int(m_columns.size()); }
    TGridColumn& Column(int index) const { return *m_columns.at(size_t(index)); }
    // The column of that name (exact), or null.
    TGridColumn* ColumnByName(const QString& name) const;
    // The column bound to the field (without case), or null.
    TGridColumn* ColumnByFieldName(const QString& fieldName) const;
    int ColumnIndex(const TGridColumn* column) const;
    // Hides the column bound to the field; nothing when there is none.
    void HideColumnOfField(const QString& fieldName);
    // Fits every column's width to its contents.
    void FitColumnWidths();
    // Binds the column to a field of the dataset. Raises EDatabaseError naming the field when the
    // open dataset has no such field (the column stays unbound). An empty name unbinds the column.
    void BindColumn(TGridColumn& column, const QString& fieldName);
    // The summaries shown at every group row.
    std::vector<TGroupSummaryItem>& DefaultGroupSummaryItems() { return m_summaries; }
    const std::vector<TGroupSummaryItem>& DefaultGroupSummaryItems() const { return m_summaries; }

    // ---- modes

    // Load all records on: grid mode off, sorting and grouping by column allowed, filtering by
    // column as given. Off: grid mode on, every sorting and grouping removed, the group-by box
    // hidden, no sorting, grouping or filtering. The dataset's fetch options follow at its next
    // open (on demand with the total counted in grid mode, all rows otherwise); an open on-demand
    // dataset fetches its remaining rows at once when all records are to be loaded.
    void SetLoadAllRecords(bool loadAll, bool allowFiltering);
    bool GridMode() const { return m_gridMode; }
    bool SortingAllowed() const { return !m_gridMode; }
    bool GroupingAllowed() const { return !m_gridMode; }
    bool ColumnFilteringAllowed() const { return m_filteringAllowed; }
    bool GroupBoxVisible() const { return m_groupBoxVisible; }
    void SetGroupBoxVisible(bool visible) { m_groupBoxVisible = visible && !m_gridMode; }
    // Groups are expanded whenever they are built.
    bool GroupsAlwaysExpanded() const { return m_groupsAlwaysExpanded; }
    void SetGroupsAlwaysExpanded(bool on);
    // Editing cells in place: off by default; while on, a double click, F2 or a click on a
    // selected cell opens the cell's editor.
    bool Editing() const { return m_editing; }
    void SetEditing(bool on);

    // Groups by the column at the position among the grouping columns (-1: last); the column is
    // hidden while grouped. False (nothing changes) in grid mode or for a column that does not
    // allow grouping.
    bool GroupBy(TGridColumn& column, int position = -1);
    // Removes the grouping of the column, which shows again.
    void Ungroup(TGridColumn& column);
    void UngroupAll();
    int GroupingColumnCount() const;
    // Sorts by the column (null: the dataset's order); false in grid mode.
    bool SortBy(TGridColumn* column, Qt::SortOrder order = Qt::AscendingOrder);
    void ClearSorting();

    // ---- rows and selection

    // The selected rows (group rows included) in the order they were selected. In grid mode a
    // selected record that a refresh has not fetched again stays selected (by its key, without
    // index) and shows as selected when its row arrives.
    int SelectedRowCount() const;
    // In grid mode the row's bookmark is taken at the first call (inside a locate bracket); a row
    // not fetched yet is fetched. A failure goes to the error routine and leaves the bookmark null.
    TGridRowInfo SelectedRow(int index);
    // The focused row; invalid when there is none.
    TGridRowInfo FocusedRow() const;
    TGridRowInfo RowInfo(const QModelIndex& index) const;
    // The data row of the record whose key field holds the value, among the rows the view holds
    // (also inside collapsed groups); invalid when there is none.
    QModelIndex FindRowByKey(const QVariant& key) const;
    // The data rows of the records with these keys, one for each key in its order (invalid for a
    // key the view does not hold), found in one pass over the rows.
    QModelIndexList FindRowsByKeys(const QVariantList& keys) const;
    // The first data row in the view's order (inside the first groups); invalid without rows.
    QModelIndex FirstDataRow() const;
    // Selects the row, expanding the groups that hide it.
    void SelectRow(const QModelIndex& row);
    // Makes the row the focused row (and its record the dataset's current one).
    void SetFocusedRow(const QModelIndex& row);
    // Whether the row is among the selected rows (any column of it; false for a row not held).
    bool IsRowSelected(const QModelIndex& row) const;
    void ClearRowSelection();
    // Selects every row of the result; in grid mode the rows not fetched yet are fetched first.
    void SelectAllRows();
    // Inside one update: clears the selection when asked, then selects the focused row (if any).
    void SelectFocusedRecord(bool clearSelection);
    // Selects the focused row when no row is selected.
    void SelectFocusedIfNone();

    // The locate bracket: while it is open the dataset may move without the focused row
    // following; when the outermost bracket closes the dataset returns to the record it stood
    // on (no move when it stands there). Handlers of the dataset's scroll events ask Locating()
    // to ignore such moves.
    void BeginLocate();
    void EndLocate();
    bool Locating() const { return m_locateCount > 0; }
    // Rows are being dragged from the view.
    bool Dragging() const { return state() == DraggingState; }

    // ---- drawing handlers (each may be empty)

    // The cell-drawing handler the columns' delegates call (see TGridCustomDrawCell).
    using TCustomDrawCell = TGridCustomDrawCell;
    TCustomDrawCell OnCustomDrawCell;
    const TGridCustomDrawCell& CustomDrawCell() const override { return OnCustomDrawCell; }
    // Called after a data row was drawn, with the row's indicator: a strip of IndicatorWidth
    // pixels at the row's left end (the rows have no indicator column of their own). True when
    // the handler drew it.
    using TCustomDrawIndicatorCell = std::function<bool(QPainter& painter, const QRect& bounds,
                                                        const QModelIndex& row)>;
    TCustomDrawIndicatorCell OnCustomDrawIndicatorCell;
    static constexpr int IndicatorWidth = 12;

signals:
    // The focused row changed.
    void FocusedRecordChanged();
    // Rows were selected or deselected.
    void SelectionChanged();

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& options, const QModelIndex& index) const override;

private:
    struct Selected {
        QPersistentModelIndex index;
        QVariant key;
        TBookmark bookmark;
        bool pending = false;  // grid mode: not fetched again since a refresh
    };

    void applyColumns();
    void applyMode();
    void dataSetScrolled(int row);
    void aboutToReset();
    void afterReset();
    void headerClicked(int section);
    void pruneSelection() const;
    void takeKey(Selected& s) const;
    void takeBookmark(Selected& s);
    void attachArrivedRows(const QModelIndex& parent, int first, int last);
    QVariant keyOf(int record) const;
    QList<int> groupColumns() const;
    void fetchAllRows();

    TDataSet* m_ds = nullptr;
    std::unique_ptr<TDataSetModel> m_model;
    std::unique_ptr<TGridGroupingProxy> m_proxy;
    TGridColumnList m_columns;
    std::vector<std::unique_ptr<QStyledItemDelegate>> m_delegates;
    std::vector<TGroupSummaryItem> m_summaries;
    QString m_keyFieldNames;
    mutable std::vector<Selected> m_selected;
    mutable bool m_pruneDue = false;
    int m_updateCount = 0;
    bool m_columnsDirty = false;
    bool m_gridMode = false;
    bool m_filteringAllowed = false;
    bool m_groupBoxVisible = false;
    bool m_groupsAlwaysExpanded = false;
    bool m_editing = false;
    int m_locateCount = 0;
    TBookmark m_locateBookmark;
    bool m_syncing = false;
    bool m_resetting = false;
    int m_savedScroll = 0;
};

}  // namespace zv
