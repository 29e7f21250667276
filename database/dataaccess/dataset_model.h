#pragma once

#include <functional>

#include <QAbstractTableModel>

#include "database/dataaccess/dataset.h"

namespace zv {

// A table model over a dataset for grids: one row per visible record, one column per field.
// Texts are made only for the cells a view asks for, so a grid over many rows converts just
// the rows on screen. Editing a cell edits and posts the record.
class TDataSetModel : public QAbstractTableModel, private TDataLink {
    Q_OBJECT
public:
    // The model follows the dataset until either is destroyed; the dataset must outlive it.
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

    // The message of the last refused edit.
    const QString& lastError() const { return m_lastError; }
    // The row of the dataset's current record; -1 when there is none.
    int currentRow() const;

signals:
    // The dataset moved to another record.
    void currentRowChanged(int row);

private:
    void dataEvent(Event event) override;

    TDataSet* m_ds;
    QString m_lastError;
};

}  // namespace zv
