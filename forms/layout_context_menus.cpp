/*
 * Runs the right-click menus of layout panel controls. Assign puts the menu's event filter on a
 * control and its parts; a context menu event then sets the popup component and calls the menu's
 * own Popup, which sets the item states from that control and its panel. A chosen item acts later,
 * through its triggered signal, so the popup component is the state that links the right click to
 * the command. The edit menu first reads the control into a TEditMenuControlState and derives the
 * item states from it, while the date menu looks for a second picker with the same short hint.
 */
#include "forms/layout_context_menus.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "database/dataaccess/field_binding.h"
#include "forms/checked_date_edit.h"
#include "forms/date_search_periods.h"
#include "forms/layout_panel_access.h"
#include "forms/tree_combo_box.h"
#include "foundation/res_text.h"
#include "foundation/task_message_dlg.h"
#include "foundation/text_helpers.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/image_lists.h"
#include "foundation/ui_seams.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

ZV_RESTEXT(rsLayEditUndo, "&Rückgängig");
ZV_RESTEXT(rsLayEditCut, "&Ausschneiden");
ZV_RESTEXT(rsLayEditCutHint, "Ausschneiden|Verschiebt den markierten Text in die Zwischenablage");
ZV_RESTEXT(rsLayEditCopy, "&Kopieren");
ZV_RESTEXT(rsLayEditCopyHint, "Kopieren|Kopiert den markierten Text in die Zwischenablage");
ZV_RESTEXT(rsLayEditPaste, "&Einfügen");
ZV_RESTEXT(rsLayEditPasteHint, "Einfügen|Fügt den Inhalt der Zwischenablage ein");
ZV_RESTEXT(rsLayEditDelete, "&Löschen");
ZV_RESTEXT(rsLayEditDeleteHint, "Löscht den markierten Text");
ZV_RESTEXT(rsLayEditSelectAll, "&Alles markieren");
ZV_RESTEXT(rsLayEditListRefresh, "Auswahlliste a&ktualisieren...");
ZV_RESTEXT(rsLayEditListRefreshHint, "Liste erneut einlesen, Änderungen anderer Benutzer übernehmen");
ZV_RESTEXT(rsLayEditListEdit, "Auswahlliste &bearbeiten...");
ZV_RESTEXT(rsLayEditListEditHint, "Diese Auswahlliste erweitern oder ändern");

ZV_RESTEXT(rsLayDateAll, "&Alle");
ZV_RESTEXT(rsLayDateAllHint, "Leert die Suchfelder des Datums");
ZV_RESTEXT(rsLayDateToday, "&Heute");
ZV_RESTEXT(rsLayDateYesterday, "&Gestern");
ZV_RESTEXT(rsLayDateLast10Days, "Letzte 10 &Tage");
ZV_RESTEXT(rsLayDateThisWeek, "Diese &Woche");
ZV_RESTEXT(rsLayDateLastWeek, "&Letzte Woche");
ZV_RESTEXT(rsLayDateThisMonth, "Dieser &Monat");
ZV_RESTEXT(rsLayDateLastMonth, "L&etzter Monat");
ZV_RESTEXT(rsLayDateThisQuarter, "Dieses &Quartal");
ZV_RESTEXT(rsLayDateLastQuarter, "Le&tztes Quartal");
ZV_RESTEXT(rsLayDateThisYear, "Dieses &Jahr");
ZV_RESTEXT(rsLayDateLastYear, "Let&ztes Jahr");
ZV_RESTEXT(rsLayDatePeriodHint, "Füllt die Suchfelder für eine Zeitraumsuche nach \"%s\" aus.");
ZV_RESTEXT(rsLayDateHelp, "&Hilfe");
ZV_RESTEXT(rsLayDateHelpHint, "Hilfe");

