#include "forms/ze_tree_view_rules.h"

#include <algorithm>

#include <QSet>

#include "archive/text_file_lines.h"
#include "database/pick_item_ex.h"
#include "foundation/text_helpers.h"
#include "foundation/ze_error.h"

namespace zv {

namespace {

bool isFirstNode(const TPickTree& tree, int node, const TZeTreeViewState& state)
{
    return state.HasFirstNode() && node == 0 && !tree.Nodes.empty();
}

// Adds a line with its children and without its parent part, as the selection asks.
void addLineOfSelection(const TPickLines& lines, const QString& line, bool withChilds, bool fullPath,
                        const QString& delimiter, QStringList& result)
{
    QStringList taken{line};
    if (withChilds) {
        const QString below = line + delimiter;
        for (int i = 0; i < lines.Count(); ++i) {
            const QString& other = lines.Strings(i);
            if (other.startsWith(below, Qt::CaseInsensitive))
                taken.append(other);
        }
    }
    if (!fullPath) {
        const QString parent = TreePathParent(line);
        if (!parent.isEmpty()) {
            for (QString& text : taken) {
                const qsizetype at = text.indexOf(parent, 0, Qt::CaseInsensitive);
                if (at >= 0)
                    text.remove(at, parent.size());
            }
        }
    }
    result.append(taken);
}

// Sorted without case, each text once (the first one kept), as a sorted list that ignores
// duplicates keeps its entries.
QStringList sortedUnique(const QStringList& texts)
{
    QStringList result;
    for (const QString& text : texts) {
        auto at = std::lower_bound(result.begin(), result.end(), text, [](const QString& a, const QString& b) {
            return a.toLower().localeAwareCompare(b.toLower()) < 0;
        });
        if (at != result.end() && at->compare(text, Qt::CaseInsensitive) == 0)
            continue;
        result.insert(at, text);
    }
    return result;
}

}  // namespace

QString PickNodePath(const TPickTree& tree, int node, const TZeTreeViewState& state)
{
    if (node < 0 || node >= int(tree.Nodes.size()) || isFirstNode(tree, node, state))
        return {};
    QString path = tree.Nodes[size_t(node)].Text;
    for (int parent = tree.Nodes[size_t(node)].Parent; parent >= 0; parent = tree.Nodes[size_t(parent)].Parent)
        path = tree.Nodes[size_t(parent)].Text + state.Delimiter + path;
    return path;
}

QStringList SelectedOriItems(const TPickTree& tree, const TPickLines& lines, const QList<int>& selection,
                             const TZeTreeViewState& state, bool withChilds, bool fullPath)
{
    QStringList taken;
    if (state.MultiSelect) {
        for (int node : selection) {
            if (node < 0 || node >= int(tree.Nodes.size()))
                continue;
            if (isFirstNode(tree, node, state)) {
                if (state.FirstNodeType == zetvfnAllItems)
                    return sortedUnique(lines.Texts());
                continue;
            }
            const int line = tree.Nodes[size_t(node)].Line;
            if (line >= 0 && line < lines.Count())
                addLineOfSelection(lines, lines.Strings(line), withChilds, fullPath, state.Delimiter, taken);
        }
        return sortedUnique(taken);
    }
    const QString path = PickNodePath(tree, selection.isEmpty() ? -1 : selection.front(), state);
    if (path.isEmpty())
        return {QString()};
    addLineOfSelection(lines, path, withChilds, fullPath, state.Delimiter, taken);
    return sortedUnique(taken);
}

bool SelectionHasLine(const TPickTree& tree, const TPickLines& lines, const QList<int>& selection,
                      const TZeTreeViewState& state)
{
    if (!state.MultiSelect)
        return !PickNodePath(tree, selection.isEmpty() ? -1 : selection.front(), state).isEmpty();
    for (int node : selection) {
        if (node < 0 || node >= int(tree.Nodes.size()))
            continue;
        if (isFirstNode(tree, node, state)) {
            if (state.FirstNodeType != zetvfnAllItems)
                continue;
            for (int i = 0; i < lines.Count(); ++i) {
                if (!lines.Strings(i).isEmpty())
                    return true;
            }
            return false;
        }
        const int line = tree.Nodes[size_t(node)].Line;
        if (line >= 0 && line < lines.Count() && !lines.Strings(line).isEmpty())
            return true;
    }
    return false;
}

QString SearchFieldText(const TPickTree& tree, const QList<int>& selection, const TZeTreeViewState& state,
                        const QString& suffix)
{
    if (!state.MultiSelect)
        return PickNodePath(tree, selection.isEmpty() ? -1 : selection.front(), state) + suffix;
    QString result;
    bool first = true;
    for (int node : selection) {
        if (node < 0 || node >= int(tree.Nodes.size()))
            continue;
        QString term;
        if (isFirstNode(tree, node, state)) {
            if (state.FirstNodeType == zetvfnAllItems)
                return {};
            term = state.EmptySearchText;
        } else {
            term = PickNodePath(tree, node, state);
        }
        term += suffix;
        result += first ? term : u' ' + state.OperatorOR + u' ' + term;
        first = false;
    }
    return result;
}

QStringList SplitNodePath(const QString& path)
{
    QStringList levels;
    qsizetype at = 0;
    while (true) {
        QString level;
        if (at < path.size() && path[at] == u'"') {
            ++at;
            while (at < path.size()) {
                if (path[at] == u'"') {
                    if (at + 1 < path.size() && path[at + 1] == u'"') {
                        level += u'"';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                level += path[at++];
            }
            // What follows the closing quote up to the next delimiter stays part of the level.
        }
        const qsizetype next = path.indexOf(kTreeDelimiter, at);
        level += path.mid(at, next < 0 ? -1 : next - at);
        levels.append(level);
        if (next < 0)
            break;
        at = next + 1;
    }
    return levels;
}

int FindPickNode(const TPickTree& tree, const QString& fullNodeText, const TZeTreeViewState& state)
{
    const QStringList levels = SplitNodePath(fullNodeText);
    // Children of every node in tree order, and the top-level nodes.
    std::vector<std::vector<int>> children(tree.Nodes.size());
    std::vector<int> topLevel;
    for (int i = 0; i < int(tree.Nodes.size()); ++i) {
        const int parent = tree.Nodes[size_t(i)].Parent;
        (parent >= 0 ? children[size_t(parent)] : topLevel).push_back(i);
    }
    const std::vector<int>* siblings = &topLevel;
    size_t position = state.HasFirstNode() && !topLevel.empty() && topLevel.front() == 0 ? 1 : 0;
    int found = -1;
    int depth = 0;
    while (position < siblings->size() && depth < levels.size()) {
        const int node = (*siblings)[position];
        if (tree.Nodes[size_t(node)].Text != levels[depth]) {
            ++position;
            continue;
        }
        if (depth == levels.size() - 1) {
            found = node;
            break;
        }
        siblings = &children[size_t(node)];
        position = 0;
        ++depth;
    }
    if (found < 0)
        return -1;
    const QString foundPath = PickNodePath(tree, found, state);
    if (foundPath != fullNodeText)
        throw EZeError(LoadResString(rsZeTreeViewFindNode) + u'\n'
                       + SafeFormat(QStringLiteral("%s <> %s"), {foundPath, fullNodeText}));
    return found;
}

QList<int> NodesOfSearchText(const TPickLines& lines, const QString& text, bool caseSensitive, bool multiSelect,
                             const TZeTreeViewState& state)
{
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    auto lineOf = [&](const QString& part) {
        for (int i = 0; i < lines.Count(); ++i) {
            if (lines.Strings(i).compare(part, cs) == 0)
                return i;
        }
        return -1;
    };
    const int offset = state.HasFirstNode() ? 1 : 0;
    QList<int> nodes;
    const QStringList parts = multiSelect && state.MultiSelect
                                  ? text.split(u' ' + state.OperatorOR + u' ')
                                  : QStringList{text};
    for (const QString& part : parts) {
        const int line = lineOf(part);
        if (line >= 0)
            nodes.append(line + offset);
    }
    return nodes;
}

QString PickItemTooltip(const QString& nodeText, const QString& hint)
{
    const QString trimmed = hint.trimmed();
    if (trimmed.isEmpty())
        return {};
    QString text = trimmed;
    text.replace(QStringLiteral("#10"), QStringLiteral("\n")).replace(QStringLiteral("#13"), QStringLiteral("\r"));
    return nodeText + u':' + u'\n' + text;
}

void SortPickLinesInPathOrder(TPickLines& lines)
{
    // Past this many lines out of order one sort of all of them is the cheaper way.
    constexpr size_t kFewMisplaced = 64;
    using Entry = TPickLines::Entry;
    auto less = [](const Entry& a, const Entry& b) { return ComparePathTexts(a.text, b.text) < 0; };
    std::vector<Entry>& entries = lines.entries();
    // The lines below the last one kept in order are the misplaced ones; the others stay sorted.
    std::vector<size_t> misplaced;
    size_t last = 0;
    for (size_t i = 1; i < entries.size(); ++i) {
        if (!less(entries[i], entries[last])) {
            last = i;
            continue;
        }
        misplaced.push_back(i);
        if (misplaced.size() > kFewMisplaced) {
            lines.Sort(slsoAscend);
            return;
        }
    }
    if (misplaced.empty())
        return;
    std::vector<Entry> taken;
    taken.reserve(misplaced.size());
    size_t kept = 0;
    for (size_t i = 0, next = 0; i < entries.size(); ++i) {
        if (next < misplaced.size() && misplaced[next] == i) {
            taken.push_back(std::move(entries[i]));
            ++next;
        } else {
            entries[kept++] = std::move(entries[i]);
        }
    }
    entries.resize(kept);
    // In their former order and after the equal lines already placed, as a stable sort has it.
    for (Entry& entry : taken)
        entries.insert(std::upper_bound(entries.begin(), entries.end(), entry, less), std::move(entry));
}

QStringList ReadPickListFile(const QString& fileName)
{
    QStringList lines;
    QSet<QString> seen;
    for (const QString& line : ReadAnsiTextLines(fileName)) {
        if (!seen.contains(line.toLower())) {
            seen.insert(line.toLower());
            lines.append(line);
        }
    }
    SortPathItems(lines, slsoAscend);
    return lines;
}

}  // namespace zv
