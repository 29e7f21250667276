#pragma once

// What the pick-item tree view decides, without widgets: the path of a node, the lines and the
// search condition of a selection, the node of a path, the nodes of a search text, the tooltip
// of an item and the lines of a list file. Nodes are given by their index in tree order in a
// TPickTree (see BuildPickTree): with a first node, node 0 is the first node and node i shows
// line i - 1; without one node i shows line i.

#include <QList>
#include <QString>
#include <QStringList>

#include "forms/pick_tree_building.h"
#include "foundation/res_text.h"

namespace zv {

ZV_RESTEXT(rsZeTreeViewFindNode, "TZeTreeView.FindNode");

// Kind of the first node above the list's nodes.
enum TzetvFirstNode { zetvfnNormal, zetvfnAllItems, zetvfnEmptyItem };

// What the rules need of a view besides its nodes.
struct TZeTreeViewState {
    TzetvFirstNode FirstNodeType = zetvfnNormal;
    QString Delimiter = QStringLiteral("\\");
    QString OperatorOR = QStringLiteral("OR");
    QString EmptySearchText = QStringLiteral("<<LEER>>");
    bool MultiSelect = false;

    bool HasFirstNode() const { return FirstNodeType != zetvfnNormal; }
};

// The node's path: the texts of its ancestors and its own joined by the delimiter. Empty for
// -1, for an index out of range, and for the first node.
QString PickNodePath(const TPickTree& tree, int node, const TZeTreeViewState& state);

// The lines of a selection (nodes in selection order; in single selection at most one), sorted
// without case and each once. A node of a line gives that line and, withChilds, every other line
// below it; without fullPath the parent path of the node's line is removed from each (first
// occurrence, without case). The all-items first node gives every line, the empty-item first
// node nothing. In single selection with nothing or the first node selected: one empty line.
QStringList SelectedOriItems(const TPickTree& tree, const TPickLines& lines, const QList<int>& selection,
                             const TZeTreeViewState& state, bool withChilds, bool fullPath);

// Whether SelectedOriItems without children and with full paths would give a line that is not
// empty; stops at the first selected node that has one.
bool SelectionHasLine(const TPickTree& tree, const TPickLines& lines, const QList<int>& selection,
                      const TZeTreeViewState& state);

// The search condition of a selection (nodes in selection order): each node's path followed by
// the suffix, the empty-item first node as EmptySearchText, joined by " OR "; empty when the
// all-items first node is selected. In single selection the selected node's path and the suffix
// (the suffix alone for nothing or the first node).
QString SearchFieldText(const TPickTree& tree, const QList<int>& selection, const TZeTreeViewState& state,
                        const QString& suffix);

// Splits a path into its level texts at "\"; a level beginning with a double quote runs to its
// closing quote, a doubled quote inside standing for one. An empty path gives one empty level.
QStringList SplitNodePath(const QString& path);

// The node of a path, compared level by level with exact case; -1 when no node matches. Raises
// EZeError "TZeTreeView.FindNode" + line break + "<found> <> <path>" when the node found has
// another path than the one asked for.
int FindPickNode(const TPickTree& tree, const QString& fullNodeText, const TZeTreeViewState& state);

// The nodes of a search text: in multi-selection (multiSelect asked and the view in
// multi-selection) each part between " OR " that is a line, else the whole text when it is a
// line; compared with or without case. Each node index is the line's plus one with a first node.
QList<int> NodesOfSearchText(const TPickLines& lines, const QString& text, bool caseSensitive, bool multiSelect,
                             const TZeTreeViewState& state);

// The tooltip of a node: its text, ":", a line break and the hint trimmed with "#10" and "#13"
// turned into line feed and carriage return; empty for an empty hint.
QString PickItemTooltip(const QString& nodeText, const QString& hint);

// Sorts the lines in path order as TPickLines::Sort does (equal lines keep their order), fast
// for lines in that order but for a few, as a tree written back after one new or renamed node
// gives them: those few are taken out and put back at their places.
void SortPickLinesInPathOrder(TPickLines& lines);

// The lines of a list file for the view: read as ReadAnsiTextLines does, equal lines without
// case taken once (the first one read), sorted in path order. Raises the file error.
QStringList ReadPickListFile(const QString& fileName);

}  // namespace zv
