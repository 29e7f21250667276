/*
 * Checks the two right-click menus of a layout panel: one for editing and pick lists, one that
 * fills a pair of date pickers with a search period. A panel double supplies images, child
 * controls and tab order and records the list events. Most tests put real widgets on that panel,
 * make one the popup component and pop the menu up before they look at items or trigger them,
 * since the items take their state at that moment. Triggered items act on the widget of the last
 * popup. Clipboard and help opener are shared by the whole process, so the tests set or restore
 * them.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include "database/dataaccess/fd_connection.h"
#include "database/dataaccess/dataset.h"
#include "database/dataaccess/field_binding.h"
#include "forms/checked_date_edit.h"
#include "forms/layout_context_menus.h"
#include "forms/layout_panel_access.h"
#include "forms/tree_combo_box.h"
#include "foundation/addresses.h"
#include "foundation/ui/context_help.h"
#include "foundation/ui/image_lists.h"

namespace zv {
namespace {

// A layout panel as the menus see it: its controls are its children, their tab order is given
// by the test, and every pick-list event is recorded.
class PanelDouble : public QWidget, public TLayoutPanelAccess {
public:
    // One recorded list event: edit is true for OnEditList and false for OnRefreshList, so a
    // single vector keeps the order of both.
    struct ListCall {
        bool edit;
        QWidget* component;
        QString fieldName;
    };

    PanelDouble()
    {
        // Each index needs an icon of its own, because expectItems() compares cache keys. 200
        // images reach past the highest index expected below, 145, and keep i within the 0 to 255
        // of a colour channel.
        for (int i = 0; i < 200; ++i) {
            QPixmap pixmap(16, 16);
            pixmap.fill(QColor::fromRgb(i, 0, 0));
            images.Add(QIcon(pixmap));
        }
        OnRefreshList = [this](TLayoutPanelAccess& panel, QWidget* component, const QString& field) {
            // The event has to name this very panel. TLayoutPanelAccess is the second base class,
            // so the cast picks that part of the object for the comparison.
            EXPECT_EQ(&panel, static_cast<TLayoutPanelAccess*>(this));
            calls.push_back({false, component, field});
        };
        OnEditList = [this](TLayoutPanelAccess&, QWidget* component, const QString& field) {
            calls.push_back({true, component, field});
        };
    }

    const TSvgImageList* ButtonImages() const override { return &images; }
    bool DesignMode() const override { return designMode; }
    // Direct children only: the line edit inside a combo box or a date picker must not pass for a
    // control of the panel.
    QList<QWidget*> Controls() const override { return findChildren<QWidget*>(Qt::FindDirectChildrenOnly); }
    // value() gives 0 for a control that was never entered, so only tests that depend on the tab
    // order need to fill the hash.
    int TabOrderOf(const QWidget* control) const override { return tabOrder.value(control); }

    TSvgImageList images{16};
    bool designMode = false;
    QHash<const QWidget*, int> tabOrder;
    std::vector<ListCall> calls;
};

QAction* item(const QMenu& menu, const char* name)
{
    // A missing item is reported with EXPECT, since ASSERT can't be used in a function that
    // returns a value.
    QAction* action = menu.findChild<QAction*>(QLatin1String(name));
    EXPECT_NE(action, nullptr) << name;
    return action;
}

// The names of the items a user can choose: shown and enabled.
QStringList enabledItems(const QMenu& menu)
{
    QStringList names;
    for (const QAction* action : menu.actions())
        if (!action->isSeparator() && action->isVisible() && action->isEnabled())
            names << action->objectName();
    return names;
}

QStringList shownItems(const QMenu& menu)
{
    // Unlike enabledItems(), this keeps items that are visible but disabled, a state the two list
    // commands can be in.
    QStringList names;
    for (const QAction* action : menu.actions())
        if (!action->isSeparator() && action->isVisible())
            names << action->objectName();
    return names;
}

// One expected menu entry. An empty caption marks a separator, for which just name and position
// are compared.
struct ItemCase {
    const char* name;
    QString caption;
    QString toolTip;
    QString statusTip;
    int helpContext;
    int imageIndex;  // -1: none
};

void expectItems(const QMenu& menu, const PanelDouble& panel, const std::vector<ItemCase>& cases)
{
    // Names and order are compared first, separators included, so a missing or moved item shows as
    // one difference between two lists. The properties follow item by item.
    QStringList names;
    for (const QAction* action : menu.actions())
        names << action->objectName();
    QStringList expected;
    for (const ItemCase& c : cases)
        expected << QLatin1String(c.name);
    EXPECT_EQ(names, expected);
    for (const ItemCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QAction* action = item(menu, c.name);
        if (c.caption.isEmpty()) {
            EXPECT_TRUE(action->isSeparator());
            continue;
        }
        EXPECT_EQ(action->text(), c.caption);
        EXPECT_EQ(action->toolTip(), c.toolTip);
        EXPECT_EQ(action->statusTip(), c.statusTip);
        EXPECT_EQ(HelpContextOf(action), c.helpContext);
        // QIcon has no comparison of its own; an equal cache key means that the item shows the
        // panel's image at that index.
        if (c.imageIndex < 0)
            EXPECT_TRUE(action->icon().isNull());
        else
            EXPECT_EQ(action->icon().cacheKey(), panel.images.Icon(c.imageIndex).cacheKey());
    }
}

// ---------------------------------------------------------------- edit menu

class EditContextMenu : public ::testing::Test {
protected:
    EditContextMenu() { panel.resize(400, 300); }

    // A test may end with the menu still open, so it is closed while the panel and its controls
    // still exist.
    ~EditContextMenu() override { menu.hide(); }

    // Right-clicks the control and returns the items the user can choose.
    QStringList popupOn(QObject* control)
    {
        // Hidden first, so that isVisible() afterwards speaks for this popup alone. The component
        // has to be set before Popup(), which works out the items from it.
        menu.hide();
        menu.SetPopupComponent(control);
        menu.Popup(QPoint(10, 10));
        return enabledItems(menu);
    }

    // Runs the command without closing the menu or working out its items again, so several choices
    // can follow one popup.
    void choose(const char* name) { item(menu, name)->trigger(); }

    // menu is declared after panel and therefore destroyed before it, as it was given a pointer to
    // the panel.
    PanelDouble panel;
    TLayoutEditContextMenu menu{nullptr, &panel};
};

TEST_F(EditContextMenu, ItemsCarryTheirCaptionsHintsHelpContextsAndImagesOfThePanel)
{
    // Before the first popup the item has no icon; the panel's images are taken over when the menu
    // comes up.
    EXPECT_TRUE(item(menu, "FItemCut")->icon().isNull());
    popupOn(new QLineEdit(&panel));
    const QString clip = QStringLiteral("Zwischenablage");
    expectItems(menu, panel,
                {
                    {"FItemUndo", "&Rückgängig", "Rückgängig", "Rückgängig", 0, 96},
                    {"FItemCut", "&Ausschneiden", "Ausschneiden",
                     "Verschiebt den markierten Text in die " + clip, 303, 22},
                    {"FItemCopy", "&Kopieren", "Kopieren", "Kopiert den markierten Text in die " + clip, 302, 21},
                    {"FItemPaste", "&Einfügen", "Einfügen", "Fügt den Inhalt der " + clip + " ein", 301, 23},
                    {"FItemDel", "&Löschen", "Löscht den markierten Text", "Löscht den markierten Text", 304, 24},
                    {"FSeparator1", {}, {}, {}, 0, -1},
                    {"FItemSelectAll", "&Alles markieren", "Alles markieren", "Alles markieren", 305, 120},
                    {"FSeparator2", {}, {}, {}, 0, -1},
                    {"FItemListRefresh", "Auswahlliste a&ktualisieren...",
                     "Liste erneut einlesen, Änderungen anderer Benutzer übernehmen",
                     "Liste erneut einlesen, Änderungen anderer Benutzer übernehmen", 1561, 75},
                    {"FItemListEdit", "Auswahlliste &bearbeiten...", "Diese Auswahlliste erweitern oder ändern",
                     "Diese Auswahlliste erweitern oder ändern", 1904, 145},
                });
}

TEST(EditMenuItemStates, RulesPerKindOfControl)
{
    using enum TEditMenuControlKind;
    struct Case {
        const char* what;
        TEditMenuControlState control;
        // The names are joined in the order of the items array below, with the lists last, so an
        // entry has to be written in that order to match.
        QString enabled;  // the enabled items; "lists" when the list items are shown and "LISTS" enabled
    };
    // kind, readOnly, canUndo, hasSelection, hasText, choiceOnly, dropDown, clipboard, editList
    const Case cases[] = {
        {"edit, everything possible", {Edit, false, true, true, true, false, false, true, true},
         "undo cut copy paste del all"},
        {"read-only edit", {Edit, true, true, true, true, false, false, true, true}, "copy all"},
        {"empty edit, empty clipboard", {Edit, false, false, false, false, false, false, false, true}, ""},
        {"edit with text, nothing selected", {Edit, false, false, false, true, false, false, true, false},
         "paste all"},
        {"read-only text editor with a selection", {TextEditor, true, true, true, true, false, false, true, true},
         "copy all"},
        {"read-only text editor, nothing selected", {TextEditor, true, false, false, true, false, false, true, true},
         "all"},
        {"drop-down text editor", {TextEditor, false, false, false, false, false, true, false, true}, "LISTS"},
        {"tree combo box with edit list", {TreeComboBox, false, false, true, true, false, false, false, true},
         "cut copy del all LISTS"},
        {"tree combo box without edit list", {TreeComboBox, false, false, false, true, false, false, false, false},
         "all lists"},
        {"choice-only tree combo box", {TreeComboBox, true, true, false, true, true, false, true, false},
         "del all lists"},
        {"empty choice-only tree combo box", {TreeComboBox, true, false, false, false, true, false, true, true},
         "LISTS"},
        {"editable combo box", {ComboBox, false, true, true, true, false, false, true, true},
         "cut copy paste del all LISTS"},
        {"editable combo box, nothing selected", {ComboBox, false, false, false, true, false, false, false, false},
         "all lists"},
        {"list combo box with text", {ComboBox, false, true, false, true, true, false, true, true}, "copy del LISTS"},
        {"empty list combo box", {ComboBox, false, false, false, false, true, false, true, false}, "lists"},
        {"other control", {Other, false, true, true, true, false, false, true, true}, ""},
    };
    // Some rules the table fixes: read-only wins over undo and clipboard, so the read-only edit
    // with everything else possible keeps just copy and select all. Plain edits don't show the
    // list items even with an edit list, while combo boxes, tree combo boxes and drop-down editors
    // do. A choice-only box offers Delete as soon as it has text, without a selection.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TEditMenuItemStates s = EditMenuItemStates(c.control);
        QStringList enabled;
        const std::pair<bool, const char*> items[] = {{s.undo, "undo"}, {s.cut, "cut"},   {s.copy, "copy"},
                                                      {s.paste, "paste"}, {s.del, "del"}, {s.selectAll, "all"}};
        for (const auto& [on, name] : items)
            if (on)
                enabled << QLatin1String(name);
        if (s.listsVisible)
            enabled << QLatin1String(s.listsEnabled ? "LISTS" : "lists");
        EXPECT_EQ(enabled.join(u' '), c.enabled);
        EXPECT_TRUE(s.showMenu);
    }
    // Only the kind is given and the other fields keep their defaults. This kind stops the menu
    // from coming up, whereas Other still shows it with each item disabled.
    EXPECT_FALSE(EditMenuItemStates({NotWindowed}).showMenu);
}

// The state each kind of widget reports, read by a right click.
TEST_F(EditContextMenu, RightClickedWidgetsReportTheirState)
{
    // Paste depends on the clipboard, so the test puts in a text of its own and doesn't rely on
    // what an earlier one left behind.
    QApplication::clipboard()->setText(QStringLiteral("Ablage"));
    auto* edit = new QLineEdit(QStringLiteral("Rechnung"), &panel);
    edit->setSelection(0, 4);
    // Text given to the constructor leaves nothing to undo, so FItemUndo is missing; the four
    // selected characters enable cut, copy and delete.
    EXPECT_EQ(popupOn(edit), QStringList({"FItemCut", "FItemCopy", "FItemPaste", "FItemDel", "FItemSelectAll"}));
    EXPECT_TRUE(menu.isVisible());
    EXPECT_FALSE(item(menu, "FItemListEdit")->isVisible());
    edit->setReadOnly(true);
    EXPECT_EQ(popupOn(edit), QStringList({"FItemCopy", "FItemSelectAll"}));

    auto* memo = new QPlainTextEdit(&panel);
    // insertPlainText() goes on the undo stack, so undo is possible here. Without a selection,
    // cut, copy and delete are not.
    memo->insertPlainText(QStringLiteral("Zeile"));
    EXPECT_EQ(popupOn(memo), QStringList({"FItemUndo", "FItemPaste", "FItemSelectAll"}));

    auto* number = new QDoubleSpinBox(&panel);
    number->setValue(12.5);
    number->setReadOnly(true);
    number->selectAll();
    // The selection sits in the line edit inside the spin box, so the state has to be read from
    // there.
    EXPECT_EQ(popupOn(number), QStringList({"FItemCopy", "FItemSelectAll"}));

    auto* date = new QDateEdit(&panel);
    // The calendar popup makes this a drop-down editor, the kind of text editor that gets the list
    // items.
    date->setCalendarPopup(true);
    popupOn(date);
    EXPECT_TRUE(item(menu, "FItemListEdit")->isVisible());

    auto* listBox = new QComboBox(&panel);
    listBox->addItems({QStringLiteral("A"), QStringLiteral("B")});
    EXPECT_EQ(popupOn(listBox), QStringList({"FItemCopy", "FItemDel", "FItemListRefresh", "FItemListEdit"}));
    // Without OnEditList both list commands are disabled, refreshing too, but they stay visible: 6
    // editing items + 2 list items = 8. The handler stays removed for the tree combo box below.
    panel.OnEditList = nullptr;
    EXPECT_EQ(popupOn(listBox), QStringList({"FItemCopy", "FItemDel"}));
    EXPECT_EQ(shownItems(menu).size(), 8);

    auto* tree = new TTreeComboBox(&panel);
    tree->SetStyle(csDropDownList);
    tree->setText(QStringLiteral("Projekt A"));
    // Unlike the list-style combo box above, a choice-only tree combo box without a selection
    // doesn't offer to copy its text.
    EXPECT_EQ(popupOn(tree), QStringList({"FItemDel", "FItemSelectAll"}));
    EXPECT_TRUE(item(menu, "FItemListRefresh")->isVisible());

    // A label is a widget, so the menu opens with everything disabled; the plain QObject below has
    // no window and keeps it closed.
    EXPECT_EQ(popupOn(new QLabel(QStringLiteral("Text"), &panel)), QStringList());
    EXPECT_TRUE(menu.isVisible());

    QObject notWindowed;
    EXPECT_EQ(popupOn(&notWindowed), QStringList());
    EXPECT_FALSE(menu.isVisible());
}

TEST_F(EditContextMenu, EditCommandsWorkOnTheControlsOwnEditing)
{
    QClipboard* clipboard = QApplication::clipboard();
    auto* edit = new QLineEdit(QStringLiteral("Rechnung 2024"), &panel);
    // "Rechnung" has 8 characters, so cutting them leaves the blank and the year.
    edit->setSelection(0, 8);
    popupOn(edit);
    choose("FItemCut");
    EXPECT_EQ(clipboard->text(), QStringLiteral("Rechnung"));
    EXPECT_EQ(edit->text(), QStringLiteral(" 2024"));
    // The menu has to come up again before undo, because at the previous popup there was nothing
    // to undo yet.
    popupOn(edit);
    choose("FItemUndo");
    EXPECT_EQ(edit->text(), QStringLiteral("Rechnung 2024"));
    edit->setSelection(9, 4);
    popupOn(edit);
    choose("FItemCopy");
    EXPECT_EQ(clipboard->text(), QStringLiteral("2024"));
    // No new popup is needed: the edit is still the popup component, and copying left the
    // selection of "2024" in place.
    choose("FItemDel");
    EXPECT_EQ(edit->text(), QStringLiteral("Rechnung "));
    // Delete doesn't touch the clipboard, so it still holds "2024" from the copy; pasted at
    // position 0, it goes in front of the rest.
    edit->setCursorPosition(0);
    popupOn(edit);
    choose("FItemPaste");
    EXPECT_EQ(edit->text(), QStringLiteral("2024Rechnung "));
    choose("FItemSelectAll");
    EXPECT_EQ(edit->selectedText(), edit->text());

    auto* memo = new QPlainTextEdit(QStringLiteral("erste\nzweite"), &panel);
    QTextCursor cursor = memo->textCursor();
    // Position 5 is right behind "erste". The range 5 to 12 covers the line break and the six
    // letters of "zweite", so no empty second line is left.
    cursor.setPosition(5);
    cursor.setPosition(12, QTextCursor::KeepAnchor);
    memo->setTextCursor(cursor);
    popupOn(memo);
    choose("FItemDel");
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("erste"));

    auto* editable = new QComboBox(&panel);
    editable->setEditable(true);
    editable->setEditText(QStringLiteral("Angebot"));
    // The selection belongs to the inner line edit while the box is the popup component, so the
    // command has to reach through the box to its editor.
    editable->lineEdit()->setSelection(0, 3);
    popupOn(editable);
    choose("FItemCut");
    EXPECT_EQ(clipboard->text(), QStringLiteral("Ang"));
    EXPECT_EQ(editable->currentText(), QStringLiteral("ebot"));

    // A list-style combo box copies its text and deletes by selecting nothing.
    auto* listBox = new QComboBox(&panel);
    listBox->addItems({QStringLiteral("Angebot"), QStringLiteral("Beleg")});
    listBox->setCurrentIndex(1);
    popupOn(listBox);
    choose("FItemCopy");
    EXPECT_EQ(clipboard->text(), QStringLiteral("Beleg"));
    choose("FItemDel");
    EXPECT_EQ(listBox->currentIndex(), -1);
}

// Controls bound to the fields of a document record.
class BoundEditContextMenu : public EditContextMenu {
protected:
    void SetUp() override
    {
        // A database file in the temporary directory with a single row. The query stands on that
        // row, so controls bound to it start with 'Vertrag', 'offen' or 'Miete'.
        conn.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
        conn.Params().SetValue(QStringLiteral("Database"), dir.filePath(QStringLiteral("t.zesl")));
        conn.Open();
        conn.ExecSQL(QStringLiteral("CREATE TABLE document (docid INTEGER PRIMARY KEY, category TEXT(40), "
                                    "status TEXT(20), subject TEXT(80))"));
        conn.ExecSQL(QStringLiteral("INSERT INTO document VALUES (1, 'Vertrag', 'offen', 'Miete')"));
        query.SetConnection(&conn);
        query.SetSQL(QStringLiteral("SELECT * FROM document"));
        query.Open();
    }

    TField& field(const char* name) { return query.FieldByName(QLatin1String(name)); }

    // Destruction runs backwards through these: the query before its connection, and the
    // connection before the directory that holds the database file.
    QTemporaryDir dir;
    TFDConnection conn;
    TFDQuery query;
};

TEST_F(BoundEditContextMenu, DeleteOnABoundComboOrTreeComboBoxClearsItsField)
{
    auto* tree = new TDBTreeComboBox(&panel);
    tree->SetDataField(&query, QStringLiteral("category"));
    tree->SetStyle(csDropDownList);
    EXPECT_EQ(popupOn(tree), QStringList({"FItemDel", "FItemSelectAll", "FItemListRefresh", "FItemListEdit"}));
    choose("FItemDel");
    EXPECT_TRUE(tree->text().isEmpty());
    EXPECT_TRUE(field("category").IsNull());
    // Deleting is an edit of the record: the dataset has gone into dsEdit and keeps the change
    // pending until Post().
    EXPECT_EQ(query.State(), dsEdit);
    query.Post();

    auto* listBox = new QComboBox(&panel);
    listBox->addItems({QStringLiteral("erledigt"), QStringLiteral("offen")});
    // The binding brings the field's value into the box and selects "offen", so there is a choice
    // for Delete to take away.
    TFieldBinding status(&query, QStringLiteral("status"), listBox);
    EXPECT_EQ(listBox->currentText(), QStringLiteral("offen"));
    popupOn(listBox);
    choose("FItemDel");
    EXPECT_EQ(listBox->currentIndex(), -1);
    EXPECT_TRUE(field("status").IsNull());

    // A bound edit, an editable combo box and an editable tree combo box lose only the selected
    // text, which their field takes as an edit.
    auto* edit = new QLineEdit(&panel);
    TFieldBinding subject(&query, QStringLiteral("subject"), edit);
    // The first two characters of "Miete" are selected, so "ete" remains, and the field must have
    // it before any Post().
    edit->setSelection(0, 2);
    popupOn(edit);
    choose("FItemDel");
    EXPECT_EQ(field("subject").AsString(), QStringLiteral("ete"));

    auto* editableBox = new QComboBox(&panel);
    editableBox->setEditable(true);
    TFieldBinding editableStatus(&query, QStringLiteral("status"), editableBox);
    editableBox->setEditText(QStringLiteral("Rechnung 2024"));
    // "2024" starts at position 9. The field takes the text that is left and must not become null,
    // as it did when the list-style box lost its whole choice.
    editableBox->lineEdit()->setSelection(9, 4);
    popupOn(editableBox);
    choose("FItemDel");
    EXPECT_EQ(editableBox->currentText(), QStringLiteral("Rechnung "));
    EXPECT_FALSE(field("status").IsNull());
}

// A box that offers only a choice loses its whole value by Delete, with or without a selection
// and whether bound or not.
TEST_F(BoundEditContextMenu, DeleteEmptiesAChoiceOnlyTreeComboBoxWhole)
{
    auto* tree = new TTreeComboBox(&panel);
    tree->SetStyle(csDropDownList);
    tree->setText(QStringLiteral("Projekt A\\Teil 1"));
    popupOn(tree);
    choose("FItemDel");
    EXPECT_TRUE(tree->text().isEmpty());

    auto* bound = new TDBTreeComboBox(&panel);
    bound->SetDataField(&query, QStringLiteral("category"));
    bound->SetStyle(csDropDownList);
    // Just "Ver" of "Vertrag" is selected, yet the whole value has to go; an ordinary edit would
    // be left with "trag".
    bound->setSelection(0, 3);
    popupOn(bound);
    choose("FItemDel");
    EXPECT_TRUE(bound->text().isEmpty());
    EXPECT_TRUE(field("category").IsNull());
}

TEST_F(BoundEditContextMenu, ListCommandsAskThePanelForTheFieldOfTheControl)
{
    auto* tree = new TTreeComboBox(&panel);
    // For an unbound control the part of the tool tip before the bar is the field name. A bound
    // one goes by its data field, which is why "other" in its tool tip must have no effect.
    tree->setToolTip(QStringLiteral("project|Suche nach Projekt"));
    auto* dbTree = new TDBTreeComboBox(&panel);
    dbTree->setToolTip(QStringLiteral("other|Kategorie"));
    dbTree->SetDataField(&query, QStringLiteral("category"));
    auto* combo = new QComboBox(&panel);
    combo->setToolTip(QStringLiteral("status|Suche nach Status"));
    auto* boundCombo = new QComboBox(&panel);
    boundCombo->setToolTip(QStringLiteral("other|Status"));
    TFieldBinding binding(&query, QStringLiteral("status"), boundCombo);
    // No field name is expected for a line edit, although its tool tip has one in the same form:
    // the list commands are not meant for it.
    auto* edit = new QLineEdit(&panel);
    edit->setToolTip(QStringLiteral("subject|Suche nach Betreff"));

    const std::pair<QWidget*, QString> cases[] = {
        {tree, "project"}, {dbTree, "category"}, {combo, "status"}, {boundCombo, "status"}, {edit, ""},
    };
    for (const auto& [control, fieldName] : cases)
        EXPECT_EQ(PopupFieldName(control), fieldName) << control->metaObject()->className();
    EXPECT_TRUE(PopupFieldName(nullptr).isEmpty());

    // Both commands go to the component of the last popup, so the first two calls belong to tree
    // and the third to dbTree.
    popupOn(tree);
    choose("FItemListEdit");
    choose("FItemListRefresh");
    popupOn(dbTree);
    choose("FItemListEdit");
    ASSERT_EQ(panel.calls.size(), 3u);
    EXPECT_TRUE(panel.calls[0].edit && panel.calls[0].component == tree && panel.calls[0].fieldName == "project");
    EXPECT_FALSE(panel.calls[1].edit);
    EXPECT_EQ(panel.calls[1].fieldName, QStringLiteral("project"));
    EXPECT_EQ(panel.calls[2].fieldName, QStringLiteral("category"));

    // Nothing for a combo box without a field name, nor in design mode.
    combo->setToolTip(QString());
    popupOn(combo);
    choose("FItemListEdit");
    panel.designMode = true;
    popupOn(tree);
    choose("FItemListEdit");
    choose("FItemListRefresh");
    // Still the 3 calls from above: none of the last three choices reached the panel.
    EXPECT_EQ(panel.calls.size(), 3u);
}

TEST_F(EditContextMenu, ARightClickOnAnAssignedControlOrItsEditShowsTheMenuForTheControl)
{
    auto* box = new QComboBox(&panel);
    box->setEditable(true);
    // Assign() makes the menu react to right clicks on the box, so this test sends an event where
    // the others call Popup() through popupOn().
    menu.Assign(box);
    panel.show();
    // In an editable combo box the mouse is over the inner line edit, so that is where the event
    // goes. The menu still has to name the box as its component, or the list commands would find
    // no field.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(2, 2), box->lineEdit()->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(box->lineEdit(), &click);
    EXPECT_EQ(menu.PopupComponent(), box);
    EXPECT_TRUE(menu.isVisible());
    EXPECT_TRUE(item(menu, "FItemListEdit")->isVisible());
    // The menu is closed while box stays its component, so a reaction to the next click would show
    // in both checks that follow it.
    menu.hide();

    // The dropped-down tree of a tree combo box is a window of its own, not a part of the box.
    auto* tree = new TTreeComboBox(&panel);
    menu.Assign(tree);
    // Qt delivers mouse input for an item view to its viewport, so the event is sent there and not
    // to the tree itself.
    QWidget* treeView = tree->Tree()->viewport();
    QContextMenuEvent treeClick(QContextMenuEvent::Mouse, QPoint(2, 2), treeView->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(treeView, &treeClick);
    EXPECT_EQ(menu.PopupComponent(), box);
    EXPECT_FALSE(menu.isVisible());
}

// ---------------------------------------------------------------- date menu

class DateSearchMenu : public ::testing::Test {
protected:
    DateSearchMenu()
    {
        // With a fixed day the periods can be checked by date. For this Sunday the week runs from
        // Monday 13 to Sunday 19 May; weeks that start on Sunday would give other dates.
        menu.Today = [] { return QDate(2024, 5, 19); };  // a Sunday
        other = addPicker("docdate", 0);
        to = addPicker("docdate", 3);  // second in child order, first in tab order
        // from has tab order 1 and to has 3, although to is created first. The start of a period
        // therefore has to follow the tab order, not the order of the children.
        from = addPicker("docdate", 1);
        // Differs from "docdate" in its first letter alone and must not be taken for a partner.
        // Its tab order 2 puts it right between the real pair.
        addPicker("Docdate", 2);
        for (TDateTimePicker* picker : {to, from})
            picker->OnChange = [this](QObject* sender) { changes.push_back(sender); };
        // Both pickers start on a day in 2020, so one that a period failed to fill is noticed.
        // Setting it here can already raise OnChange, which is why the period test clears changes
        // first.
        to->SetDateTime(kUnchanged);
        from->SetDateTime(kUnchanged);
        // Otherwise this would be a third picker for "docdate"; now its field occurs once and it
        // has no partner.
        other->setToolTip(QStringLiteral("created|Suche nach Erstellt"));
    }

    ~DateSearchMenu() override { menu.hide(); }

    TDateTimePicker* addPicker(const char* field, int tabOrder)
    {
        auto* picker = new TDateTimePicker(&panel);
        picker->SetShowCheckbox(true);
        // Partners are found by the part before the bar, so the field name has to come first; the
        // text behind it plays no part.
        picker->setToolTip(QLatin1String(field) + QStringLiteral("|Suche nach Datum"));
        panel.tabOrder.insert(picker, tabOrder);
        return picker;
    }

    // Right-clicks the picker and returns the items the user can choose.
    QStringList popupOn(QObject* control)
    {
        menu.hide();
        menu.SetPopupComponent(control);
        // For a control without a partner the menu stays closed, and the list returned below is
        // empty.
        menu.Popup(QPoint(10, 10));
        return enabledItems(menu);
    }

    const QDateTime kUnchanged{QDate(2020, 2, 2), QTime(12, 0)};
    PanelDouble panel;
    TLayoutDateSearchEditContextMenu menu{nullptr, &panel};
    TDateTimePicker* other;
    TDateTimePicker* to;
    TDateTimePicker* from;
    std::vector<QObject*> changes;
};

TEST_F(DateSearchMenu, ItemsCarryTheirCaptionsTagsHintsAndHelp)
{
    popupOn(to);
    // The period items differ in name and caption only, so hint, help context and missing image
    // are filled in here; plain is the caption without its &.
    const auto period = [](const char* name, const char* caption, const char* plain) {
        const QString hint = QStringLiteral("Füllt die Suchfelder für eine Zeitraumsuche nach \"%1\" aus.").arg(plain);
        return ItemCase{name, QString::fromUtf8(caption), hint, hint, 1556, -1};
    };
    expectItems(menu, panel,
                {
                    {"FItemClearEdits", "&Alle", "Leert die Suchfelder des Datums", "Leert die Suchfelder des Datums",
                     1556, 57},
                    {"FSeparator1", {}, {}, {}, 0, -1},
                    period("FItemToday", "&Heute", "Heute"),
                    period("FItemYesterday", "&Gestern", "Gestern"),
                    period("FItemLast10Days", "Letzte 10 &Tage", "Letzte 10 Tage"),
                    period("FItemThisWeek", "Diese &Woche", "Diese Woche"),
                    period("FItemLastWeek", "&Letzte Woche", "Letzte Woche"),
                    period("FItemThisMonth", "Dieser &Monat", "Dieser Monat"),
                    period("FItemLastMonth", "L&etzter Monat", "Letzter Monat"),
                    period("FItemThisQuarter", "Dieses &Quartal", "Dieses Quartal"),
                    period("FItemLastQuarter", "Le&tztes Quartal", "Letztes Quartal"),
                    period("FItemThisYear", "Dieses &Jahr", "Dieses Jahr"),
                    period("FItemLastYear", "Let&ztes Jahr", "Letztes Jahr"),
                    {"FSeparator2", {}, {}, {}, 0, -1},
                    {"FItemHelp", "&Hilfe", "Hilfe", "Hilfe", 1559, 25},
                });
    QList<int> tags;
    // The two separators and the help item carry no data and are passed over. Of 15 entries 12
    // remain: -1 for clearing and 1 to 11 for the periods in menu order.
    for (const QAction* action : menu.actions())
        if (action->data().isValid())
            tags << action->data().toInt();
    EXPECT_EQ(tags, QList<int>({-1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));

    QList<int> topics;
    // The opener is global, so the previous one is put back right after the trigger; a later help
    // call would otherwise run this lambda after topics is gone.
    const HelpContextOpener previous = InstallHelpContextOpener([&](int topic) {
        topics << topic;
        return true;
    });
    item(menu, "FItemHelp")->trigger();
    InstallHelpContextOpener(previous);
    // The help item opens topic 1556, which the period items carry, and not its own help context
    // 1559.
    EXPECT_EQ(topics, QList<int>({1556}));
}

TEST_F(DateSearchMenu, OnlyAPickerWithAPartnerOfTheSameFieldGetsTheMenu)
{
    EXPECT_EQ(menu.FindPartnerPicker(from), to);
    EXPECT_EQ(menu.FindPartnerPicker(to), from);
    // 13 is the 12 tagged items plus the help item; separators aren't counted.
    EXPECT_EQ(popupOn(to).size(), 13);
    EXPECT_TRUE(menu.isVisible());

    // The short hint is compared exactly: "Docdate" is no partner of "docdate".
    for (QObject* control : std::initializer_list<QObject*>{other, new QLineEdit(&panel)}) {
        EXPECT_EQ(popupOn(control), QStringList());
        EXPECT_FALSE(menu.isVisible());
    }
    EXPECT_EQ(menu.FindPartnerPicker(other), nullptr);
}

TEST_F(DateSearchMenu, APeriodFillsThePickersByTabOrderAndRaisesTheChangeOfThePopupPicker)
{
    // Each picker of the pair is clicked in turn: the dates must come out the same, while the
    // change has to come from the one clicked.
    for (TDateTimePicker* clicked : {to, from}) {
        SCOPED_TRACE(clicked == to ? "second in child order" : "first in child order");
        changes.clear();
        popupOn(clicked);
        item(menu, "FItemThisWeek")->trigger();
        // The period runs from Monday 0:00 to the last millisecond of Sunday, so any time on its
        // last day still falls within it.
        EXPECT_EQ(from->DateTime(), QDateTime(QDate(2024, 5, 13), QTime(0, 0)));
        EXPECT_EQ(to->DateTime(), QDateTime(QDate(2024, 5, 19), QTime(23, 59, 59, 999)));
        EXPECT_TRUE(from->Checked() && to->Checked());
        // Two pickers are filled but exactly one change is expected, so a listener reacts once per
        // chosen period.
        EXPECT_EQ(changes, std::vector<QObject*>{clicked});
    }

    changes.clear();
    popupOn(to);
    item(menu, "FItemClearEdits")->trigger();
    // Clearing unchecks both pickers and leaves their dates alone, so 13 and 19 May from the loop
    // above are still there.
    EXPECT_FALSE(from->Checked() || to->Checked());
    EXPECT_EQ(from->Date(), QDate(2024, 5, 13));
    EXPECT_EQ(to->Date(), QDate(2024, 5, 19));
    EXPECT_EQ(changes, std::vector<QObject*>{to});
}

}  // namespace
}  // namespace zv
