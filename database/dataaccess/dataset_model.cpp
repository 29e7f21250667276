#include "database/dataaccess/dataset_model.h"

#include "foundation/exceptions.h"
#include "foundation/ui_seams.h"

namespace zv {

TDataSetModel::TDataSetModel(TDataSet* dataSet, QObject* parent) : QAbstractTableModel(parent), m_ds(dataSet)
{
    m_ds->AddDataLink(this);
}

TDataSetModel::~TDataSetModel()
{
    if (m_ds)
        m_ds->RemoveDataLink(this);
}

int TDataSetModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_ds)
        return 0;
    return m_ds->ViewRowCount();
}

int TDataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !m_ds || !m_ds->Active() ? 0 : m_ds->FieldCount();
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const
{
    if (!m_ds || !index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole) ||
        index.column() >= m_ds->FieldCount())
        return {};
    try {
        return m_ds->RowDisplayText(index.row(), index.column());
    } catch (const EZeError& e) {
        // A value read when first shown runs SQL, which can fail (the connection went): no
        // exception may leave a Qt handler. The cell stays empty and the log tells why, once
        // per open of the dataset, not once per cell painted.
        if (!m_dataErrorLogged) {
            m_dataErrorLogged = true;
            WriteErrorLog(e.message());
        }
        return {};
    }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (!m_ds || !m_ds->Active() || section < 0 || section >= m_ds->FieldCount())
        return {};
    return m_ds->Fields(section).FieldName();
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (m_ds && index.isValid() && m_ds->Active() && index.column() < m_ds->FieldCount() &&
        !m_ds->Fields(index.column()).ReadOnly() && !m_ds->UpdateOptions().ReadOnly)
        f |= Qt::ItemIsEditable;
    return f;
}

bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_ds || !index.isValid() || role != Qt::EditRole)
        return false;
    m_lastError.clear();
    // While a record is edited or inserted only its own row takes values: another row's value
    // would land in that record.
    if (m_ds->State() != dsBrowse && index.row() != currentRow())
        return false;
    try {
        if (m_ds->State() == dsBrowse)
            m_ds->SetRecNo(index.row() + 1);
        m_ds->Edit();
        m_ds->Fields(index.column()).SetAsString(value.toString());
        m_ds->Post();
        return true;
    } catch (const EZeError& e) {
        // An exception must not leave a Qt handler: the view gets false, the caller the text.
        m_lastError = e.message();
        try {
            m_ds->Cancel();
        } catch (const EZeError&) {
        }
        return false;
    }
}

bool TDataSetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_ds && m_ds->CanFetchMore();
}

void TDataSetModel::fetchMore(const QModelIndex& parent)
{
    if (parent.isValid() || !m_ds)
        return;
    try {
        // The rows come in through rowsInserted.
        m_ds->FetchMore();
    } catch (const EZeError& e) {
        m_lastError = e.message();
    }
}

int TDataSetModel::currentRow() const
{
    return m_ds && m_ds->Active() ? m_ds->RecNo() - 1 : -1;
}

void TDataSetModel::dataEvent(Event event)
{
    switch (event) {
    case Event::ActiveChanged:
        m_dataErrorLogged = false;
        [[fallthrough]];
    case Event::DataSetChanged:
        beginResetModel();
        endResetModel();
        break;
    case Event::StateChanged:
    case Event::RecordChanged:
        rowChanged(currentRow());
        break;
    case Event::Scrolled:
        emit currentRowChanged(currentRow());
        break;
    }
}

void TDataSetModel::rowsAboutToBeInserted(int row, int count)
{
    beginInsertRows(QModelIndex(), row, row + count - 1);
}

void TDataSetModel::rowsInserted(int, int)
{
    endInsertRows();
}

void TDataSetModel::rowAboutToBeRemoved(int row)
{
    m_removingRow = true;
    beginRemoveRows(QModelIndex(), row, row);
}

void TDataSetModel::rowRemoved(int)
{
    endRemoveRows();
    m_removingRow = false;
}

void TDataSetModel::rowChanged(int row)
{
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void TDataSetModel::dataSetDestroyed()
{
    beginResetModel();
    m_ds = nullptr;
    endResetModel();
}

}  // namespace zv