// A menu item keeps its image index in this property because its icon comes later: takeImages
// reads the index back once the panel has an image list.
constexpr char kImageIndexProperty[] = "zvImageIndex";
// Leads from a control to its menu. It is stored as a QObject pointer, and eventFilter must read
// it back as the same type to compare it with itself.
constexpr char kPopupMenuProperty[] = "zvLayoutPopupMenu";

// Help topics of the date menu: its period items, and its help item's own context.
constexpr int kDatePeriodHelpContext = 1556;
constexpr int kDateHelpItemHelpContext = 1559;
// Marks the item that clears the pickers. dateRangeItemClick tests for it before it takes a tag as
// a period, so no period may use this value.
constexpr int kTagClearEdits = -1;

// One period entry of the date menu. The caption is held by reference, so it must name a text that
// lives as long as the table, as the resource texts above do.
struct DatePeriodItem {
    const char* name;
    const ResText& caption;
    int tag;
};

// The order here is the order in the menu; the tag is what a click hands to DateSearchPeriod.
constexpr DatePeriodItem kDatePeriodItems[] = {
    {"FItemToday", rsLayDateToday, dspToday},
    {"FItemYesterday", rsLayDateYesterday, dspYesterday},
    {"FItemLast10Days", rsLayDateLast10Days, dspLast10Days},
    {"FItemThisWeek", rsLayDateThisWeek, dspThisWeek},
    {"FItemLastWeek", rsLayDateLastWeek, dspLastWeek},
    {"FItemThisMonth", rsLayDateThisMonth, dspThisMonth},
    {"FItemLastMonth", rsLayDateLastMonth, dspLastMonth},
    {"FItemThisQuarter", rsLayDateThisQuarter, dspThisQuarter},
    {"FItemLastQuarter", rsLayDateLastQuarter, dspLastQuarter},
    {"FItemThisYear", rsLayDateThisYear, dspThisYear},
    {"FItemLastYear", rsLayDateLastYear, dspLastYear},
};

// Serves plain line edits, tree combo boxes (line edits themselves) and the line edit inside a
// spin box editor. It leaves the kind and the clipboard flag alone.
void readLineEdit(const QLineEdit& edit, TEditMenuControlState& state)
{
    state.readOnly = edit.isReadOnly();
    state.canUndo = edit.isUndoAvailable();
    state.hasSelection = edit.hasSelectedText();
    state.hasText = !edit.text().isEmpty();
}

// A template because QPlainTextEdit and QTextEdit offer the same calls but share no base class
// that declares them.
template <typename TextEdit>
void readTextEdit(const TextEdit& edit, TEditMenuControlState& state)
{
    state.readOnly = edit.isReadOnly();
    state.canUndo = edit.document()->isUndoAvailable();
    state.hasSelection = edit.textCursor().hasSelection();
    state.hasText = !edit.document()->isEmpty();
}

// The line edit inside an editor that has one: an editable combo box or a number, date or time
// editor.
QLineEdit* innerLineEdit(const QWidget* widget)
{
    // QComboBox gives null here for a list-style box, which has no edit; callers must expect that.
    if (auto* box = qobject_cast<const QComboBox*>(widget))
        return box->lineEdit();
    // QAbstractSpinBox keeps its lineEdit() protected, so the edit is looked up as a child. Direct
    // children are enough, and a deeper search could find an edit nested in another child, such as
    // the year field of a calendar popup.
    if (qobject_cast<const QAbstractSpinBox*>(widget))
        return widget->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    return nullptr;
}

// Removes the selection only, as the edit's own delete message does.
void deleteSelection(QLineEdit& edit)
{
    // Without a selection, del() would remove the character to the right of the cursor, so the
    // test is needed.
    if (edit.hasSelectedText())
        edit.del();
}

// textCursor() returns a copy. Removing text through it changes the document at once, but the
// visible cursor follows only when the copy is set back. Without a selection nothing is removed.
template <typename TextEdit>
void deleteSelection(TextEdit& edit)
{
    QTextCursor cursor = edit.textCursor();
    cursor.removeSelectedText();
    edit.setTextCursor(cursor);
}

