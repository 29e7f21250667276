/*
 * Runs a modal grid over a table or a caller's open dataset. The three routines follow one
 * pattern: attach the data to the form's TDbTableInfo, run the dialog, post the pending edit, then
 * let a scope guard close or detach the data before the form dies. The model is made when the
 * window shows, so the data must be attached before exec(). Grid focus and dataset position follow
 * each other through bindModel and followDataSet, and each stops when the other side is already
 * there.
 */
#include "admin/form_db_table_info.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

#include "database/dataaccess/dataset_model.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/form_settings.h"
#include "foundation/ui_seams.h"
#include "foundation/exceptions.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

// The viewer constructed last. Each form remembers its predecessor and puts it back when
// destroyed, so a viewer opened over another one leaves this pointer right.
TFormDbTableInfo* g_instance = nullptr;

// The model the view shows through, the proxy while all records are loaded.
QSortFilterProxyModel* proxyOf(QTableView* view)
{
    // Null when the view shows the dataset model directly, so the callers also use the result as
    // the test for grid mode.
    return qobject_cast<QSortFilterProxyModel*>(view->model());
}

// Sorts by the stored values, so that numbers and dates sort as such and not as their texts.
class TTableInfoSortProxy : public QSortFilterProxyModel {
public:
    TTableInfoSortProxy(TDataSetModel* model, QObject* parent) : QSortFilterProxyModel(parent), m_model(model) {}

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override
    {
        // The rows are source rows, which are the dataset's own row numbers, so the values can be
        // read without mapping.
        TDataSet* ds = m_model->dataSet();
        if (!ds || !ds->Active())
            return false;
        const QVariant a = ds->RowValue(left.row(), left.column());
        const QVariant b = ds->RowValue(right.row(), right.column());
        // Nulls sort before all values and equal each other: null against 5 is less, 5 against
        // null is not, null against null is not. The sort needs such a consistent order.
        if (a.isNull() || b.isNull())
            return a.isNull() && !b.isNull();
        return QVariant::compare(a, b) == QPartialOrdering::Less;
    }

private:
    TDataSetModel* m_model;
};

// Runs a viewer to its end: the modal run, the pending edit, the dataset given back.
int runModal(TFormDbTableInfo& form)
{
    return form.exec();
}

}  // namespace

// ---------------------------------------------------------------- the grid switches

void SetGridEditing(QTableView* view, bool editing)
{
    view->setEditTriggers(editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                        QAbstractItemView::AnyKeyPressed
                                  : QAbstractItemView::NoEditTriggers);
    view->setProperty("zvEditing", editing);
    // Without editing, Tab leaves the grid for the next control instead of walking through the
    // cells.
    view->setTabKeyNavigation(editing);
}

// The presence of the proxy is the state, so asking for the mode already in force changes nothing.
// A real switch calls setModel, which gives the view a new selection model; connections to the old
// one must be made again by the caller.
void SetGridLoadAllRecords(QTableView* view, TDataSetModel* model, bool allRecords)
{
    QSortFilterProxyModel* proxy = proxyOf(view);
    if (allRecords) {
        if (proxy)
            return;
        // Fetched before the proxy exists, so that sorting covers all rows. If fetching raises,
        // the view is still in grid mode.
        if (TDataSet* ds = model->dataSet(); ds && ds->Active())
            ds->FetchAll();
        proxy = new TTableInfoSortProxy(model, view);
        proxy->setSourceModel(model);
        // Column -1 makes a filter text match in any column.
        proxy->setFilterKeyColumn(-1);
        proxy->setFilterCaseSensitivity(Qt::CaseInsensitive);
        view->setModel(proxy);
        view->setSortingEnabled(true);
        // Enabling sorting sorts at once by the header's current column. Section -1 takes the
        // indicator away and returns the rows to the dataset's order until a header is clicked.
        view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        return;
    }
    if (!proxy)
        return;
    // Sorting goes off first and the view leaves the proxy before it is deleted, so the view never
    // points at a dead model.
    view->setSortingEnabled(false);
    view->setModel(model);
    delete proxy;
}

// ---------------------------------------------------------------- the routines

void ShowTableInfo(const QString& tableName, TFDConnection& connection, QWidget* popupParent, bool readOnly)
{
    TFormDbTableInfo form(popupParent);
    form.Info().FReadOnly = readOnly;
    form.Info().OpenTable(tableName, connection);
    // Declared after the form, so it runs before the form's destructor, also when the dialog or
    // the final post raises. FinishEdit below still finds the query open.
    const auto closeQuery = qScopeGuard([&form] { form.Info().CloseOwnQuery(); });
    runModal(form);
    form.Info().FinishEdit();
}

