#pragma once

// The table viewer: the rows of a table or of an open dataset in a plain grid, shown modally,
// optionally editable. Its decisions are TDbTableInfo's (admin/table_info.h).
//
// Thread rule: main thread only.

#include <memory>

#include <QDialog>

#include "admin/table_info.h"

class QCheckBox;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace zv {

class TDataSet;
class TDataSetModel;
class TFDConnection;

// Shows the table of the connection (its own query, fetched on demand), captioned "Tabelle" +
// " " + the name. Raises ""%s" wurde nicht gefunden." for a name that is no table or view of
// the connection (nothing runs), and the engine's errors of opening and posting.
void ShowTableInfo(const QString& tableName, TFDConnection& connection, QWidget* popupParent, bool readOnly);

// Shows the caller's open dataset; true when a record was posted while the window was shown,
// the final post included. The dataset stays open; its own after-post handler is back on
// return. Raises the dataset's errors.
bool ShowDataSetInfo(TDataSet& dataSet, const QString& caption, QWidget* popupParent, bool readOnly);

// As ShowDataSetInfo, with "&OK" on the close button; afterwards fieldNames (a comma list on
// entry) holds those fields' values of the focused record joined by the separator. A name the
// dataset lacks raises the layer's error.
bool SelectDataSetRecord(TDataSet& dataSet, const QString& caption, QWidget* popupParent, bool readOnly,
                         QString& fieldNames, const QString& separator);

// Switches in-place editing, deleting and appending of the viewer's grid.
void SetGridEditing(QTableView* view, bool editing);
// Switches the viewer's grid between grid mode (rows fetched as it scrolls, no sorting) and
// all records loaded with a sort and filter proxy in between; switching back drops the proxy.
// Raises the engine's error of fetching.
void SetGridLoadAllRecords(QTableView* view, TDataSetModel* model, bool allRecords);

class TFormDbTableInfo : public QDialog {
    Q_OBJECT

public:
    explicit TFormDbTableInfo(QWidget* parent = nullptr);
    ~TFormDbTableInfo() override;

    // The shown viewer, or null (one at a time).
    static TFormDbTableInfo* Instance();

    TDbTableInfo& Info() { return m_info; }

    QPushButton* BtnRefreshDB = nullptr;
    QCheckBox* CBLoadAllRecords = nullptr;
    QPushButton* BtnClose = nullptr;
    QPushButton* BtnSQL = nullptr;
    QTableView* tvGrid = nullptr;

    // The model under the grid (the proxy's source while all records are loaded).
    TDataSetModel* Model() const { return m_model.get(); }

    void SetCaption();
    void RefreshData();
    // Raises "Not allowed".
    void BtnSQLClick();
    void CBLoadAllRecordsClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void bindModel();
    void followDataSet(int row);
    void deleteCurrentRecord();

    TDbTableInfo m_info;
    std::unique_ptr<TDataSetModel> m_model;
    TFormDbTableInfo* m_previousInstance = nullptr;
};

}  // namespace zv