// Maps a command to the call of the same meaning on any of the three edit classes. For Delete,
// overload resolution picks the QLineEdit version of deleteSelection for line edits and the
// template for the two multi-line classes.
template <typename Edit>
void runOnEdit(Edit& edit, TEditMenuCommand command)
{
    switch (command) {
    case TEditMenuCommand::Undo:
        edit.undo();
        break;
    case TEditMenuCommand::Cut:
        edit.cut();
        break;
    case TEditMenuCommand::Copy:
        edit.copy();
        break;
    case TEditMenuCommand::Paste:
        edit.paste();
        break;
    case TEditMenuCommand::Delete:
        deleteSelection(edit);
        break;
    case TEditMenuCommand::SelectAll:
        edit.selectAll();
        break;
    }
}

// Sends the command to the control's own editing: a line edit or multi-line edit itself, the
// line edit inside an editable combo box or an editor.
void runEditCommand(QWidget* control, TEditMenuCommand command)
{
    // A tree combo box is a QLineEdit too and is served by this first branch. A list-style combo
    // box has no inner edit and falls through all branches, so the command does nothing;
    // runCommand handles its copy and delete before it gets here.
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        runOnEdit(*edit, command);
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(control))
        runOnEdit(*edit, command);
    else if (auto* edit = qobject_cast<QTextEdit*>(control))
        runOnEdit(*edit, command);
    else if (QLineEdit* inner = innerLineEdit(control))
        runOnEdit(*inner, command);
}

}  // namespace

// ---------------------------------------------------------------- enabling rules

TEditMenuItemStates EditMenuItemStates(const TEditMenuControlState& c)
{
    // Starts with every flag false, so each case sets just what it allows.
    TEditMenuItemStates s;
    switch (c.kind) {
    case TEditMenuControlKind::NotWindowed:
        // showMenu stays false here, which is what keeps Popup from showing anything. For the kind
        // Other the menu does appear, with all items disabled.
        return s;
    case TEditMenuControlKind::Other:
        s.showMenu = true;
        return s;
    case TEditMenuControlKind::Edit:
    case TEditMenuControlKind::TreeComboBox:
    case TEditMenuControlKind::TextEditor:
        // Copy needs a selection only, so it stays available in a read-only control, while
        // everything that changes the text also asks that the control is not read only.
        s.undo = c.canUndo && !c.readOnly;
        s.copy = c.hasSelection;
        s.cut = c.hasSelection && !c.readOnly;
        s.del = s.cut;
        s.paste = c.clipboardHasText && !c.readOnly;
        s.selectAll = c.hasText;
        break;
    case TEditMenuControlKind::ComboBox: {
        // A list-style box has no selection to work on, so copy and delete take the whole shown
        // text instead. With the box showing "Rechnung" and choiceOnly set, copy and delete are
        // enabled, while cut, paste and select all are not. Undo stays disabled for both styles.
        const bool editable = !c.choiceOnly;
        s.copy = (editable && c.hasSelection) || (!editable && c.hasText);
        s.cut = editable && c.hasSelection;
        s.del = s.cut || (!editable && c.hasText);
        s.paste = c.clipboardHasText && editable;
        s.selectAll = editable && c.hasText;
        break;
    }
    }
    if (c.kind == TEditMenuControlKind::TreeComboBox)
        s.del = s.del || (c.hasText && c.choiceOnly);
    // A text editor counts only when it drops down: a date edit with a calendar shows the list
    // items, a time edit without one does not.
    s.listsVisible = c.kind == TEditMenuControlKind::TreeComboBox || c.kind == TEditMenuControlKind::ComboBox ||
                     (c.kind == TEditMenuControlKind::TextEditor && c.dropDown);
    // Both list items share this one flag, which depends on the panel's OnEditList; raiseListEvent
    // tests the event it is about to call once more.
    s.listsEnabled = s.listsVisible && c.panelHasEditList;
    s.showMenu = true;
    return s;
}