bool ShowDataSetInfo(TDataSet& dataSet, const QString& caption, QWidget* popupParent, bool readOnly)
{
    TFormDbTableInfo form(popupParent);
    form.Info().FReadOnly = readOnly;
    form.Info().AttachDataSet(dataSet, caption);
    const auto detach = qScopeGuard([&form] { form.Info().DetachDataSet(); });
    runModal(form);
    form.Info().FinishEdit();
    // Read after FinishEdit, so the final post counts, and before the guard detaches the dataset.
    return form.Info().FDatasetModified;
}

bool SelectDataSetRecord(TDataSet& dataSet, const QString& caption, QWidget* popupParent, bool readOnly,
                         QString& fieldNames, const QString& separator)
{
    TFormDbTableInfo form(popupParent);
    form.Info().FReadOnly = readOnly;
    form.BtnClose->setText(LoadResString(rsTableInfoOk));
    form.BtnClose->setIcon(QIcon());
    form.Info().AttachDataSet(dataSet, caption);
    const auto detach = qScopeGuard([&form] { form.Info().DetachDataSet(); });
    runModal(form);
    form.Info().FinishEdit();
    // The parameter is both input and output: the list of names is replaced by the values. They
    // must be read before the guard detaches the dataset, whose current record is the row focused
    // last.
    fieldNames = form.Info().FieldValues(fieldNames, separator);
    return form.Info().FDatasetModified;
}

// ---------------------------------------------------------------- the form

TFormDbTableInfo::TFormDbTableInfo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FormDbTableInfo"));
    PrepareForm(this);
    m_previousInstance = g_instance;
    g_instance = this;

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("PanelTop"));
    BtnRefreshDB = new QPushButton(InsertAccelerator(LoadResString(rsTableInfoRefresh), QStringLiteral("l")), top);
    BtnRefreshDB->setObjectName(QStringLiteral("BtnRefreshDB"));
    BtnRefreshDB->setToolTip(LoadResString(rsTableInfoRefreshHint));
    CBLoadAllRecords = new QCheckBox(LoadResString(rsTableInfoLoadAll), top);
    CBLoadAllRecords->setObjectName(QStringLiteral("CBLoadAllRecords"));
    BtnSQL = new QPushButton(InsertAccelerator(LoadResString(rsTableInfoSql), QStringLiteral("Q")), top);
    BtnSQL->setObjectName(QStringLiteral("BtnSQL"));
    BtnSQL->setToolTip(LoadResString(rsTableInfoDeveloper) + QStringLiteral(": ") + LoadResString(rsTableInfoSqlQuery));
    BtnSQL->setVisible(false);
    BtnClose = new QPushButton(LoadResString(rsTableInfoClose), top);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    BtnClose->setToolTip(LoadResString(rsTableInfoCloseHint));
    // Push buttons in a dialog are auto-default, and Enter in the grid would press one of them.
    BtnClose->setAutoDefault(false);
    BtnRefreshDB->setAutoDefault(false);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->addWidget(BtnRefreshDB);
    topLayout->addWidget(CBLoadAllRecords);
    topLayout->addStretch();
    topLayout->addWidget(BtnSQL);
    topLayout->addWidget(BtnClose);

    tvGrid = new QTableView(this);
    tvGrid->setObjectName(QStringLiteral("tvGrid"));
    tvGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tvGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    tvGrid->setSortingEnabled(false);
    tvGrid->verticalHeader()->setVisible(true);
    tvGrid->verticalHeader()->setDefaultSectionSize(tvGrid->fontMetrics().height() + 6);
    // The form sees the grid's key presses before the grid does; Ctrl+Del and Ins are handled that
    // way.
    tvGrid->installEventFilter(this);
    SetGridEditing(tvGrid, false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(tvGrid, 1);
    resize(760, 480);

    // Exceptions are caught inside the slot because Qt does not support letting them pass through
    // its event loop. The other slots that can raise do the same.
    connect(BtnRefreshDB, &QPushButton::clicked, this, [this] {
        try {
            RefreshData();
        } catch (const std::exception&) {
            ShowCaughtException();
        }
    });
    connect(CBLoadAllRecords, &QCheckBox::clicked, this, [this] {
        try {
            CBLoadAllRecordsClick();
        } catch (const std::exception&) {
            ShowCaughtException();
        }
    });
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnSQL, &QPushButton::clicked, this, [this] {
        try {
            BtnSQLClick();
        } catch (const std::exception&) {
            ShowCaughtException();
        }
    });
}

TFormDbTableInfo::~TFormDbTableInfo()
{
    // A form that was never shown has not loaded its settings, so saving would overwrite the
    // stored ones with the defaults of the constructor.
    if (!m_info.FFirstShow)
        SaveFormSettings(this);
    // The members die before the child widgets, so the view must let go of the model first.
    tvGrid->setModel(nullptr);
    m_model.reset();
    if (g_instance == this)
        g_instance = m_previousInstance;
}

