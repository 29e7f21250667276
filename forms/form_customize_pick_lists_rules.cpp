#include "forms/form_customize_pick_lists_rules.h"

#include <algorithm>

#include "database/field_attr.h"
#include "database/pick_item_ex.h"
#include "foundation/text_helpers.h"

namespace zv {

std::optional<TSelectItemDataSource> SelectItemSourceOf(TZeMainDatasource source)
{
    switch (source) {
    case zedsDoc:
    case zedsArch:
    case zedsTrash:
        return sidsArchive;
    case zedsCont:
        return sidsContact;
    case zedsTodo:
        return sidsTodo;
    case zedsNone:
        return std::nullopt;
    }
    return std::nullopt;
}

TZeMainDatasource PickListsSourceForCaller(const QString& callerFormName, TZeMainDatasource current)
{
    if (callerFormName == u"FormDBEdit")
        return zedsDoc;
    if (callerFormName == u"FormContactEdit")
        return zedsCont;
    return current;
}

TPickListsEnabling PickListsEnabling(const TPickListsState& state)
{
    TPickListsEnabling result;
    const bool list = state.ItemsTreeEnabled && state.ListSelected;
    const bool pickStyle = HasPickListStyle(state.Style);
    const bool treeStyle = HasPickListTreeStyle(state.Style);
    const bool flatStyle = state.Style == dbesCombo || state.Style == dbesComboList;
    result.NewItem = list && pickStyle;
    result.NewChildItem = list && state.ItemSelected && treeStyle;
    result.EditItem = list && state.ItemSelected && pickStyle;
    result.DeleteItem = result.EditItem;
    result.LoadFromFile = result.NewItem;
    result.InsertFromFile = result.NewItem;
    result.AddExistingValues = list && flatStyle;
    result.SaveChanges = state.Modified;
    return result;
}

bool IsCategoryList(TSelectItemDataSource source, const QString& fieldName, bool useRetentionPeriods)
{
    return source == sidsArchive && fieldName.compare(u"category", Qt::CaseInsensitive) == 0 && useRetentionPeriods;
}

TPickEditTarget PickEditTargetOf(TPickEditMode mode, const QString& selectedPath, bool treeList)
{
    TPickEditTarget target;
    switch (mode) {
    case TPickEditMode::NewItem:
        target.Caption = LoadResString(rsPickListsNewItem);
        target.ParentPath = treeList ? TreePathParent(selectedPath) : QString();
        break;
    case TPickEditMode::NewChildItem:
        target.Caption = LoadResString(rsPickListsNewChildItem);
        target.ParentPath = treeList ? selectedPath + kTreeDelimiter : QString();
        break;
    case TPickEditMode::Change:
        target.Caption = LoadResString(rsPickListsChangeItem);
        target.ParentPath = treeList ? TreePathParent(selectedPath) : QString();
        target.OldText = selectedPath.mid(target.ParentPath.size());
        break;
    }
    return target;
}

bool IsDuplicatePickItem(const TPickLines& lines, TPickEditMode mode, const QString& parentPath,
                         const QString& oldText, const QString& newText)
{
    if (mode == TPickEditMode::Change && newText.compare(oldText, Qt::CaseInsensitive) == 0)
        return false;
    return lines.IndexOf(parentPath + newText) >= 0;
}

QStringList LinesOfDeletedPath(const TPickLines& lines, const QString& path, bool treeList)
{
    QStringList result;
    const QString below = path + kTreeDelimiter;
    for (int i = 0; i < lines.Count(); ++i) {
        const QString& line = lines.Strings(i);
        if (line.compare(path, Qt::CaseInsensitive) == 0 || (treeList && line.startsWith(below, Qt::CaseInsensitive)))
            result.append(line);
    }
    return result;
}

int NodeAfterDelete(int formerPosition, int nodeCount)
{
    if (nodeCount <= 0)
        return -1;
    return std::min(formerPosition, nodeCount - 1);
}

TPickListFileKind PickListFileKindOf(const QString& fileName, bool extendedItems)
{
    if (extendedItems
        && (fileName.endsWith(u".itm", Qt::CaseInsensitive) || fileName.endsWith(u".bak", Qt::CaseInsensitive)))
        return TPickListFileKind::StoredItems;
    if (fileName.endsWith(u".tree.txt", Qt::CaseInsensitive))
        return TPickListFileKind::TreeNodes;
    return TPickListFileKind::Lines;
}

QString TreeNodesText(const TPickTree& tree)
{
    QString text;
    std::vector<int> depth(tree.Nodes.size(), 0);
    for (size_t i = 0; i < tree.Nodes.size(); ++i) {
        const int parent = tree.Nodes[i].Parent;
        depth[i] = parent >= 0 ? depth[size_t(parent)] + 1 : 0;
        text += QString(depth[i], u'\t') + tree.Nodes[i].Text + QStringLiteral("\r\n");
    }
    return text;
}

QStringList UsedValuesToAdd(const QStringList& used, const TPickLines& lines)
{
    QStringList values;
    for (const QString& value : used) {
        if (value.trimmed().isEmpty() || lines.IndexOf(value) >= 0)
            continue;
        if (std::none_of(values.cbegin(), values.cend(),
                         [&](const QString& v) { return v.compare(value, Qt::CaseInsensitive) == 0; }))
            values.append(value);
    }
    std::sort(values.begin(), values.end(),
              [](const QString& a, const QString& b) { return a.toLower().localeAwareCompare(b.toLower()) < 0; });
    return values;
}

void CopyPickLinesToList(const TPickLines& lines, TPickItems& list)
{
    TPickItems items;
    for (const TPickLines::Entry& entry : lines.entries())
        items.Add(entry.text, entry.item ? std::make_shared<TPickItemEx>(entry.item.get()) : nullptr);
    list = std::move(items);
}

QString AdminProtectionText(const QString& privacyAdmin)
{
    QString text = LoadResString(rsPickListsAdminRights) + u'\n' + UpperFirstChar(LoadResString(rsPickListsAdminMenu));
    if (!privacyAdmin.isEmpty())
        text += u'\n' + LoadResString(rsPickListsPrivacyAdmin) + QStringLiteral(": ") + privacyAdmin;
    return text;
}

}  // namespace zv