// Takes a snapshot of the control at the moment of the right click. Nothing is kept up to date
// afterwards, so Popup takes a new one each time.
TEditMenuControlState EditMenuControlState(const QObject* component, bool panelHasEditList)
{
    TEditMenuControlState state;
    state.panelHasEditList = panelHasEditList;
    // The clipboard may have no data object at all, hence the null test.
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    state.clipboardHasText = clip && clip->hasText();

    // qobject_cast passes null through, so a null component and one that is no widget both end as
    // NotWindowed.
    auto* widget = qobject_cast<const QWidget*>(component);
    if (!widget) {
        state.kind = TEditMenuControlKind::NotWindowed;
    } else if (auto* box = qobject_cast<const TCustomTreeComboBox*>(widget)) {
        state.kind = TEditMenuControlKind::TreeComboBox;
        readLineEdit(*box, state);
        // Both csDropDown and csSimple let the user type; any other style counts as choice only.
        state.choiceOnly = box->Style() != csDropDown && box->Style() != csSimple;
    } else if (auto* edit = qobject_cast<const QLineEdit*>(widget)) {
        state.kind = TEditMenuControlKind::Edit;
        readLineEdit(*edit, state);
    } else if (auto* edit = qobject_cast<const QPlainTextEdit*>(widget)) {
        state.kind = TEditMenuControlKind::Edit;
        readTextEdit(*edit, state);
    } else if (auto* edit = qobject_cast<const QTextEdit*>(widget)) {
        state.kind = TEditMenuControlKind::Edit;
        readTextEdit(*edit, state);
    } else if (auto* box = qobject_cast<const QComboBox*>(widget)) {
        state.kind = TEditMenuControlKind::ComboBox;
        // Read-only and undo states are not filled in for a combo box, because EditMenuItemStates
        // does not ask for them in that case.
        state.choiceOnly = !box->isEditable();
        state.hasText = !box->currentText().isEmpty();
        // lineEdit() is null for a list-style box, so such a box reports no selection.
        state.hasSelection = box->lineEdit() && box->lineEdit()->hasSelectedText();
    } else if (auto* editor = qobject_cast<const QAbstractSpinBox*>(widget)) {
        state.kind = TEditMenuControlKind::TextEditor;
        // Undo, selection and text come from the inner edit. The read-only flag it also sets is
        // replaced below by the editor's own, which is the one that counts.
        if (const QLineEdit* inner = innerLineEdit(editor))
            readLineEdit(*inner, state);
        state.readOnly = editor->isReadOnly();
        auto* dateEdit = qobject_cast<const QDateTimeEdit*>(editor);
        // A spin box that is no date or time editor leaves dateEdit null and so has no drop-down.
        state.dropDown = dateEdit && dateEdit->calendarPopup();
    } else {
        state.kind = TEditMenuControlKind::Other;
    }
    return state;
}

QString PopupFieldName(const QObject* component)
{
    auto* widget = qobject_cast<const QWidget*>(component);
    if (!widget)
        return {};
    // The bound tree combo box is asked first because it holds its data field itself; the general
    // lookup of a TFieldBinding comes after it.
    if (auto* box = qobject_cast<const TDBTreeComboBox*>(widget))
        return box->DataField();
    if (TFieldBinding* binding = TFieldBinding::bindingOf(widget))
        return binding->fieldName();
    // Reached for boxes without a binding, such as those of a search panel. Other unbound controls
    // give an empty name, on which raiseListEvent gives up.
    if (qobject_cast<const QComboBox*>(widget) || qobject_cast<const TCustomTreeComboBox*>(widget))
        return ControlShortHint(widget);
    return {};
}

// ---------------------------------------------------------------- TLayoutPopupMenu

