#pragma once

// The database properties dialog: one tab each for the archive, the application database and
// the contact database with file, driver, and the value list of connection, login prompt and
// opening message. The logic is TDbProps.
//
// Thread rule: main thread only.

#include <functional>

#include <QDialog>

#include "admin/db_props.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTableWidget;
class QToolButton;

namespace zv {

class TFormDbProps : public QDialog {
    Q_OBJECT

public:
    // Rows of the value list.
    enum { RowConnection = 0, RowLoginPrompt = 1, RowOnOpenMsg = 2 };

    TFormDbProps(TCustomZeDatabase* archive, TCustomZeDatabase* applDatabase, TCustomZeDatabase* contactDB,
                 QWidget* parent = nullptr);
    ~TFormDbProps() override;

    // Set when the database's properties were saved; read by the caller after the dialog closed.
    bool ReloadDocDB() const { return m_props.Tab(TDbProps::DocTab).reload; }
    bool ReloadApplDB() const { return m_props.Tab(TDbProps::ApplTab).reload; }
    bool ReloadContDB() const { return m_props.Tab(TDbProps::ContactTab).reload; }

    TDbProps& Props() { return m_props; }

    // The connection editor; tests replace it. Gets the tab's parameters and caption, edits the
    // list in place and returns true when confirmed.
    std::function<bool(QStringList& params, const QString& caption)> ExecuteConnectionEditor;

    QTabBar* TabControl = nullptr;
    QLabel* LabelFileName = nullptr;
    QLineEdit* EditFileName = nullptr;
    QLabel* LabelDriver = nullptr;
    QLineEdit* EditDriver = nullptr;
    QLabel* LabelValues = nullptr;
    QTableWidget* ValueListEditor = nullptr;
    QToolButton* BtnConnection = nullptr;  // the ellipsis of the row "Verbindung"
    QComboBox* ComboLoginPrompt = nullptr; // the pick list of the row "Login beim Öffnen"
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* BtnApply = nullptr;
    QPushButton* BtnHelp = nullptr;

    // The value of a row as shown.
    QString RowValue(int row) const;
    void SetRowValue(int row, const QString& value);

    void TabControlChange();
    void StoreCurrTab();
    void SetCurrModified();
    void ValueListEditorEditButtonClick();
    // Saves the modified tabs; errors pass on, with the unsaved tabs still marked.
    void SaveChanges();
    void BtnOkClick();
    void BtnApplyClick();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void updateTabMarks();
    void storeTab(int index);

    mutable TDbProps m_props;
    bool m_firstShow = true;
    bool m_filling = false;
    int m_shownTab = -1;
};

}  // namespace zv
