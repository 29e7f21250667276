#pragma once

#include <memory>
#include <vector>

#include <QDialog>

#include "admin/field_editor.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace zv {

class TAdaptableDatabase;

// The field editor's dialog: the user-defined index fields of an archive or a contact database.
// Its widgets show the state of a TFieldEditor, which does all the work; every handler hands the
// user's edits to it and shows its state again.
//
// Thread rule: main thread only.
class TFormEditFields : public QDialog {
    Q_OBJECT

public:
    explicit TFormEditFields(QWidget* owner = nullptr);
    ~TFormEditFields() override;

    // Shows the editor modally for the database; mustUpdate tells whether the caller must
    // reload the layout and the database afterwards.
    static void ShowForm(QWidget* popupParent, TAdaptableDatabase* database, bool& mustUpdate);

    // Sets the database and the window caption; raises for a database of another kind.
    void SetDatabase(TAdaptableDatabase* database);
    TFieldEditor& Editor() { return m_editor; }

    QLabel* LabelFieldList = nullptr;
    QListWidget* ListBoxFields = nullptr;
    QToolButton* BtnSearchField = nullptr;
    QToolButton* BtnNew = nullptr;
    QMenu* PopupMenuNewField = nullptr;
    // The submenus of the automatic fields, in their order.
    std::vector<QMenu*> AutoFieldMenus;
    // Ctrl+F and F3.
    QAction* ActSearchField = nullptr;
    QAction* ActSearchFieldNext = nullptr;
    QPushButton* BtnDelete = nullptr;
    QPushButton* BtnDoChanges = nullptr;
    QPushButton* BtnAbortChanges = nullptr;
    QPushButton* BtnDbLogin = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* TabShView = nullptr;
    QLineEdit* EditFieldCaption = nullptr;
    QComboBox* ComboBoxStyle = nullptr;
    QLabel* LabelStyle = nullptr;
    QCheckBox* CBMultiSelect = nullptr;
    QCheckBox* CBUpdChoiceList = nullptr;
    QCheckBox* CBGlobalList = nullptr;
    QLabel* LabelFormatEx = nullptr;
    QLineEdit* EditFormatEx = nullptr;
    QCheckBox* CBSearchMenu = nullptr;
    QCheckBox* CBNotAllowEmpty = nullptr;
    QCheckBox* CBStyleEx = nullptr;
    QCheckBox* CBUniqueValue = nullptr;
    QWidget* TabShField = nullptr;
    QLineEdit* EditFieldName = nullptr;
    QComboBox* ComboboxFieldType = nullptr;
    QLabel* LabelFieldSize = nullptr;
    QLineEdit* EditFieldSize = nullptr;
    QToolButton* BtnFieldSizeInfo = nullptr;
    QLabel* LabelInfoDefaultField = nullptr;
    QLabel* LabelComment = nullptr;
    QPlainTextEdit* MemoComment = nullptr;
    QWidget* TabShFieldValues = nullptr;
    QLineEdit* EditValueNew = nullptr;
    QLineEdit* EditValueEdit = nullptr;
    QLabel* LabelInfoCantSetFieldValues = nullptr;
    QWidget* TabShSecure = nullptr;
    QLabel* LabelSecureVisible = nullptr;
    QLabel* LabelSecureEditable = nullptr;
    QLineEdit* EditSecureVisible = nullptr;
    QToolButton* BtnSecureVisible = nullptr;
    QLineEdit* EditSecureEditable = nullptr;
    QToolButton* BtnSecureEditable = nullptr;
    QLabel* LabelInfoCantSetSecurity = nullptr;
    QLabel* LinkLabelFileNameEditable = nullptr;
    QPushButton* BtnClose = nullptr;
    QPushButton* BtnDevFieldSize = nullptr;
    QPushButton* BtnHelp = nullptr;

    // Prepares the automatic-field menu as it opens.
    void PopupMenuNewFieldPopup();

protected:
    void showEvent(QShowEvent* event) override;
    // Ctrl+C and Ctrl+V on the rights boxes.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

public slots:
    void reject() override;

private:
    void FormCreate();
    void InitCaptions();
    // The editor's state into the widgets, and the user's edits into the editor's state.
    void showState();
    void takeEdits();
    // Runs a handler of the editor between the two.
    template <typename F>
    void run(F handler);
    bool closeQuery();

    TFieldEditor m_editor;
    bool m_showing = false;
    bool m_firstShow = true;
    bool m_closed = false;
};

}  // namespace zv