TLayoutPopupMenu::TLayoutPopupMenu(QWidget* owner) : QMenu(owner) {}

void TLayoutPopupMenu::Assign(QWidget* control)
{
    // The filter below may be called for a part of the control; this property is how eventFilter
    // recognises the control itself while it climbs the parents.
    control->setProperty(kPopupMenuProperty, QVariant::fromValue<QObject*>(this));
    // The parts need the filter too, because the click arrives at the innermost widget. Parts
    // created after this call are not covered. Assigning the same menu again does no harm, since
    // Qt keeps a filter just once per object.
    control->installEventFilter(this);
    // Pop-up windows of the control (the tree of a tree combo box) keep their own clicks.
    for (QWidget* part : control->findChildren<QWidget*>())
        if (part->window() == control->window())
            part->installEventFilter(this);
}

// Climbs from the clicked widget to the nearest one that carries this menu. For a click in the
// line edit of an editable combo box, the edit has no menu property, its parent box has, and so
// the box becomes the popup component.
bool TLayoutPopupMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::ContextMenu)
        return QMenu::eventFilter(watched, event);
    // The climb ends after a window has been tested, so a click inside a pop-up window never
    // reaches the control that owns that window.
    for (auto* w = qobject_cast<QWidget*>(watched); w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (w->property(kPopupMenuProperty).value<QObject*>() != this)
            continue;
        // Must precede Popup, which reads the component to set the item states.
        SetPopupComponent(w);
        Popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        // Reports the event as handled even when Popup decides to show nothing, so the control's
        // built-in context menu does not appear instead.
        return true;
    }
    return QMenu::eventFilter(watched, event);
}

QAction* TLayoutPopupMenu::addItem(const char* name, const QString& caption, const QString& hint, int helpContext,
                                   int imageIndex)
{
    QAction* item = addAction(caption);
    item->setObjectName(QLatin1String(name));
    item->setToolTip(GetShortHint(hint));
    item->setStatusTip(GetLongHint(hint));
    SetHelpContext(item, helpContext);
    // Kept even when it is -1, the mark for an item without an image; takeImages skips such items.
    item->setProperty(kImageIndexProperty, imageIndex);
    return item;
}

QAction* TLayoutPopupMenu::addSeparatorItem(const char* name)
{
    QAction* separator = addSeparator();
    separator->setObjectName(QLatin1String(name));
    return separator;
}

// Called at each Popup, since a panel may get its images after the menu was made. The first list
// that is not null wins; later calls return at once, so a different list is not picked up. The
// menu does not own the list.
void TLayoutPopupMenu::takeImages(const TSvgImageList* images)
{
    if (m_images || !images)
        return;
    m_images = images;
    for (QAction* item : actions()) {
        const int index = item->property(kImageIndexProperty).toInt();
        // A separator has no index property, and a missing property reads as 0. Without the
        // separator test it would be given image 0.
        if (!item->isSeparator() && index >= 0)
            item->setIcon(images->Icon(index));
    }
}

// ---------------------------------------------------------------- TLayoutEditContextMenu

