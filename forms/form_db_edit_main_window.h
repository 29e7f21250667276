#pragma once

// What the document properties dialog needs of the main window, which stands above the forms:
// the handlers of the layout panels' questions, some of its actions (whether the user may see
// them, their captions and hints, running them), its help-link handler, the connection of the
// scheduler's to-dos to a grid, and the grid layout files. The main window implements it and
// the program's start-up installs it; while none is installed the panel handlers do nothing,
// every action counts as hidden and the scheduler grid is not connected.
//
// Thread rule: main thread only.

#include <QString>

class QAbstractItemView;
class QPoint;
class QWidget;

namespace zv {

class TLayoutPanel;
class TLayoutPanelAccess;
class TLayoutPanelCore;
class TPickLines;
class TSvgImageList;
class TZeAction;
class TZeLayControl;

// What came of the file manager's context menu of a file.
enum class TFileContextMenuResult {
    NotShown,  // the menu could not be opened
    Other,     // closed without a command, or with a command that needs nothing further
    Rename,    // the rename command was chosen: the caller renames by itself
    Delete,    // the delete command was chosen
};

// What the dialogs read of one action of the main window.
struct TMainWindowActionInfo {
    bool Visible = false;  // visible means allowed for the user
    QString Caption;
    QString Hint;          // "short|long"
};

class IFormDBEditMainWindow {
public:
    virtual ~IFormDBEditMainWindow() = default;

    // ---- the layout panels' questions (the document and contact fields, their pick lists)

    // Completes the description of a field control, or marks the field as missing.
    virtual void LayoutPanelGetControlProperties(TLayoutPanelCore& panel, TZeLayControl& control) = 0;
    // The field's pick list, whether its items are extended, and their images.
    virtual void LayoutPanelGetPickList(TLayoutPanel& panel, const QString& fieldName, TPickLines& items,
                                        bool& extendedItems, const TSvgImageList*& images) = 0;
    // Runs a layout button's macro line; the result goes into `text`.
    virtual void LayoutPanelExecuteMacro(TLayoutPanel& panel, const QString& macro, QString& text, int& number) = 0;
    // Opens the pick-list editor on the field.
    virtual void LayoutPanelEditList(TLayoutPanelAccess& panel, QWidget* component, const QString& fieldName) = 0;
    // Reads the field's pick list again and gives the panels the new list.
    virtual void LayoutPanelRefreshList(TLayoutPanelAccess& panel, QWidget* component, const QString& fieldName) = 0;

    // ---- actions, links and grids

    // An action by its name ("ActSearchDefineSQL", "ActDocApiShowPropDlg", ...); an unknown name
    // counts as hidden.
    virtual TMainWindowActionInfo ActionInfo(const QString& actionName) = 0;
    // Runs the named action; nothing for an unknown or hidden one.
    virtual void ExecuteAction(const QString& actionName) = 0;
    // A link clicked in a dialog: "helpcontext:" and a number opens that help topic.
    virtual void LinkLabelHelpLinkClick(const QString& link) = 0;
    // The scheduler's to-do columns ("tvTodoColumn" + field name) are made on the view: the
    // view gets a model whose horizontal header gives each column's name at Qt::UserRole.
    virtual void SchedulerGridSetGridView(QAbstractItemView* view) = 0;
    // Switches the connection between the scheduler and the grid on or off.
    virtual void SchedulerGridSetActive(bool on) = 0;
    // Stores the view's layout into the ".grd" file.
    virtual void StoreGridLayout(QAbstractItemView* view, const QString& fileName) = 0;
    // Lays the view's columns out as the ".grd" file stored them; false (the view unchanged)
    // when the file does not exist.
    virtual bool RestoreGridLayout(QAbstractItemView* view, const QString& fileName) = 0;

    // ---- the file's context menu

    // Opens the context menu of the file at the screen position and returns what was chosen.
    // The default opens none (NotShown).
    virtual TFileContextMenuResult ShowFileContextMenu(const QString& fileName, const QPoint& globalPosition);

    // ---- the web-address dialog

    // Lets the user edit a web address: the dialog's address preset to `address`, its example
    // line showing `exampleText`; returns the edited address (`address` when cancelled). The
    // default shows none and returns `address`.
    virtual QString EditWebAddress(const QString& address, const QString& exampleText);

    // ---- the rows selected in the document grid

    // The number of selected document rows of the grid. The default: none.
    virtual int SelectedDocumentCount() const;
    // Moves the archive's document query to the index-th selected document (0-based, in
    // selection order, group rows not counted); false when it cannot be reached. Never raises.
    // The default reaches none.
    virtual bool LocateSelectedDocument(int index);

    // ---- the rows selected in the contact grid

    // The number of selected contact rows of the grid. The default: none.
    virtual int SelectedContactCount() const;
    // Moves the contact database's contact query to the index-th selected contact (0-based, in
    // selection order); false when it cannot be reached. Never raises. The default reaches none.
    virtual bool LocateSelectedContact(int index);

    // ---- the version commands of the properties dialog's version menu

    // The main window's command of that name ("ActDocVersNew", "ActDocVersEditDB",
    // "ActDocVersOpen", "ActDocVersPreview", "ActDocVersDelete"); not owned. The default: none.
    virtual TZeAction* DocVersAction(const QString& actionName);
    // Enables the version commands from the current rights. The default does nothing.
    virtual void DocVersEnableActions();
};

// The installed main window, or null.
IFormDBEditMainWindow* FormDBEditMainWindow();
// Installs the main window (not owned; null uninstalls) and returns the previous one.
IFormDBEditMainWindow* InstallFormDBEditMainWindow(IFormDBEditMainWindow* mainWindow);

// The action as the installed main window reports it; hidden without a main window.
TMainWindowActionInfo MainWindowAction(const QString& actionName);

}  // namespace zv