TFormDbTableInfo* TFormDbTableInfo::Instance()
{
    return g_instance;
}

void TFormDbTableInfo::SetCaption()
{
    setWindowTitle(m_info.CaptionText());
}

void TFormDbTableInfo::RefreshData()
{
    m_info.RefreshData();
    SetCaption();
    tvGrid->resizeColumnsToContents();
}

void TFormDbTableInfo::BtnSQLClick()
{
    throw EZeError(QStringLiteral("Not allowed"));
}

void TFormDbTableInfo::CBLoadAllRecordsClick()
{
    if (!m_model)
        return;
    SetGridLoadAllRecords(tvGrid, m_model.get(), CBLoadAllRecords->isChecked());
    // The switch gave the view a new selection model, and without this the dataset would stop
    // following the focus.
    bindModel();
    SetCaption();
}

void TFormDbTableInfo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Runs at each show event. Loading the settings and making the model happen once, the rest is set
// again.
void TFormDbTableInfo::FormShow()
{
    if (m_info.FFirstShow) {
        m_info.FFirstShow = false;
        LoadFormSettingsSafe(this);
    }
    // Not possible in the constructor, since the dataset is attached only after it.
    if (!m_model) {
        m_model = std::make_unique<TDataSetModel>(m_info.DataSet());
        tvGrid->setModel(m_model.get());
        connect(m_model.get(), &TDataSetModel::currentRowChanged, this, &TFormDbTableInfo::followDataSet);
        bindModel();
    }
    SetGridEditing(tvGrid, !m_info.FReadOnly);
    tvGrid->resizeColumnsToContents();
    BtnSQL->setVisible(false);
    // Posts made before the window appeared do not count for the routines' result.
    m_info.FDatasetModified = false;
    SetCaption();
    followDataSet(m_model->currentRow());
}

// The dataset follows the grid's focused row, so that the chosen record is the focused one.
void TFormDbTableInfo::bindModel()
{
    // Belongs to the current selection model, so it has to be repeated after each setModel.
    connect(tvGrid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                TDataSet* ds = m_info.DataSet();
                // While a row is being removed the view moves its focus by itself, and that move
                // must not reposition the dataset.
                if (!current.isValid() || !ds || !ds->Active() || m_model->removingRow())
                    return;
                QModelIndex source = current;
                if (QSortFilterProxyModel* proxy = proxyOf(tvGrid))
                    source = proxy->mapToSource(current);
                // RecNo counts from 1 and rows from 0: source row 4 is record 5. Equal positions
                // end the exchange with followDataSet.
                if (source.row() == ds->RecNo() - 1)
                    return;
                try {
                    ds->SetRecNo(source.row() + 1);
                } catch (const std::exception&) {
                    ShowCaughtException();
                }
            });
}

void TFormDbTableInfo::followDataSet(int row)
{
    if (row < 0 || !m_model)
        return;
    // The focused column is kept. Without a focused cell the column is -1, and qMax makes it 0.
    QModelIndex index = m_model->index(row, qMax(0, tvGrid->currentIndex().column()));
    if (QSortFilterProxyModel* proxy = proxyOf(tvGrid))
        index = proxy->mapFromSource(index);
    // The index is invalid when the proxy filters the row out. NoUpdate moves the focus and leaves
    // the user's selection as it is.
    if (index.isValid() && index.row() != tvGrid->currentIndex().row())
        tvGrid->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

void TFormDbTableInfo::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Escape takes the same way as the close button.
        BtnClose->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Deleting (Ctrl+Del) and appending (Ins) are the grid's only when it is editable.
bool TFormDbTableInfo::eventFilter(QObject* watched, QEvent* event)
{
    // With a read-only viewer the keys pass on to the grid unhandled.
    if (watched == tvGrid && event->type() == QEvent::KeyPress && !m_info.FReadOnly) {
        auto* key = static_cast<QKeyEvent*>(event);
        TDataSet* ds = m_info.DataSet();
        try {
            if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::ControlModifier && ds && ds->Active()) {
                deleteCurrentRecord();
                return true;
            }
            if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier && ds && ds->Active()) {
                ds->Append();
                return true;
            }
        } catch (const std::exception&) {
            // The key counts as handled even when the action failed, so the grid does not act on
            // it as well.
            ShowCaughtException();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormDbTableInfo::deleteCurrentRecord()
{
    TDataSet* ds = m_info.DataSet();
    if (!ds || ds->IsEmpty())
        return;
    // No is the default button, and any answer but Yes keeps the record.
    if (MessageDlgText(this, LoadResString(rsTableInfoDeleteRecord), TMsgDlgType::mtConfirmation,
                       {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, 0, TMsgDlgBtn::mbNo) != mrYes)
        return;
    ds->Delete();
    SetCaption();
}

}  // namespace zv
