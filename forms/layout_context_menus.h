#pragma once

// The two popup menus of a layout panel's controls. TLayoutEditContextMenu is the menu of its
// text, combo and tree combo controls: the edit commands on the control, and two commands that
// ask the panel's owner to re-read or edit the field's pick list. TLayoutDateSearchEditContextMenu
// is the menu of the date pickers of search panels: it fills the pair of pickers of one field
// (from and to) with a period for a period search, or clears them.
//
// A panel creates both menus, without a parent, and assigns them to its controls (Assign); a
// right click on such a control makes it the menu's popup component and calls Popup.
//
// Main thread only.

#include <functional>
#include <optional>

#include <QDateTime>
#include <QMenu>
#include <QPointer>

namespace zv {

class TDateTimePicker;
class TLayoutPanelAccess;
class TSvgImageList;

// What the edit menu knows of the control that was right-clicked, by kind:
// - NotWindowed: no control (nothing to edit); the menu is not shown;
// - Edit: a line edit or a multi-line edit;
// - TreeComboBox: a tree combo box (a line edit too);
// - TextEditor: an editor with an inner line edit (number, date and time editors); a drop-down
//   one (a date edit with a calendar) also offers the list commands;
// - ComboBox: a combo box, editable or a list style (only a choice from the list);
// - Other: any other control; every item is disabled.
enum class TEditMenuControlKind { NotWindowed, Edit, TreeComboBox, TextEditor, ComboBox, Other };

struct TEditMenuControlState {
    TEditMenuControlKind kind = TEditMenuControlKind::Other;
    bool readOnly = false;
    bool canUndo = false;
    bool hasSelection = false;
    bool hasText = false;
    // A combo box or tree combo box that allows only a choice from its list.
    bool choiceOnly = false;
    // A text editor that drops down.
    bool dropDown = false;
    bool clipboardHasText = false;
    // The panel has OnEditList.
    bool panelHasEditList = false;
};

// Which items the edit menu enables and shows for a control.
struct TEditMenuItemStates {
    bool undo = false;
    bool cut = false;
    bool copy = false;
    bool paste = false;
    bool del = false;
    bool selectAll = false;
    bool listsVisible = false;
    bool listsEnabled = false;
    bool showMenu = false;
};

// The edit commands of the menu.
enum class TEditMenuCommand { Undo, Cut, Copy, Paste, Delete, SelectAll };

// The enabling rules of the edit menu.
TEditMenuItemStates EditMenuItemStates(const TEditMenuControlState& control);

// What the edit menu knows of `component` (null or no widget: NotWindowed).
TEditMenuControlState EditMenuControlState(const QObject* component, bool panelHasEditList);

// The field of a control whose pick list the list commands mean: the data field of a bound
// control, else the short hint (the field name) of a combo box or tree combo box; empty for any
// other control.
QString PopupFieldName(const QObject* component);

// What both menus share: the popup component and the right click on the controls they are
// assigned to.
class TLayoutPopupMenu : public QMenu {
    Q_OBJECT
public:
    // The control that was right-clicked; null before the first right click.
    QObject* PopupComponent() const { return m_popupComponent; }
    void SetPopupComponent(QObject* component) { m_popupComponent = component; }

    // Makes this menu the control's popup menu: a right click on the control, or on a part of
    // it (the line edit of a combo box, the edit of a picker), makes it the popup component and
    // calls Popup at the click. Call once the control is set up.
    void Assign(QWidget* control);

    // Prepares the items for the popup component and shows the menu at the screen position,
    // when the component allows it.
    virtual void Popup(const QPoint& screenPos) = 0;

protected:
    explicit TLayoutPopupMenu(QWidget* owner);
    bool eventFilter(QObject* watched, QEvent* event) override;

    // A new item in menu order, named `name`, with its caption, hint ("short|long"), help context
    // and image index (-1: none).
    QAction* addItem(const char* name, const QString& caption, const QString& hint, int helpContext, int imageIndex);
    QAction* addSeparatorItem(const char* name);
    // Takes the images when the menu has none yet, and gives each item its image.
    void takeImages(const TSvgImageList* images);

private:
    QPointer<QObject> m_popupComponent;
    const TSvgImageList* m_images = nullptr;
};

// The edit menu of a panel's text, combo and tree combo controls. Each item's object name is its
// field name ("FItemUndo", ...).
class TLayoutEditContextMenu : public TLayoutPopupMenu {
    Q_OBJECT
public:
    // The menu of the panel's controls (`owner` may be null).
    TLayoutEditContextMenu(QWidget* owner, TLayoutPanelAccess* layoutPanel);
    ~TLayoutEditContextMenu() override;

    // Takes the panel's images when it has not yet; enables the items for the popup component,
    // shows the two list items for combo boxes and tree combo boxes, and shows the menu. With no
    // control to edit every item is disabled and nothing is shown.
    void Popup(const QPoint& screenPos) override;

private:
    void runCommand(TEditMenuCommand command);
    void raiseListEvent(bool edit);

    TLayoutPanelAccess* FLayoutPanel;
    QAction* FItemUndo;
    QAction* FItemCut;
    QAction* FItemCopy;
    QAction* FItemPaste;
    QAction* FItemDel;
    QAction* FSeparator1;
    QAction* FItemSelectAll;
    QAction* FSeparator2;
    QAction* FItemListRefresh;
    QAction* FItemListEdit;
};

// The date menu of the date pickers of search panels. Each item's object name is its field name
// ("FItemToday", ...) and its data its tag.
class TLayoutDateSearchEditContextMenu : public TLayoutPopupMenu {
    Q_OBJECT
public:
    // The menu of the panel's date pickers (`owner` may be null).
    TLayoutDateSearchEditContextMenu(QWidget* owner, TLayoutPanelAccess* parentPanel);
    ~TLayoutDateSearchEditContextMenu() override;

    // Today's date for the periods (tests give their own day).
    std::function<QDate()> Today = [] { return QDate::currentDate(); };

    // Takes the panel's images when it has not yet; looks for the popup picker's partner and
    // enables every item, and shows the menu, exactly when there is one.
    void Popup(const QPoint& screenPos) override;

    // The first other date picker among the panel's controls, in child order, whose short hint
    // is the picker's (compared exactly); null when there is none.
    TDateTimePicker* FindPartnerPicker(const TDateTimePicker* picker) const;

private:
    void dateRangeItemClick(int tag);
    // Gives the picker first in tab order `from` and the first check flag, the other `to` and
    // the second (a missing date leaves a picker's date), then raises the popup picker's change
    // event. Nothing unless the popup component is a picker with a partner.
    void SetDateRange(const std::optional<QDateTime>& from, const std::optional<QDateTime>& to, bool firstChecked,
                      bool secondChecked);

    TLayoutPanelAccess* FParentPanel;
};

}  // namespace zv
