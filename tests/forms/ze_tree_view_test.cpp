// Unit: ze_tree_view and ze_tree_view_rules (the pick-item tree view).
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "database/pick_item_ex.h"
#include "forms/pick_tree_items.h"
#include "forms/ze_tree_view.h"
#include "foundation/ze_error.h"

namespace zv {
namespace {

// Gives each test a fresh view. The tests fill OriItems, the flat list of paths, and the view
// builds its nodes from it; a line may carry a shared TPickItemEx with more data.
class ZeTreeView : public ::testing::Test {
protected:
    // SetFirstNodeType can rebuild the tree by itself, so the lines and the selection mode go in
    // first. Reset then builds from the new lines even when the kind of first node stays the same.
    void load(const QStringList& lines, TzetvFirstNode first = zetvfnNormal, bool multi = false)
    {
        view.OriItems.Assign(lines);
        view.SetMultiSelect(multi);
        view.SetFirstNodeType(first);
        view.Reset();
    }
    void select(const QStringList& paths)
    {
        view.clearSelection();
        for (const QString& path : paths) {
            // A path in brackets stands for the extra first node, which FindNode does not find. A
            // failed ASSERT leaves only this helper, not the test that called it.
            QTreeWidgetItem* node = path.startsWith(u'[') ? view.topLevelItem(0) : view.FindNode(path);
            ASSERT_TRUE(node) << path.toStdString();
            node->setSelected(true);
        }
    }
    QStringList selectedPaths() const
    {
        QStringList paths;
        // The first node has no full path, so its caption stands in for it.
        for (QTreeWidgetItem* node : view.selectedItems())
            paths << (view.GetFullNodeText(node).isEmpty() ? node->text(0) : view.GetFullNodeText(node));
        return paths;
    }

    TZeTreeView view;
};

TEST_F(ZeTreeView, StartsWithTheListDefaults)
{
    EXPECT_EQ(view.TreeSeperator(), "\\");
    EXPECT_EQ(view.OperatorOR(), "OR");
    EXPECT_EQ(view.FirstNodeTextAll(), "[alle]");
    EXPECT_EQ(view.FirstNodeTextEmpty(), "[ohne]");
    EXPECT_EQ(view.EmptySearchText(), "<<LEER>>");
    EXPECT_EQ(view.FirstNodeType(), zetvfnNormal);
    EXPECT_TRUE(view.FirstNodeText().isEmpty());
}

TEST_F(ZeTreeView, FirstNodeKindRebuildsAndItsTextsDoNot)
{
    load({"A", "A\\B"});
    view.SetFirstNodeType(zetvfnAllItems);
    ASSERT_EQ(view.topLevelItemCount(), 2);
    EXPECT_EQ(view.topLevelItem(0)->text(0), "[alle]");

    view.SetFirstNodeTextAll("[sämtliche]");
    EXPECT_EQ(view.FirstNodeText(), "[sämtliche]");
    EXPECT_EQ(view.topLevelItem(0)->text(0), "[alle]");  // no rebuild
    view.SetFirstNodeTextEmpty("[keine]");
    EXPECT_EQ(view.FirstNodeText(), "[sämtliche]");

    view.SetFirstNodeType(zetvfnEmptyItem);
    EXPECT_EQ(view.topLevelItem(0)->text(0), "[keine]");
    view.OriItems.Clear();
    view.Reset();
    EXPECT_EQ(view.topLevelItemCount(), 1);
}

TEST_F(ZeTreeView, TooDeepLineIsAnErrorKeepingTheNodesBefore)
{
    // The second line is two levels below the first, with no "A\B" between them. Reset stops
    // there, and the node of "A" stays.
    view.OriItems.Assign({"A", "A\\B\\C"});
    try {
        view.Reset();
        FAIL() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), "Invalid TreeNode Level");
    }
    EXPECT_EQ(view.topLevelItemCount(), 1);
}

