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
    // The pick list of the row "Login beim Öffnen".
    const QStringList FItemPropListYesNo{QStringLiteral("nein"), QStringLiteral("ja")};

    // The value of a row as shown.
    QString RowValue(int row) const;
    void SetRowValue(int row, const QString& value);

    // The selected tab's values (0 archive, 1 application, 2 contact database); for any other
    // tab index they raise EZeError "Kein Eintrag markiert", GetCurrModified returns false.
    TCustomZeDatabase* GetCurrDatabase();
    QStringList& GetCurrConDefParams();
    bool GetCurrLoginPrompt();
    void SetCurrLoginPrompt(bool loginPrompt);
    QString GetCurrOnOpenMsg();
    void SetCurrOnOpenMsg(const QString& message);
    bool GetCurrModified() const;

    void TabControlChange();
    // Before another tab is selected: keeps what was typed on the tab shown so far.
    void TabControlChanging();
    void StoreCurrTab();
    // Marks the selected tab modified; a tab whose values were not read stays clean.
    void SetCurrModified();
    // Any change of a value: the selected tab is modified.
    void ValueListEditorStringsChange();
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
    QString loginText(bool loginPrompt) const;

    mutable TDbProps m_props;
    bool m_firstShow = true;
    bool m_filling = false;
    int m_shownTab = -1;
};

}  // namespace zv
