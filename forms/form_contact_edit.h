#pragma once

// The contact dialog ("Kontakt"): creates one contact, edits the current one, sets field values
// on every selected contact at once (replace mode, "Felder ersetzen") or shows its own layout for
// the layout designer. One instance lives for the whole run, made on first use; its three field
// panels are built from the contact database's layout file at its first showing and whenever
// the main window opens a contact database. What it needs of the main window it asks through
// form_db_edit_main_window.h.
//
// Thread rule: main thread only.

#include <memory>

#include <QDialog>
#include <QString>
#include <QStringList>

#include "database/dataaccess/data_source.h"
#include "forms/form_contact_edit_rules.h"
#include "foundation/ui/form_settings.h"

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;

namespace zv {

class TApplDatabase;
class TContactDB;
class TLayoutPanel;
struct TZeFont;

ZV_RESTEXT(rsContactEditCloseDesigner, "Beenden Sie bitte den Layout-Designer, um das Fenster zu schließen.");

// The databases the dialog works on; not owned; the application database may be missing.
struct TFormContactEditDatabases {
    TContactDB* contactDB = nullptr;
    TApplDatabase* applDB = nullptr;
};

class TFormContactEdit : public QDialog {
    Q_OBJECT
public:
    explicit TFormContactEdit(const TFormContactEditDatabases& databases, QWidget* owner = nullptr);
    // Saves the window settings.
    ~TFormContactEdit() override;

    // Makes the run's dialog when needed and shows it modally: for a new contact (addNew, or no
    // current contact) with the default values, for the current contact, or with replaceFields
    // for the selected contacts. True when the user left it with OK. Errors of the contact
    // query pass on, after the dialog is back in its resting state and the contact query is no
    // longer inserting or editing (a contact that could not be made or posted is dropped).
    static bool EditContact(bool addNew, bool replaceFields, const QStringList& defaultFields = {});
    // Shows the run's dialog in layout mode with the layout designer on the panel (one of its
    // three); nothing while the designer is showing. Everything is restored afterwards, also
    // after an error.
    static void StartLayoutDesigner(TLayoutPanel& panel);

    // Wires and loads the three panels; a panel that cannot be loaded shows its error and the
    // next one is loaded.
    void LoadLayout();
    // Removes the panels' controls.
    void DestroyLayout();

    bool LayoutMode() const { return m_layoutMode; }
    // Whether the user may change the size: only while the layout is designed; otherwise the
    // dialog keeps the fixed size it was given.
    bool Sizeable() const { return m_sizeable; }
    bool ReplaceMode() const { return m_replaceMode; }
    // The replace row while replace mode is on; null otherwise.
    TContactReplaceRow* ReplaceRow() const { return m_replaceRow.get(); }

    // ---- form settings
    TStoredFormSize StoreFormSize() const;
    bool FormIsResized(const TStoredFormSize& compareWith) const;
    void RestoreFormSize(const TStoredFormSize& size);
    int BtnIconSize() const;
    void SetGroupheader(TZeFont& font) const;
    void DoOnCreate();
    void DoOnFirstShow();
    QString SaveUserSettings();

    // ---- handlers (reached by tests)
    void FormShow();
    void BtnOkClick();
    void BtnHelpClick();
    void TabShProtocolShow();
    void TabShTodoShow();
    void UpdateHighlightColor();
    bool FormCloseQuery();
    bool TabShown(TContactEditTab tab) const;

    // ---- components
    TDataSource DataSourceContact;
    TDataSource DataSourceHistory;
    TLayoutPanel* LayoutPanelMain = nullptr;
    TLayoutPanel* LayoutPanelAddress = nullptr;
    TLayoutPanel* LayoutPanelOther = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* TabShAddress = nullptr;
    QWidget* TabShOther = nullptr;
    QWidget* TabShNotes = nullptr;
    QWidget* TabShTodo = nullptr;
    QWidget* TabShProtocol = nullptr;
    QWidget* TabShRecognition = nullptr;
    QPlainTextEdit* MemoNotes = nullptr;
    QTableView* cxGridTodo = nullptr;
    // The to-do grid's navigator: first, prior, next, last and "<current> von <count>".
    QToolButton* NavigatorTodoFirst = nullptr;
    QToolButton* NavigatorTodoPrior = nullptr;
    QToolButton* NavigatorTodoNext = nullptr;
    QToolButton* NavigatorTodoLast = nullptr;
    QLabel* NavigatorTodoInfo = nullptr;
    QLabel* FieldCaptionLastRemark = nullptr;
    QLineEdit* DBEditLastRemark = nullptr;
    QTableView* cxGridHistory = nullptr;
    // Deletes the current history row; enabled only in administrator mode.
    QAction* ActHistoryDelete = nullptr;
    QLabel* LabelRecognition = nullptr;
    QPlainTextEdit* MemoRecognition = nullptr;
    QPushButton* BtnOk = nullptr;
    QPushButton* BtnCancel = nullptr;
    QPushButton* BtnHelp = nullptr;
    QFrame* PanelHighlightColor = nullptr;

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Private;
    void createControls();
    void FormCreate();
    void FormClose();
    void FormDestroy();
    void connectPanel(TLayoutPanel& panel, bool sizeEvents);
    void bindControls();
    void setTabsEnabled(bool enabled);
    void tabChanged(int index);
    void deleteHistoryRow();
    void setSizeable(bool on);
    void watchTodoGrid();
    void updateTodoNavigator();
    // Makes the to-do `step` rows on the current one; the first or the last for the extremes of int.
    void moveTodo(int step);

    // Lifts a fixed border while the program itself resizes the dialog and fixes the new size
    // afterwards; scopes nest.
    class ResizeScope {
    public:
        explicit ResizeScope(TFormContactEdit& form);
        ~ResizeScope();
        ResizeScope(const ResizeScope&) = delete;
        ResizeScope& operator=(const ResizeScope&) = delete;

    private:
        TFormContactEdit& m_form;
    };

    TFormContactEditDatabases m_databases;
    bool m_firstShow = true;
    bool m_mustUpdatePrtcl = false;
    bool m_mustUpdateTodo = false;
    bool m_layoutMode = false;
    bool m_replaceMode = false;
    bool m_sizeable = true;
    int m_resizing = 0;
    std::unique_ptr<TContactReplaceRow> m_replaceRow;
    TStoredFormSize m_oriFormSize;
    std::unique_ptr<Private> d;
};

// The run's dialog, or null before its first use.
TFormContactEdit* FormContactEdit();
// Makes the run's dialog on the databases (replacing one that exists) and returns it; the run
// keeps it until FreeFormContactEdit.
TFormContactEdit& CreateFormContactEdit(const TFormContactEditDatabases& databases);
// Frees the run's dialog (program end, tests).
void FreeFormContactEdit();

}  // namespace zv
