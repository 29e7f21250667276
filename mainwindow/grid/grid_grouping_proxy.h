#pragma once

// The model a grid table view shows: the rows of a dataset model, in the view's columns, either
// as they come (no grouping, no sorting: rows arrive, change and go one by one, so a view keeps
// its selection and scroll position while an on-demand dataset fetches on) or arranged: sorted
// by one column and grouped by the grouping columns in their order, each group a row whose
// children are the groups of the next grouping column and, at the last, the data rows. A data
// row's level is the number of grouping columns; a group row's level is its grouping column's
// position.
//
// Thread rule: main thread only (the thread of the dataset).

#include <memory>
#include <vector>

#include <QAbstractItemModel>
#include <QList>
#include <QPersistentModelIndex>

#include "mainwindow/grid/grid_column.h"

namespace zv {

class TDataSet;
class TDataSetModel;

class TGridGroupingProxy : public QAbstractItemModel {
    Q_OBJECT
public:
    // The columns and group summaries are the view's; the proxy reads them and owns neither.
    TGridGroupingProxy(TDataSet* dataSet, TDataSetModel* source, const TGridColumnList* columns,
                       const std::vector<TGroupSummaryItem>* summaries, QObject* parent = nullptr);
    ~TGridGroupingProxy() override;

    TDataSet* DataSet() const { return m_ds; }
    TDataSetModel* SourceModel() const { return m_source; }

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Writes a data row's cell through the dataset model (EditRole: the value; CheckStateRole of
    // a check box: its checked or unchecked value). False for group rows, unbound columns and a
    // value the dataset refuses (the reason in the dataset model's lastError).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // Sorts the data rows by the column (-1: the dataset's order).
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The grouping columns (view column positions) in their order; an empty list ungroups. The
    // rows are built again (one reset), also for the same list after the columns changed.
    void SetGroupColumns(const QList<int>& columns);
    const QList<int>& GroupColumns() const { return m_groupColumns; }
    int GroupingColumnCount() const { return int(m_groupColumns.size()); }
    int SortColumn() const { return m_sortColumn; }
    Qt::SortOrder SortOrder() const { return m_sortOrder; }
    // The index of the field a column shows in the dataset; -1 for an unbound column or a
    // field the dataset lacks.
    int FieldIndex(int column) const;

    // The level of a row: its grouping column's position for a group row, the number of grouping
    // columns for a data row; -1 for an invalid index.
    int Level(const QModelIndex& index) const;
    bool IsDataRow(const QModelIndex& index) const;
    // The dataset row a data row shows; -1 for a group row or an invalid index.
    int RecordIndex(const QModelIndex& index) const;
    // The row showing a dataset row; invalid when the row is not shown.
    QModelIndex IndexOfRecord(int record, int column = 0) const;
    // The number of data rows inside a group row (1 for a data row).
    int DataRowCount(const QModelIndex& index) const;

private:
    struct Node;
    struct Place;

    Node* parentNode(const QModelIndex& index) const;
    Node* nodeOf(const QModelIndex& parent) const;
    int childCount(const Node* node) const;
    bool arranged() const { return !m_groupColumns.isEmpty() || m_sortColumn >= 0; }
    const TGridColumn* column(int c) const;
    QVariant rawValue(int record, int column) const;
    QVariant groupKey(int record, int column) const;
    QVariant sortValue(int record, int column) const;
    QString groupText(const Node& node) const;
    void build();
    void resolveFields();
    QModelIndex indexOfNode(const Node* node, int column) const;
    // An index that only names a record's cell for reading it (sorting, group texts); never
    // handed to a view.
    QModelIndex IndexOfRecordUnarranged(int record, int column) const;

    // Handlers of the dataset model.
    void sourceAboutToBeReset();
    void sourceReset();
    void sourceRowsAboutToBeInserted(const QModelIndex& parent, int first, int last);
    void sourceRowsInserted(const QModelIndex& parent, int first, int last);
    void sourceRowsAboutToBeRemoved(const QModelIndex& parent, int first, int last);
    void sourceRowsRemoved(const QModelIndex& parent, int first, int last);
    void sourceDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles);
    // An arranged layout is rebuilt around a change: the persistent rows are remembered by their
    // dataset row (data rows) or their group keys (group rows) and found again afterwards.
    void beginArrangedChange();
    void endArrangedChange();

    TDataSet* m_ds;
    TDataSetModel* m_source;
    const TGridColumnList* m_columns;
    const std::vector<TGroupSummaryItem>* m_summaries;
    QList<int> m_groupColumns;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    std::unique_ptr<Node> m_root;
    std::vector<int> m_fields;
    // Arranged: where each dataset row stands (its parent node and its row there).
    std::vector<std::pair<Node*, int>> m_recordPlace;
    std::vector<Place> m_pendingPlaces;
    QModelIndexList m_pendingIndexes;
    bool m_changing = false;
};

}  // namespace zv
