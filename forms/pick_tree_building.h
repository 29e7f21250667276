#pragma once

// Building a tree of pick-list nodes from the lines of a list, without widgets. Every tree
// control that shows a pick list (the drop-down tree of the tree combo boxes, the pick-item tree
// view) builds its nodes by BuildPickTree, so that node i in tree order shows line i of the list.

#include <memory>
#include <vector>

#include <QString>
#include <QStringList>

#include "database/pick_item_ex.h"

namespace zv {

// The lines of a pick list as a control keeps them: each line's text and, for a list with
// display properties, the item of the line, shared with the list's owner (the field model) and
// kept alive by this list while the owner changes or reloads its own. Texts compare without case.
class TPickLines : public TPickEntryList<const TPickItemEx> {
public:
    void Add(const QString& line, ItemRef item = {}) { m_entries.push_back({line, std::move(item)}); }
    // Replaces the lines by the texts, without items.
    void Assign(const QStringList& texts);
    // Sorts the lines in path order, ascending or descending (see SortByPath).
    void Sort(TStringListSortOrder order) { SortByPath(order); }
};

// How the lines become nodes.
struct TPickTreeOptions {
    QString Delimiter = QStringLiteral("\\");
    // Every line is one top-level node with its whole text.
    bool SimpleList = false;
    // Nodes of lines with an item show the item's image and keep the item.
    bool ExtendedItems = false;
    // A top-level node before the lines that stands for all items or for none.
    bool FirstNode = false;
    QString FirstNodeText;
};

// One node of a built tree.
struct TPickTreeNode {
    QString Text;
    int Parent = -1;               // index of the parent node; -1 at the top level
    int Line = -1;                 // the line shown; -1 for the first node
    TPickLines::ItemRef Item;      // the line's item (extended items only)
    int ImageIndex = -1;
};

// A built tree: its nodes in tree order (parents before their children, depth first).
struct TPickTree {
    std::vector<TPickTreeNode> Nodes;
    bool HasImage = false;   // a node shows an image
    bool HasHint = false;    // a node's item has a hint
    // A line was more than one level deeper than the line before it; Nodes holds the nodes of
    // the lines before it.
    bool InvalidLevel = false;
};

// The text of the error a tree control raises for TPickTree::InvalidLevel.
QString InvalidTreeNodeLevelText();

// Builds the nodes of the lines. A line's level is the number of delimiters in it and its node
// text what follows the last one; the structure comes from the order and the levels of the lines
// alone (ancestor texts are not compared), so a list in path order gives the tree of its paths.
// Stops at the first line more than one level deeper than the one before it (a first line of
// level 2 or more included), keeping the nodes built so far.
TPickTree BuildPickTree(const TPickLines& lines, const TPickTreeOptions& options);

}  // namespace zv