TLayoutEditContextMenu::TLayoutEditContextMenu(QWidget* owner, TLayoutPanelAccess* layoutPanel)
    : TLayoutPopupMenu(owner), FLayoutPanel(layoutPanel)
{
    // For items without a hint text of their own: the caption without its accelerator mark serves
    // as the hint.
    const auto plainHint = [](const ResText& caption) { return StripAccelerators(LoadResString(caption)); };
    FItemUndo = addItem("FItemUndo", LoadResString(rsLayEditUndo), plainHint(rsLayEditUndo), 0, 96);
    FItemCut = addItem("FItemCut", LoadResString(rsLayEditCut), LoadResString(rsLayEditCutHint), 303, 22);
    FItemCopy = addItem("FItemCopy", LoadResString(rsLayEditCopy), LoadResString(rsLayEditCopyHint), 302, 21);
    FItemPaste = addItem("FItemPaste", LoadResString(rsLayEditPaste), LoadResString(rsLayEditPasteHint), 301, 23);
    FItemDel = addItem("FItemDel", LoadResString(rsLayEditDelete), LoadResString(rsLayEditDeleteHint), 304, 24);
    FSeparator1 = addSeparatorItem("FSeparator1");
    FItemSelectAll =
        addItem("FItemSelectAll", LoadResString(rsLayEditSelectAll), plainHint(rsLayEditSelectAll), 305, 120);
    FSeparator2 = addSeparatorItem("FSeparator2");
    FItemListRefresh = addItem("FItemListRefresh", LoadResString(rsLayEditListRefresh),
                               LoadResString(rsLayEditListRefreshHint), 1561, 75);
    FItemListEdit =
        addItem("FItemListEdit", LoadResString(rsLayEditListEdit), LoadResString(rsLayEditListEditHint), 1904, 145);

    // The six commands that go to runCommand. The two list items are connected separately, because
    // they raise events of the panel instead of editing the control.
    const std::pair<QAction*, TEditMenuCommand> commands[] = {
        {FItemUndo, TEditMenuCommand::Undo},   {FItemCut, TEditMenuCommand::Cut},
        {FItemCopy, TEditMenuCommand::Copy},   {FItemPaste, TEditMenuCommand::Paste},
        {FItemDel, TEditMenuCommand::Delete},  {FItemSelectAll, TEditMenuCommand::SelectAll},
    };
    // The lambda copies the command under the same name because a structured binding cannot be
    // captured directly in C++17.
    for (const auto& [item, command] : commands)
        connect(item, &QAction::triggered, this, [this, command = command] { runCommand(command); });
    connect(FItemListRefresh, &QAction::triggered, this, [this] { raiseListEvent(false); });
    connect(FItemListEdit, &QAction::triggered, this, [this] { raiseListEvent(true); });
}

TLayoutEditContextMenu::~TLayoutEditContextMenu() = default;

// Works out all states anew, as the selection, the clipboard and the panel's events may have
// changed since the last right click.
void TLayoutEditContextMenu::Popup(const QPoint& screenPos)
{
    if (FLayoutPanel)
        takeImages(FLayoutPanel->ButtonImages());
    // Without a panel the expression is false, and the list items are then at most shown, never
    // enabled.
    const TEditMenuItemStates states =
        EditMenuItemStates(EditMenuControlState(PopupComponent(), FLayoutPanel && FLayoutPanel->OnEditList));
    FItemUndo->setEnabled(states.undo);
    FItemCut->setEnabled(states.cut);
    FItemCopy->setEnabled(states.copy);
    FItemPaste->setEnabled(states.paste);
    FItemDel->setEnabled(states.del);
    FItemSelectAll->setEnabled(states.selectAll);
    // The separator above the two items needs no handling: a QMenu by default hides a separator
    // that ends up last.
    for (QAction* item : {FItemListRefresh, FItemListEdit}) {
        item->setVisible(states.listsVisible);
        item->setEnabled(states.listsEnabled);
    }
    // Qt's popup() returns at once, while the menu is still open. The chosen command therefore
    // runs after this method has ended and reads the popup component again.
    if (states.showMenu)
        popup(screenPos);
}

