// Unit: form_customize_pick_lists_rules (the pick-list editor's decisions).
#include <gtest/gtest.h>

#include <array>

#include "forms/form_customize_pick_lists_rules.h"

namespace zv {
namespace {

// The state values stand, in the order the case names show, for items tree enabled, list present,
// item selected, list style and unsaved changes. Editing and deleting need a selection, a child
// item needs a tree style as well, and adding used values needs a flat list. Saving follows the
// last flag alone, even with no list.
TEST(PickListsRules, ActionsEnabledByListStyleAndSelection)
{
    struct Case {
        const char* name;
        TPickListsState state;
        // NewItem, NewChildItem, EditItem, DeleteItem, Load/Insert, AddExistingValues, SaveChanges
        std::array<bool, 7> expected;
    };
    const Case cases[] = {
        {"flat list, nothing selected", {true, true, false, dbesCombo, false}, {1, 0, 0, 0, 1, 1, 0}},
        {"flat list, item selected", {true, true, true, dbesComboList, false}, {1, 0, 1, 1, 1, 1, 0}},
        {"tree list, item selected", {true, true, true, dbesTreeCombo, true}, {1, 1, 1, 1, 1, 0, 1}},
        {"tree list, nothing selected", {true, true, false, dbesTreeComboList, false}, {1, 0, 0, 0, 1, 0, 0}},
        {"items tree disabled", {false, true, true, dbesTreeCombo, false}, {0, 0, 0, 0, 0, 0, 0}},
        {"no list", {true, false, true, dbesCombo, true}, {0, 0, 0, 0, 0, 0, 1}},
        {"no pick-list style", {true, true, true, dbesEdit, false}, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TPickListsEnabling e = PickListsEnabling(c.state);
        // The outer parentheses keep the macro from splitting the braced list at its commas.
        EXPECT_EQ((std::array<bool, 7>{e.NewItem, e.NewChildItem, e.EditItem, e.DeleteItem, e.LoadFromFile,
                                       e.AddExistingValues, e.SaveChanges}),
                  c.expected);
        // Loading and inserting share one column of the table, so their equality is checked apart.
        EXPECT_EQ(e.InsertFromFile, e.LoadFromFile);
    }
}

TEST(PickListsRules, TargetsAndDuplicates)
{
    struct Case {
        TPickEditMode mode;
        QString selected;
        QString caption;
        QString oldText;
        QString parentPath;
        bool treeList = true;
    };
    // ParentPath keeps its trailing backslash, so that adding the typed text gives the full path.
    // A new item becomes a sibling of the selection: "Kunden\Nord" gives "Kunden\", while a new
    // child gives "Kunden\Nord\".
    const Case cases[] = {
        {TPickEditMode::NewItem, "Kunden\\Nord", "Neuer Eintrag", "", "Kunden\\"},
        {TPickEditMode::NewItem, "", "Neuer Eintrag", "", ""},
        {TPickEditMode::NewChildItem, "Kunden\\Nord", "Neuer Untereintrag", "", "Kunden\\Nord\\"},
        {TPickEditMode::Change, "Kunden\\Nord", "Eintrag ändern", "Nord", "Kunden\\"},
        {TPickEditMode::Change, "Kunden", "Eintrag ändern", "Kunden", ""},
        // A flat list's line is one item, "\\" or not.
        {TPickEditMode::NewItem, "Kunden\\Nord", "Neuer Eintrag", "", "", false},
        {TPickEditMode::Change, "Kunden\\Nord", "Eintrag ändern", "Kunden\\Nord", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected.toStdString());
        const TPickEditTarget target = PickEditTargetOf(c.mode, c.selected, c.treeList);
        EXPECT_EQ(target.Caption, c.caption);
        EXPECT_EQ(target.OldText, c.oldText);
        EXPECT_EQ(target.ParentPath, c.parentPath);
    }

    TPickLines lines;
    lines.Assign({"Kunden", "Kunden\\Nord", "Kunden\\Süd"});
    // Case is ignored: "Kunden\" and "nord" meet the listed "Kunden\Nord".
    EXPECT_TRUE(IsDuplicatePickItem(lines, TPickEditMode::NewItem, "Kunden\\", "", "nord"));
    EXPECT_FALSE(IsDuplicatePickItem(lines, TPickEditMode::NewChildItem, "Kunden\\Nord\\", "", "Hamburg"));
    // A changed item may meet its own old line, so renaming only in case passes. Süd to Nord below
    // meets another item's line and is refused.
    EXPECT_FALSE(IsDuplicatePickItem(lines, TPickEditMode::Change, "Kunden\\", "Nord", "NORD"));
    EXPECT_TRUE(IsDuplicatePickItem(lines, TPickEditMode::Change, "Kunden\\", "Süd", "Nord"));

    // "Kunden\Nordost" begins with the deleted path but is no sub-item, so a bare prefix
    // comparison would delete too much.
    lines.Assign({"Kunden", "Kunden\\Nord", "Kunden\\Nord\\Hamburg", "Kunden\\Nordost"});
    EXPECT_EQ(LinesOfDeletedPath(lines, "Kunden\\Nord", true), (QStringList{"Kunden\\Nord", "Kunden\\Nord\\Hamburg"}));
    EXPECT_EQ(LinesOfDeletedPath(lines, "Kunden\\Nord", false), QStringList{"Kunden\\Nord"});

    // The arguments are the deleted position and the number of nodes left. With 4 left the last
    // position is 3, so 4 falls back to 3; with none left the result is -1.
    EXPECT_EQ(NodeAfterDelete(2, 4), 2);
    EXPECT_EQ(NodeAfterDelete(4, 4), 3);
    EXPECT_EQ(NodeAfterDelete(0, 0), -1);
}

TEST(PickListsRules, FileKindsAndTreeText)
{
    struct Case {
        const char* file;
        bool extended;
        TPickListFileKind kind;
    };
    // Extensions match in any case, and ".tree.txt" has to win over ".txt". An item file counts as
    // stored items only when the extended flag is set.
    const Case cases[] = {
        {"a.itm", true, TPickListFileKind::StoredItems}, {"a.BAK", true, TPickListFileKind::StoredItems},
        {"a.itm", false, TPickListFileKind::Lines},      {"a.Tree.TXT", true, TPickListFileKind::TreeNodes},
        {"a.txt", true, TPickListFileKind::Lines},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PickListFileKindOf(c.file, c.extended), c.kind) << c.file;

    TPickLines lines;
    lines.Assign({"A", "A\\B", "A\\B\\C", "D"});
    // Each level adds one tab, and only the last part of a path is written.
    EXPECT_EQ(TreeNodesText(BuildPickTree(lines, {})), "A\r\n\tB\r\n\t\tC\r\nD\r\n");
}

TEST(PickListsRules, UsedValuesAndAdminText)
{
    TPickLines lines;
    lines.Assign({"Brief", "Rechnung"});
    // "rechnung" is listed already, blank values are dropped, and "mahnung" repeats "Mahnung",
    // whose first spelling stays. The result is sorted.
    EXPECT_EQ(UsedValuesToAdd({"rechnung", "", "  ", "Mahnung", "Angebot", "mahnung"}, lines),
              (QStringList{"Angebot", "Mahnung"}));
    EXPECT_TRUE(UsedValuesToAdd({"Brief"}, lines).isEmpty());

    EXPECT_EQ(AdminProtectionText({}), "Zum Ändern dieser Einstellungen benötigen Sie Administrator-Rechte.\n"
                                       "Siehe Menü \"Datei | Optionen | Administrator\"");
    EXPECT_TRUE(AdminProtectionText("Frau Weber").endsWith("\nDatenschutzbeauftragter: Frau Weber"));

    EXPECT_EQ(SelectItemSourceOf(zedsTrash), sidsArchive);
    EXPECT_EQ(SelectItemSourceOf(zedsCont), sidsContact);
    EXPECT_FALSE(SelectItemSourceOf(zedsNone).has_value());

    // These two callers decide the source themselves, whatever is passed; the third keeps the
    // source it was given.
    EXPECT_EQ(PickListsSourceForCaller("FormDBEdit", zedsCont), zedsDoc);
    EXPECT_EQ(PickListsSourceForCaller("FormContactEdit", zedsDoc), zedsCont);
    EXPECT_EQ(PickListsSourceForCaller("FormZeMain", zedsTrash), zedsTrash);
}

}  // namespace
}  // namespace zv
