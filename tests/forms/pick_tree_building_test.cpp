// Unit: pick_tree_building (the nodes of a pick list's lines).
#include <gtest/gtest.h>

#include "database/pick_item_ex.h"
#include "forms/pick_tree_building.h"

namespace zv {
namespace {

// The tree as text: siblings joined by ",", children in parentheses ("A(B,D),E").
QString shape(const TPickTree& tree, int parent = -1)
{
    // Collects the nodes whose Parent equals the given index, in node order, and calls itself with
    // a node's own index for its children. The default -1 selects the top level.
    QStringList parts;
    for (size_t i = 0; i < tree.Nodes.size(); ++i) {
        if (tree.Nodes[i].Parent != parent)
            continue;
        const QString children = shape(tree, int(i));
        parts.append(tree.Nodes[i].Text + (children.isEmpty() ? QString() : u'(' + children + u')'));
    }
    return parts.join(u',');
}

// When invalidLevel is set, expected holds the part of the tree built before the line that stopped
// it.
struct StructureCase {
    const char* name;
    QStringList lines;
    TPickTreeOptions options;
    QString expected;
    bool invalidLevel;
};

TPickTreeOptions withFirstNode(const QString& text)
{
    TPickTreeOptions options;
    options.FirstNode = true;
    options.FirstNodeText = text;
    return options;
}

TPickTreeOptions simpleList()
{
    TPickTreeOptions options;
    options.SimpleList = true;
    return options;
}

TPickTreeOptions slashDelimited()
{
    TPickTreeOptions options;
    options.Delimiter = QStringLiteral("/");
    return options;
}

TEST(PickTreeBuilding, StructureFollowsTheOrderAndDepthOfTheLines)
{
    // The number of delimiters gives a line's depth and the text after the last one its caption.
    // The parent is the latest node one level up, whatever its text: C\D after A\B lands under A.
    // A line may go one level deeper than the line before; two levels stop the building. A first
    // line one level deep is placed at the top.
    const StructureCase cases[] = {
        {"ancestor texts are not compared", {"A", "A\\B", "C\\D"}, {}, "A(B,D)", false},
        {"path order", {"A", "A\\B", "A\\B\\C", "D"}, {}, "A(B(C)),D", false},
        {"out of path order, no error", {"B", "A", "A\\X", "B\\Y"}, {}, "B,A(X,Y)", false},
        {"first line one level deep", {"A\\B"}, {}, "B", false},
        {"climbing past the top", {"A\\B", "C"}, {}, "B,C", false},
        {"first line two levels deep", {"A\\B\\C", "D"}, {}, "", true},
        {"two levels down keeps what was built", {"A", "A\\B", "A\\B\\C\\D", "E"}, {}, "A(B)", true},
        {"empty list", {}, {}, "", false},
        {"flat list", {"A\\B", "C"}, simpleList(), "A\\B,C", false},
        {"first node", {"A", "A\\B"}, withFirstNode("[alle]"), "[alle],A(B)", false},
        {"first node alone", {}, withFirstNode("[ohne]"), "[ohne]", false},
        {"first node is no previous node", {"A\\B\\C"}, withFirstNode("[alle]"), "[alle]", true},
        {"other delimiter", {"A", "A/B", "A\\C"}, slashDelimited(), "A(B),A\\C", false},
    };
    for (const StructureCase& c : cases) {
        SCOPED_TRACE(c.name);
        TPickLines lines;
        lines.Assign(c.lines);
        const TPickTree tree = BuildPickTree(lines, c.options);
        EXPECT_EQ(shape(tree).toStdString(), c.expected.toStdString());
        EXPECT_EQ(tree.InvalidLevel, c.invalidLevel);
        // Node i in tree order shows line i, after the first node when there is one.
        const int offset = c.options.FirstNode ? 1 : 0;
        for (size_t i = 0; i < tree.Nodes.size(); ++i)
            EXPECT_EQ(tree.Nodes[i].Line, int(i) - offset);
    }
}

TEST(PickTreeBuilding, ExtendedItemsGiveImagesAndFlagsOnlyWhenShown)
{
    auto withImage = std::make_shared<TPickItemEx>();
    withImage->ImageIndex = 3;
    auto withHint = std::make_shared<TPickItemEx>();
    withHint->Hint = QStringLiteral("Frist");
    auto afterFailure = std::make_shared<TPickItemEx>();
    afterFailure->ImageIndex = 5;
    TPickLines lines;
    lines.Add(QStringLiteral("A"), withImage);
    lines.Add(QStringLiteral("A\\B"), withHint);
    // Added without an item, so its node has a null Item even when extended items are on.
    lines.Add(QStringLiteral("C"));

    TPickTreeOptions options;
    options.ExtendedItems = true;
    TPickTree tree = BuildPickTree(lines, options);
    EXPECT_TRUE(tree.HasImage);
    EXPECT_TRUE(tree.HasHint);
    EXPECT_EQ(tree.Nodes[0].ImageIndex, 3);
    EXPECT_EQ(tree.Nodes[0].Item, withImage);
    // An item with just a hint leaves the image index at -1; it raises HasHint but not HasImage.
    EXPECT_EQ(tree.Nodes[1].ImageIndex, -1);
    EXPECT_EQ(tree.Nodes[1].Item, withHint);
    EXPECT_EQ(tree.Nodes[2].Item, nullptr);

    // The same lines without extended items: neither the items nor their images and hints may
    // reach the tree.
    options.ExtendedItems = false;
    tree = BuildPickTree(lines, options);
    EXPECT_FALSE(tree.HasImage);
    EXPECT_FALSE(tree.HasHint);
    EXPECT_EQ(tree.Nodes[0].ImageIndex, -1);
    EXPECT_EQ(tree.Nodes[0].Item, nullptr);

    // An item behind the line that stopped the building shows nothing.
    TPickLines stopped;
    stopped.Add(QStringLiteral("A"));
    // Two levels below A, so the building stops here. The item's image index 5 must not set
    // HasImage, because the flag speaks for built nodes and not for the lines given.
    stopped.Add(QStringLiteral("A\\B\\C"), afterFailure);
    options.ExtendedItems = true;
    tree = BuildPickTree(stopped, options);
    EXPECT_TRUE(tree.InvalidLevel);
    EXPECT_FALSE(tree.HasImage);
}

TEST(PickTreeBuilding, SortingInPathOrderKeepsEachLinesItem)
{
    auto itemB = std::make_shared<TPickItemEx>();
    TPickLines lines;
    lines.Add(QStringLiteral("B"), itemB);
    lines.Add(QStringLiteral("a\\C"));
    lines.Add(QStringLiteral("A"));
    lines.Add(QStringLiteral("A\\b"));

    lines.Sort(slsoAscend);
    // Case is ignored, so a\C sorts between A\b and B, and a parent comes before its children.
    // Descending order is the exact reverse, with children ahead of their parent.
    EXPECT_EQ(lines.Texts(), QStringList({"A", "A\\b", "a\\C", "B"}));
    // The item travels with its text: B moves from index 0 to 3 and, sorted descending, back to 0.
    EXPECT_EQ(lines.Objects(3), itemB.get());
    lines.Sort(slsoDescend);
    EXPECT_EQ(lines.Texts(), QStringList({"B", "a\\C", "A\\b", "A"}));
    EXPECT_EQ(lines.Objects(0), itemB.get());
}

}  // namespace
}  // namespace zv