// Carries out an edit command on the popup component. Boxes that offer only a choice are treated
// here; everything else goes to runEditCommand.
void TLayoutEditContextMenu::runCommand(TEditMenuCommand command)
{
    // The component is held in a QPointer, so a control destroyed while the menu was open reads as
    // null and the command is dropped.
    auto* control = qobject_cast<QWidget*>(PopupComponent());
    if (!control)
        return;
    // Clearing or editing can write to a bound field and raise an EZeError. It is shown here,
    // because an exception must not travel on through Qt's signal delivery.
    try {
        // A list-style combo box has no edit: its copy takes the shown text, its delete the
        // selection.
        auto* listBox = qobject_cast<QComboBox*>(control);
        // From here on listBox stands for a list-style box only; an editable one is set to null
        // and handled like any edit.
        if (listBox && listBox->isEditable())
            listBox = nullptr;
        auto* treeBox = qobject_cast<TCustomTreeComboBox*>(control);
        const bool choiceOnlyTree = treeBox && treeBox->Style() == csDropDownList;
        // The binding is looked up just for a delete that empties the whole value. It is null for
        // an unbound control, whose field needs no clearing.
        TFieldBinding* binding =
            command == TEditMenuCommand::Delete && (listBox || choiceOnlyTree) ? TFieldBinding::bindingOf(control) : nullptr;
        if (listBox && command == TEditMenuCommand::Copy) {
            QGuiApplication::clipboard()->setText(listBox->currentText());
        } else if (listBox && command == TEditMenuCommand::Delete) {
            // The box's own change writes an empty text; the field then becomes empty.
            listBox->setCurrentIndex(-1);
            if (binding)
                binding->clearField();
        } else if (choiceOnlyTree && command == TEditMenuCommand::Delete) {
            // A box that offers only a choice loses its whole value, never a part of a path.
            if (binding)
                binding->clearField();
            treeBox->clear();
        } else {
            // Editable boxes lose the selected text only, which their binding takes as an edit.
            runEditCommand(control, command);
        }
    } catch (const EZeError& e) {
        ShowErrorMessage(e.message());
    }
}

// Asks the panel's owner to refresh (false) or edit (true) the pick list of the popup component's
// field. In design mode nothing is raised.
void TLayoutEditContextMenu::raiseListEvent(bool edit)
{
    if (!FLayoutPanel || FLayoutPanel->DesignMode())
        return;
    const TLayoutPanelAccess::TPickListEvent& event = edit ? FLayoutPanel->OnEditList : FLayoutPanel->OnRefreshList;
    const QString fieldName = PopupFieldName(PopupComponent());
    // A field name that is not empty also proves that the popup component is still a live widget,
    // since PopupFieldName gives an empty one otherwise; the cast in the call below relies on
    // that.
    if (!event || fieldName.isEmpty())
        return;
    try {
        event(*FLayoutPanel, qobject_cast<QWidget*>(PopupComponent()), fieldName);
    } catch (const EZeError& e) {
        ShowErrorMessage(e.message());
    }
}

// ---------------------------------------------------------------- TLayoutDateSearchEditContextMenu

TLayoutDateSearchEditContextMenu::TLayoutDateSearchEditContextMenu(QWidget* owner, TLayoutPanelAccess* parentPanel)
    : TLayoutPopupMenu(owner), FParentPanel(parentPanel)
{
    QAction* clear = addItem("FItemClearEdits", LoadResString(rsLayDateAll), LoadResString(rsLayDateAllHint),
                             kDatePeriodHelpContext, 57);
    // The data marks an item as a range command. Separators and the help item get none, which is
    // how the loop below tells them apart.
    clear->setData(kTagClearEdits);
    addSeparatorItem("FSeparator1");
    for (const DatePeriodItem& period : kDatePeriodItems) {
        const QString caption = LoadResString(period.caption);
        // Puts the caption into the hint without its accelerator mark, so "&Heute" appears there
        // as "Heute".
        const QString hint = SafeFormat(LoadResString(rsLayDatePeriodHint), {StripAccelerators(caption)});
        addItem(period.name, caption, hint, kDatePeriodHelpContext, -1)->setData(period.tag);
    }
    addSeparatorItem("FSeparator2");
    QAction* help = addItem("FItemHelp", LoadResString(rsLayDateHelp), LoadResString(rsLayDateHelpHint),
                            kDateHelpItemHelpContext, 25);

    // Runs after all items exist, and captures the tag by value, so the click needs no access to
    // the item.
    for (QAction* item : actions())
        if (item->data().isValid())
            connect(item, &QAction::triggered, this, [this, tag = item->data().toInt()] { dateRangeItemClick(tag); });
    // Opens the topic of the period items; the help item's own context is another number and is
    // only attached to the item.
    connect(help, &QAction::triggered, this, [] { ShowHelpContext(kDatePeriodHelpContext); });
}