TEST_F(ZeTreeView, SelectionLines)
{
    const QStringList lines{"A", "A\\B", "A\\B\\C", "D"};
    struct Case {
        const char* name;
        TzetvFirstNode first;
        bool multi;
        QStringList selected;
        bool withChilds;
        bool fullPath;
        QStringList expected;
    };
    // Relative lines start at the selected node, full ones at the root. In the sorted case A\B\C
    // is reached both by itself and as a child of A\B, yet is listed once. The [ohne] node gives
    // an empty line in single selection but none in multiple selection, and [alle] gives the whole
    // list with full paths although both switches are off.
    const Case cases[] = {
        {"relative with children", zetvfnNormal, false, {"A\\B"}, true, false, {"B", "B\\C"}},
        {"full with children", zetvfnNormal, false, {"A\\B"}, true, true, {"A\\B", "A\\B\\C"}},
        {"alone", zetvfnNormal, false, {"A\\B"}, false, false, {"B"}},
        {"nothing selected", zetvfnNormal, false, {}, true, true, {""}},
        {"first node alone", zetvfnEmptyItem, false, {"[ohne]"}, false, true, {""}},
        {"multi, sorted and once", zetvfnNormal, true, {"D", "A\\B", "A\\B\\C"}, true, true, {"A\\B", "A\\B\\C", "D"}},
        {"multi with empty node", zetvfnEmptyItem, true, {"[ohne]", "D"}, false, true, {"D"}},
        {"multi, the empty node alone", zetvfnEmptyItem, true, {"[ohne]"}, false, true, {}},
        {"multi with all node", zetvfnAllItems, true, {"D", "[alle]"}, false, false, lines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view.SetFirstNodeType(zetvfnNormal);
        load(lines, c.first, c.multi);
        select(c.selected);
        // The old entry shows that the call replaces the list instead of adding to it.
        QStringList result{"stale"};
        view.GetSelectedOriItems(result, c.withChilds, c.fullPath);
        EXPECT_EQ(result, c.expected);
        // Copying is possible exactly when the lines it copies hold one that is not empty.
        QStringList copied;
        view.GetSelectedOriItems(copied, false, true);
        // With nothing selected the call gives one empty line; dropping it leaves nothing to copy.
        copied.removeAll(QString());
        EXPECT_EQ(view.CanCopy(), !copied.isEmpty());
    }
}

TEST_F(ZeTreeView, SearchTextAndSelectingItAgain)
{
    load({"Kunden", "Kunden\\Nord", "Kunden\\Süd", "Lieferanten"}, zetvfnEmptyItem, true);
    select({"Kunden\\Nord", "Lieferanten", "[ohne]"});
    // The selected paths become terms joined by the OR word, and [ohne] becomes the text for an
    // empty value. The argument is appended to each term, that one included.
    EXPECT_EQ(view.GetSearchFieldText({}), "Kunden\\Nord OR Lieferanten OR <<LEER>>");
    EXPECT_EQ(view.GetSearchFieldText("="), "Kunden\\Nord= OR Lieferanten= OR <<LEER>>=");

    // Selects a node outside the search text, so that the check below shows it was deselected.
    select({"Kunden\\Süd"});
    EXPECT_TRUE(view.SelectItem("Kunden\\Nord OR Lieferanten", true, true));
    EXPECT_EQ(selectedPaths(), (QStringList{"Kunden\\Nord", "Lieferanten"}));

    view.SetFirstNodeType(zetvfnAllItems);
    select({"Kunden", "[alle]"});
    // Once [alle] is selected the search is not narrowed, and "Kunden" beside it does not count.
    EXPECT_TRUE(view.GetSearchFieldText({}).isEmpty());

    load({"Kunden"}, zetvfnNormal, false);
    view.clearSelection();
    // Nothing selected still yields one empty term, so the suffix stands alone.
    EXPECT_EQ(view.GetSearchFieldText("$"), "$");
}

TEST_F(ZeTreeView, SelectItemRespectsTheCaseSwitchAndNeverRaises)
{
    load({"Kunden", "Kunden\\Nord"});
    EXPECT_FALSE(view.SelectItem("kunden\\nord", true, false));
    EXPECT_TRUE(view.SelectItem("kunden\\nord", false, false));
    EXPECT_EQ(selectedPaths(), QStringList{"Kunden\\Nord"});
    // A path that is not found gives false and leaves the former selection standing.
    EXPECT_FALSE(view.SelectItem("Lieferanten", false, false));
    EXPECT_EQ(selectedPaths(), QStringList{"Kunden\\Nord"});
    // The list itself keeps comparing without case.
    EXPECT_EQ(view.OriItems.IndexOf("KUNDEN"), 0);
}

TEST_F(ZeTreeView, FindNodeComparesExactlyAndChecksThePath)
{
    load({"A", "A\\B", "C", "C\\A"}, zetvfnAllItems);
    QTreeWidgetItem* node = view.FindNode("A\\B");
    ASSERT_TRUE(node);
    EXPECT_EQ(view.GetFullNodeText(node), "A\\B");
    EXPECT_EQ(view.FindNode("a\\B"), nullptr);
    EXPECT_EQ(view.FindNode("[alle]"), nullptr);  // the first node is never a path
    EXPECT_EQ(view.FindNode("A\\X"), nullptr);

    load({"A\"x", "A\"x\\B"});
    try {
        // The quoted part is read as A"x, its doubled quote counting as one, so a node is found.
        // Its full text differs from the path asked for, and FindNode raises an error naming both
        // instead of returning the node.
        view.FindNode("\"A\"\"x\"\\B");
        FAIL() << "no error";
    } catch (const EZeError& e) {
        EXPECT_EQ(e.message(), "TZeTreeView.FindNode\nA\"x\\B <> \"A\"\"x\"\\B");
    }
}

TEST_F(ZeTreeView, WritingTheTreeBackKeepsItemsAndTheFirstNodesLine)
{
    auto item = std::make_shared<TPickItemEx>();
    item->FullPath = "A\\B";
    item->Bold = true;
    view.OriItems.Add("A");
    view.OriItems.Add("A\\B", item);
    view.SetExtendedItems(true);
    view.SetFirstNodeType(zetvfnEmptyItem);

    // Only the parent's caption changes; its child's line becomes "Z\B" because paths are put
    // together from the captions.
    view.FindNode("A")->setText(0, "Z");
    view.CreateOriItemsFromTree();
    ASSERT_EQ(view.OriItems.Texts(), (QStringList{"[ohne]", "Z", "Z\\B"}));
    // The item moved from index 1 to 2, as the caption of the first node is written back as a line
    // of its own.
    ASSERT_TRUE(view.OriItems.Objects(2));
    EXPECT_EQ(view.OriItems.Objects(2)->FullPath, "Z\\B");
    EXPECT_TRUE(view.OriItems.Objects(2)->Bold);
    EXPECT_EQ(item->FullPath, "A\\B");  // the owner's item is not changed behind its back
}

TEST(PickLinesOrder, SortsAsTheWholeSortDoesWhateverIsOutOfPlace)
{
    QStringList reversed;
    for (int i = 100; i > 0; --i)
        reversed << QStringLiteral("Los %1").arg(i, 3, 10, QChar(u'0'));
    const QStringList cases[] = {
        {"A", "A\\B", "C"},
        {"A", "A\\C", "A\\B", "B"},                   // a node added last among its siblings
        {"A", "A\\B", "Z", "Z\\X", "C", "C\\D"},      // a renamed node with its sub-node
        {"c", "b", "B", "a"},                          // equal without case: their order stays
        reversed,                                      // more than a few out of place
    };
    for (const QStringList& texts : cases) {
        SCOPED_TRACE(texts.join(u',').toStdString());
        TPickLines lines;
        for (const QString& text : texts) {
            // The item carries its line's text as a mark, so the last loop can check that each
            // item moved together with its line.
            auto item = std::make_shared<TPickItemEx>();
            item->FullPath = text;
            lines.Add(text, item);
        }
        SortPickLinesInPathOrder(lines);
        QStringList expected = texts;
        // Sorting the bare texts with SortPathItems gives the order to measure against.
        SortPathItems(expected);
        EXPECT_EQ(lines.Texts(), expected);
        for (int i = 0; i < lines.Count(); ++i)
            EXPECT_EQ(lines.Objects(i)->FullPath, lines.Strings(i));
    }
}

TEST_F(ZeTreeView, TooltipShowsTheHintLines)
{
    auto withHint = std::make_shared<TPickItemEx>();
    withHint->Hint = "  erste#13#10zweite ";
    auto noHint = std::make_shared<TPickItemEx>();
    noHint->Bold = true;
    view.OriItems.Add("Nord", withHint);
    view.OriItems.Add("Süd", noHint);
    view.SetExtendedItems(true);
    view.Reset();
    ASSERT_TRUE(view.ExItemHasHint());
    const QString tip = view.TooltipOf(view.topLevelItem(0));
    // "#13#10" inside a hint becomes a line break, and the blanks around the text go. "\r\n"
    // stands first in the pattern; otherwise the pair would count as two breaks with an empty line
    // between.
    EXPECT_EQ(tip.split(QRegularExpression("\r\n|\n|\r")), (QStringList{"Nord:", "erste", "zweite"}));
    EXPECT_TRUE(view.TooltipOf(view.topLevelItem(1)).isEmpty());
}

TEST_F(ZeTreeView, LoadItemsReadsEncodingDropsDuplicatesAndSorts)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList expected;
    };
    // Without a mark, the byte FC, which is not valid UTF-8, is read as Windows-1252 ü; the mark
    // EF BB BF selects UTF-8. Duplicates are found without regard to case and the first stays: "a"
    // before "A", "B" before "b". The data after "=" remains part of the line.
    const Case cases[] = {
        {"Windows-1252", QByteArray("S\xFC" "d\r\nA\\B=1,clRed,clWindow,1,0,,0,0\r\na\r\nA\r\n"),
         {"a", "A\\B=1,clRed,clWindow,1,0,,0,0", "Süd"}},
        {"UTF-8 with mark", QByteArray("\xEF\xBB\xBF" "S\xC3\xBC" "d\nB\nb\n"), {"B", "Süd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(dir.filePath("list.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        // Closed before loading, so that the bytes have left QFile's buffer.
        file.close();
        view.LoadItems(file.fileName());
        EXPECT_EQ(view.OriItems.Texts(), c.expected);
    }
    EXPECT_THROW(view.LoadItems(dir.filePath("missing.txt")), EZeError);
}

TEST_F(ZeTreeView, ExtendedItemsSwitchTheDrawing)
{
    EXPECT_FALSE(view.CustomDrawing());
    view.SetExtendedItems(true);
    EXPECT_TRUE(view.CustomDrawing());
    EXPECT_NE(dynamic_cast<TPickItemDelegate*>(view.itemDelegate()), nullptr);
    // Switching back must also take the special delegate away, not just clear the flag.
    view.SetExtendedItems(false);
    EXPECT_EQ(dynamic_cast<TPickItemDelegate*>(view.itemDelegate()), nullptr);
}

}  // namespace
}  // namespace zv
