/*
 * Turns the lines of a pick list into a flat array of nodes that refer to their parents by index.
 * BuildPickTree goes through the lines once, takes each level from countDelimiters and finds the
 * parent by climbing from the node of the line before. A parent is thus stored before its
 * children, so a caller can create its own items in one forward pass.
 */
#include "forms/pick_tree_building.h"

namespace zv {

namespace {

// Occurrences of the delimiter, not overlapping; none for an empty delimiter.
int countDelimiters(const QString& line, const QString& delimiter)
{
    // An empty delimiter would match at the same place again and again, and the loop below would
    // not end.
    if (delimiter.isEmpty())
        return 0;
    if (delimiter.size() == 1)
        return int(line.count(delimiter.front()));
    int count = 0;
    for (qsizetype at = line.indexOf(delimiter); at >= 0; at = line.indexOf(delimiter, at + delimiter.size()))
        ++count;
    return count;
}

}  // namespace

void TPickLines::Assign(const QStringList& texts)
{
    m_entries.clear();
    m_entries.reserve(size_t(texts.size()));
    for (const QString& text : texts)
        m_entries.push_back({text, nullptr});
}

QString InvalidTreeNodeLevelText()
{
    return QStringLiteral("Invalid TreeNode Level");
}

TPickTree BuildPickTree(const TPickLines& lines, const TPickTreeOptions& options)
{
    TPickTree tree;
    tree.Nodes.reserve(size_t(lines.Count()) + (options.FirstNode ? 1 : 0));
    if (options.FirstNode)
        tree.Nodes.push_back({options.FirstNodeText, -1, -1, nullptr, -1});

    int previous = -1;  // the node of the line before; the first node never counts
    int previousLevel = 0;
    for (int line = 0; line < lines.Count(); ++line) {
        const QString& text = lines.Strings(line);
        int level = 0;
        QString nodeText = text;
        if (!options.SimpleList) {
            level = countDelimiters(text, options.Delimiter);
            if (level > 0)
                nodeText = text.mid(text.lastIndexOf(options.Delimiter) + options.Delimiter.size());
        }

        int parent = previous;
        if (previous >= 0 && level <= previousLevel) {
            // After levels 0, 1, 2 a line of level 1 climbs two steps, to the node of level 0. A
            // first line of level 1 is accepted at the top level, so a line of level 0 after it
            // runs out of parents early; the test of parent stops it there.
            for (int climb = previousLevel - level + 1; climb > 0 && parent >= 0; --climb)
                parent = tree.Nodes[size_t(parent)].Parent;
        } else if (level > previousLevel + 1) {
            tree.InvalidLevel = true;
            break;
        }

        TPickTreeNode node{std::move(nodeText), parent, line, nullptr, -1};
        if (options.ExtendedItems) {
            if (const TPickLines::ItemRef& item = lines.SharedItem(line)) {
                node.Item = item;
                node.ImageIndex = item->ImageIndex;
                tree.HasHint = tree.HasHint || !item->Hint.isEmpty();
                tree.HasImage = tree.HasImage || item->ImageIndex >= 0;
            }
        }
        tree.Nodes.push_back(std::move(node));
        previous = int(tree.Nodes.size()) - 1;
        previousLevel = level;
    }
    return tree;
}

}  // namespace zv