TLayoutDateSearchEditContextMenu::~TLayoutDateSearchEditContextMenu() = default;

void TLayoutDateSearchEditContextMenu::Popup(const QPoint& screenPos)
{
    if (FParentPanel)
        takeImages(FParentPanel->ButtonImages());
    auto* picker = qobject_cast<TDateTimePicker*>(PopupComponent());
    // A range needs two pickers. With just one for the field, or with a popup component that is no
    // picker, all items are disabled and the menu stays hidden.
    const bool partnered = picker && FindPartnerPicker(picker);
    for (QAction* item : actions())
        item->setEnabled(partnered);
    if (partnered)
        popup(screenPos);
}

TDateTimePicker* TLayoutDateSearchEditContextMenu::FindPartnerPicker(const TDateTimePicker* picker) const
{
    if (!FParentPanel || !picker)
        return nullptr;
    // The short hint is the key that pairs the pickers. With three pickers A, B and C of one
    // field, A finds B, while B and C both find A.
    const QString field = ControlShortHint(picker);
    for (QWidget* control : FParentPanel->Controls()) {
        auto* other = qobject_cast<TDateTimePicker*>(control);
        if (other && other != picker && ControlShortHint(other) == field)
            return other;
    }
    return nullptr;
}

// The tag is either the clear mark or a period number; a number for which DateSearchPeriod gives
// no range changes nothing.
void TLayoutDateSearchEditContextMenu::dateRangeItemClick(int tag)
{
    try {
        if (tag == kTagClearEdits) {
            // Clearing means unchecking both pickers. Their dates stay as they are, since no new
            // dates are given.
            SetDateRange(std::nullopt, std::nullopt, false, false);
            return;
        }
        // Today is asked at the click, so a menu that lives past midnight still counts from the
        // current day.
        if (const std::optional<TDateRange> period = DateSearchPeriod(tag, Today()))
            SetDateRange(period->From, period->To, true, true);
    } catch (const EZeError& e) {
        ShowErrorMessage(e.message());
    }
}

void TLayoutDateSearchEditContextMenu::SetDateRange(const std::optional<QDateTime>& from,
                                                     const std::optional<QDateTime>& to, bool firstChecked,
                                                     bool secondChecked)
{
    auto* picker = qobject_cast<TDateTimePicker*>(PopupComponent());
    // FindPartnerPicker accepts a null picker and a null panel and returns null for both, so a
    // partner proves that picker and FParentPanel can be used below.
    TDateTimePicker* partner = FindPartnerPicker(picker);
    if (!partner)
        return;
    // The start of the range belongs in the picker that comes first in tab order, whichever was
    // clicked. With tab positions 4 and 5 and a click on 5, 5 <= 4 is false, so the partner at 4
    // gets the start. Equal positions leave the clicked picker first.
    const bool pickerFirst = FParentPanel->TabOrderOf(picker) <= FParentPanel->TabOrderOf(partner);
    TDateTimePicker* first = pickerFirst ? picker : partner;
    TDateTimePicker* second = pickerFirst ? partner : picker;
    if (from)
        first->SetDateTime(*from);
    if (to)
        second->SetDateTime(*to);
    // The check flags are set after the dates, so they hold whatever setting a date does to them.
    first->SetChecked(firstChecked);
    second->SetChecked(secondChecked);
    // Raised after both pickers have their final dates and flags, so a handler that reads the pair
    // finds the finished range.
    if (picker->OnChange)
        picker->OnChange(picker);
}

}  // namespace zv
