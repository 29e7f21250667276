/*
 * Keeps a tree of folder nodes with three-state check marks in step with a sorted list of watched
 * folder paths. FillWatchedPathTree builds the root and the first level; deeper levels load when
 * TreeViewWatchedPathExpanding replaces a placeholder. A view's toggle arrives at
 * WatchedPathItemModel::setData, goes to ToggleSelectedNode and on through SetNodeState, which
 * edits the list in the TOptionModel. That list may hold a folder together with its subfolders;
 * CleanWatchedFolderList drops such redundant entries. Paths end with "/", so a plain prefix test
 * means "this folder or one inside it".
 */
#include "options/dir_watch_rules.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardItemModel>

#include "foundation/exceptions.h"
#include "foundation/settings/configuration.h"
#include "foundation/ui_seams.h"
#include "options/option_model.h"

namespace zv {

namespace {

// Marks the placeholder child, so that a real folder named like it stays a folder.
constexpr int kPlaceholderRole = Qt::UserRole + 1;

Qt::CheckState checkStateOf(TDirWatchNodeState state)
{
    switch (state) {
    case dwsChecked:
        return Qt::Checked;
    case dwsPartly:
        return Qt::PartiallyChecked;
    case dwsUnchecked:
    case dwsNone:
        return Qt::Unchecked;
    }
    return Qt::Unchecked;
}

// The watched folder as the root node shows it: without its trailing "/", except for "/".
QString rootText(const QString& folder)
{
    QString text = folder.trimmed();
    while (text.size() > 1 && text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

bool hasRealChildren(const QStandardItem* node)
{
    return node->rowCount() > 0 && !TWatchedPathTree::IsPlaceholder(node->child(0));
}

}  // namespace

// ---------------------------------------------------------------- the working list

void AddWatchedFolder(QStringList& list, const QString& folder)
{
    // The binary search needs the list in QString's own order; in an unsorted list it could miss
    // an entry and insert it twice.
    const auto at = std::lower_bound(list.begin(), list.end(), folder);
    if (at == list.end() || *at != folder)
        list.insert(at, folder);
}

void RemoveWatchedFolder(QStringList& list, const QString& folder)
{
    list.removeAll(folder);
}

void CleanWatchedFolderList(QStringList& list, const QString& watchedFolder, QWidget* owner)
{
    std::unique_ptr<IProgressWindow> progress;
    if (list.size() >= kDirWatchCleanProgressFrom)
        progress = CreateProgressWindow(LoadResString(rsOptCleanDirWatchList), QString(), int(list.size()), false,
                                        true, owner);
    // Declared after progress, so it runs before the window object is destroyed, whichever way the
    // function is left.
    const auto close = qScopeGuard([&progress] {
        if (progress)
            progress->Close();
    });
    for (qsizetype i = 0; i < list.size();) {
        if (progress)
            progress->Step();
        const QString entry = list.at(i);
        // An entry below the watched folder begins with it; an empty folder holds nothing.
        if (watchedFolder.isEmpty() || !entry.startsWith(watchedFolder)) {
            // i stays, because the next entry has moved to this index. With an empty watched
            // folder the list ends up empty.
            list.removeAt(i);
            continue;
        }
        // The whole list is scanned, so it need not be sorted, and duplicates go too. With
        // "/w/a/", "/w/a/b/" and "/w/ab/", the pass for "/w/a/" removes only "/w/a/b/". Going
        // backwards keeps the indices still to visit valid.
        for (qsizetype j = list.size() - 1; j >= 0; --j) {
            if (j != i && list.at(j).startsWith(entry)) {
                list.removeAt(j);
                // A removal before i moves the current entry down by one index, and i follows it.
                if (j < i)
                    --i;
            }
        }
        ++i;
    }
}

// ---------------------------------------------------------------- the tree

namespace {

// The nodes' item model: a check mark the view toggles (a click on it, the space key) runs the
// tree's toggle instead of setting the state the view proposes.
class WatchedPathItemModel : public QStandardItemModel {
public:
    explicit WatchedPathItemModel(TWatchedPathTree& tree) : m_tree(tree) {}

    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (role != Qt::CheckStateRole)
            return QStandardItemModel::setData(index, value, role);
        QStandardItem* node = itemFromIndex(index);
        if (!node || TWatchedPathTree::IsPlaceholder(node))
            return false;
        try {
            // The proposed value is not used. SetNodeState writes through QStandardItem::setData,
            // which does not come back through this override, so there is no recursion.
            m_tree.ToggleSelectedNode(node);
        } catch (const std::exception&) {
            ShowCaughtException();
        }
        return true;
    }

private:
    TWatchedPathTree& m_tree;
};

}  // namespace

struct TWatchedPathTree::Private {
    // Only the references are stored: the tree is still under construction here, and the option
    // model has to outlive it.
    explicit Private(TOptionModel& m, TWatchedPathTree& tree) : model(m), items(tree) {}
    TOptionModel& model;
    WatchedPathItemModel items;
};

TWatchedPathTree::TWatchedPathTree(TOptionModel& model) : d(std::make_unique<Private>(model, *this)) {}

TWatchedPathTree::~TWatchedPathTree() = default;

QStandardItemModel* TWatchedPathTree::ItemModel() const
{
    return &d->items;
}

QStandardItem* TWatchedPathTree::Root() const
{
    return d->items.rowCount() > 0 ? d->items.item(0) : nullptr;
}

QStandardItem* TWatchedPathTree::FillWatchedPathTree(const QString& folder)
{
    d->items.removeRows(0, d->items.rowCount());
    const QString text = rootText(folder);
    if (text.isEmpty() || !QFileInfo(text).isDir())
        return nullptr;
    auto* root = new QStandardItem(text);
    // Not editable: the text is part of the node's path, so renaming it in a view would change
    // which folder it stands for.
    root->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    d->items.appendRow(root);
    SetNodeState(root, GetInitialNodeState(root));
    AddSubfolderNodes(GetWatchedNodePath(root), root);
    d->model.TvwpMustUpdate = false;
    return root;
}

void TWatchedPathTree::AddSubfolderNodes(const QString& folder, QStandardItem* parent)
{
    // Hidden folders are left out, as files are.
    const QStringList names = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot,
                                                     QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    for (const QString& name : names) {
        auto* node = new QStandardItem(name);
        node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        parent->appendRow(node);
        // The node has to hang below its parent by now, since its path and inherited state come
        // from there. A new node has no state yet, so this counts as a change: below a checked
        // parent the child's path enters the working list.
        SetNodeState(node, GetInitialNodeState(node));
        // Gives the view something to expand without reading the folder yet; a folder without
        // subfolders gets one too.
        auto* placeholder = new QStandardItem(QLatin1String(kDirWatchPlaceholder));
        placeholder->setFlags(Qt::ItemIsEnabled);
        placeholder->setData(true, kPlaceholderRole);
        node->appendRow(placeholder);
    }
}

TDirWatchNodeState TWatchedPathTree::GetInitialNodeState(const QStandardItem* node) const
{
    if (const QStandardItem* parent = node->parent(); parent && NodeState(parent) == dwsChecked)
        return dwsChecked;
    const QString path = GetWatchedNodePath(node);
    TDirWatchNodeState state = dwsUnchecked;
    for (const QString& entry : d->model.FDirWatchDirList) {
        if (entry == path)
            return dwsChecked;
        // The search goes on, since an exact match further on outranks this: for "/w/a/", the
        // entry "/w/a/b/" alone gives dwsPartly.
        if (entry.startsWith(path))
            state = dwsPartly;
    }
    return state;
}

void TWatchedPathTree::SetNodeState(QStandardItem* node, TDirWatchNodeState state)
{
    if (NodeState(node) == state)
        return;
    d->model.TvwpModified = true;
    node->setData(checkStateOf(state), Qt::CheckStateRole);
    const QString path = GetWatchedNodePath(node);
    if (state == dwsChecked) {
        AddWatchedFolder(d->model.FDirWatchDirList, path);
    } else if (state == dwsUnchecked) {
        // An unchecked folder watches nothing below it, also in subfolders not loaded yet.
        d->model.FDirWatchDirList.removeIf([&path](const QString& entry) { return entry.startsWith(path); });
    } else {
        // Only the folder's own path goes; the entries of checked folders below it have to stay.
        RemoveWatchedFolder(d->model.FDirWatchDirList, path);
    }
}

void TWatchedPathTree::ToggleSelectedNode(QStandardItem* node)
{
    if (!node || IsPlaceholder(node))
        return;
    SetNodeState(node, NodeState(node) == dwsChecked ? dwsUnchecked : dwsChecked);

    // Down: the loaded descendants take the node's state.
    const auto down = [this](QStandardItem* parent, const auto& self) -> void {
        const TDirWatchNodeState state = NodeState(parent);
        for (int row = 0; row < parent->rowCount(); ++row) {
            QStandardItem* child = parent->child(row);
            if (IsPlaceholder(child))
                continue;
            if (NodeState(child) != state)
                SetNodeState(child, state);
            if (hasRealChildren(child))
                self(child, self);
        }
    };
    down(node, down);

    // Up: each ancestor sums its children, 2 for a checked and 1 for a partly checked one.
    for (QStandardItem* parent = node->parent(); parent; parent = parent->parent()) {
        // For one checked, one partly checked and one unchecked child the sum is 2 + 1 + 0 = 3 of
        // 6, so the parent is partly checked; 6 of 6 makes it checked.
        int sum = 0;
        for (int row = 0; row < parent->rowCount(); ++row) {
            const TDirWatchNodeState state = NodeState(parent->child(row));
            sum += state == dwsChecked ? 2 : state == dwsPartly ? 1 : 0;
        }
        const TDirWatchNodeState state =
            sum == 0 ? dwsUnchecked : sum == 2 * parent->rowCount() ? dwsChecked : dwsPartly;
        // An ancestor that keeps its state leaves the sums above it unchanged.
        if (NodeState(parent) == state)
            break;
        // With "/w/a/", "/w/a/b/" and "/w/a/c/" listed, unchecking b makes a partly checked and
        // takes out "/w/a/"; "/w/a/c/" remains, because it was listed when the node for c was
        // loaded.
        SetNodeState(parent, state);
    }
}

void TWatchedPathTree::TreeViewWatchedPathExpanding(QStandardItem* node)
{
    // The root's subfolders are loaded by FillWatchedPathTree. A node opened before has no
    // placeholder left and is not read again.
    if (!node || node == Root() || node->rowCount() == 0 || !IsPlaceholder(node->child(0)))
        return;
    node->removeRows(0, node->rowCount());
    AddSubfolderNodes(GetWatchedNodePath(node), node);
}

QString TWatchedPathTree::GetWatchedNodePath(const QStandardItem* node)
{
    QStringList texts;
    for (; node; node = node->parent())
        texts.prepend(node->text());
    if (texts.isEmpty())
        return {};
    // A root "/srv" with a below it and b below that gives "/srv/" + "a/" + "b/" = "/srv/a/b/".
    QString path = WithTrailingSlash(texts.takeFirst());
    for (const QString& text : texts)
        path += text + QLatin1Char('/');
    return path;
}

TDirWatchNodeState TWatchedPathTree::NodeState(const QStandardItem* node)
{
    if (!node || IsPlaceholder(node))
        return dwsNone;
    const QVariant state = node->data(Qt::CheckStateRole);
    // This is a node just created; dwsNone differs from the state it is then given, so its first
    // SetNodeState takes effect.
    if (!state.isValid())
        return dwsNone;
    switch (state.toInt()) {
    case Qt::Checked:
        return dwsChecked;
    case Qt::PartiallyChecked:
        return dwsPartly;
    default:
        return dwsUnchecked;
    }
}

bool TWatchedPathTree::IsPlaceholder(const QStandardItem* node)
{
    return node && node->data(kPlaceholderRole).toBool();
}

}  // namespace zv
