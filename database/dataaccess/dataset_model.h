#pragma once

#include <functional>

#include <QAbstractTableModel>

#include "database/dataaccess/dataset.h"

namespace zv {

// A table model over a dataset for grids: one row per visible record, one column per field.
// Texts are made only for the cells a view asks for, so a grid over many rows converts just
// the rows on screen; an on-demand dataset fetches its next row set when the view scrolls to
// the end (canFetchMore, fetchMore). Editing a cell edits and posts the record.
//
// The model follows the dataset row by row: an edit, post, cancel, insert or delete of one
// record changes that row only (the view keeps its selection and scroll position); opening,
// closing, refreshing and a filter change reset the model. When the dataset is destroyed the
// model empties and shows nothing more.
class TDataSetModel : public QAbstractTableModel, private TDataLink {
    Q_OBJECT
public:
    explicit TDataSetModel(TDataSet* dataSet, QObject* parent = nullptr);
    ~TDataSetModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Moves to the row, edits the field and posts; false (with the message in lastError) when
    // the dataset refuses.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // True while the on-demand dataset has rows left to fetch.
    bool canFetchMore(const QModelIndex& parent) const override;
    // Fetches until at least one more row shows or the result ends; an engine error ends up in
    // lastError.
    void fetchMore(const QModelIndex& parent) override;

    // The message of the last refused edit or failed fetch.
    const QString& lastError() const { return m_lastError; }
    // The row of the dataset's current record; -1 when there is none.
    int currentRow() const;
    // The dataset shown; null once it was destroyed.
    TDataSet* dataSet() const { return m_ds; }
    // The dataset is removing a row (a delete, a cancelled insert): a view whose current row goes
    // with it must not move the dataset, which tells afterwards where it stands.
    bool removingRow() const { return m_removingRow; }

signals:
    // The dataset moved to another record.
    void currentRowChanged(int row);

private:
    void dataEvent(Event event) override;
    void rowsAboutToBeInserted(int row, int count) override;
    void rowsInserted(int row, int count) override;
    void rowAboutToBeRemoved(int row) override;
    void rowRemoved(int row) override;
    void rowChanged(int row) override;
    void dataSetDestroyed() override;

    TDataSet* m_ds;
    QString m_lastError;
    // A cell's value failed to read since the dataset opened (logged once).
    mutable bool m_dataErrorLogged = false;
    bool m_removingRow = false;
};

}  // namespace zv
