#pragma once

// The rules of the directory watch pages without widgets: the tree of the watched folder's
// subfolders with three-state check marks over an item model (a view only shows it), the
// working list of watched folders the check marks keep, and the clean-up of that list before it
// is stored.
//
// Folder paths keep their letter case and are compared exactly, since the directory watch
// compares its list entries with the folders it finds exactly; every entry ends with "/".
//
// Thread rule: main thread only.

#include <memory>

#include <QString>
#include <QStringList>

#include "foundation/res_text.h"

class QStandardItem;
class QStandardItemModel;
class QWidget;

namespace zv {

class TOptionModel;

ZV_RESTEXT(rsOptWatchedFolder, "überwachtes Verzeichnis");
ZV_RESTEXT(rsOptCleanDirWatchList, "Bereinige Liste für Verzeichnis-Überwachung...");

// The check state of a node (its state index); a node not given a state yet has dwsNone.
enum TDirWatchNodeState {
    dwsNone = 0,
    dwsUnchecked = 1,
    dwsChecked = 2,
    dwsPartly = 3,  // some descendants checked
};

// The text of the placeholder child of a node whose subfolders are not loaded yet.
inline constexpr const char* kDirWatchPlaceholder = "*Dummy*";

// From this many entries on, cleaning the list shows a progress window.
inline constexpr int kDirWatchCleanProgressFrom = 51;

// Adds a folder to the sorted working list unless it holds it already.
void AddWatchedFolder(QStringList& list, const QString& folder);
// Removes a folder from the working list when it holds it.
void RemoveWatchedFolder(QStringList& list, const QString& folder);

// Cleans the working list before it is stored: an entry outside the watched folder is removed,
// and so is every entry below another entry that stays (that folder is watched already). From
// kDirWatchCleanProgressFrom entries on a progress window (parent owner) shows the work; it is
// closed at the end, also when an exception leaves.
void CleanWatchedFolderList(QStringList& list, const QString& watchedFolder, QWidget* owner = nullptr);

// The folder tree of the subfolders page. The nodes live in ItemModel(); their check states are
// the item's check states, and the working list and the flags are the dialog model's
// (FDirWatchDirList, TvwpModified, TvwpMustUpdate). A view that toggles a node's check mark (a
// click on it, the space key) runs ToggleSelectedNode on it.
class TWatchedPathTree {
public:
    explicit TWatchedPathTree(TOptionModel& model);
    ~TWatchedPathTree();
    TWatchedPathTree(const TWatchedPathTree&) = delete;
    TWatchedPathTree& operator=(const TWatchedPathTree&) = delete;

    QStandardItemModel* ItemModel() const;
    // The root node; null while the tree is empty.
    QStandardItem* Root() const;

    // Rebuilds the tree for the folder (typed with or without its trailing "/"): the root with
    // its subfolders, each with its initial state; clears TvwpMustUpdate. A folder that does not
    // exist leaves the tree empty (and TvwpMustUpdate as it was). Returns the root or null; the
    // caller's view expands the root.
    QStandardItem* FillWatchedPathTree(const QString& folder);
    // Adds a child per subfolder of folder (hidden ones left out) to parent, each with its
    // initial state and a placeholder child. An unreadable folder adds nothing.
    void AddSubfolderNodes(const QString& folder, QStandardItem* parent);
    // The state a node starts with, from its parent and the working list.
    TDirWatchNodeState GetInitialNodeState(const QStandardItem* node) const;
    // Sets a node's state; a change sets TvwpModified and puts the node's path into the working
    // list (checked) or takes it out (partly checked); unchecked takes out the path and every
    // entry below it.
    void SetNodeState(QStandardItem* node, TDirWatchNodeState state);
    // Toggles a node (checked becomes unchecked, anything else checked) and carries the new
    // state down to its loaded descendants and up to its ancestors.
    void ToggleSelectedNode(QStandardItem* node);
    // Before a node other than the root opens: its placeholder is replaced by its subfolders.
    void TreeViewWatchedPathExpanding(QStandardItem* node);

    // The folder path of a node: the texts from the root down joined by "/", ending with "/".
    static QString GetWatchedNodePath(const QStandardItem* node);
    // The state of a node (dwsNone for a placeholder or a node without state).
    static TDirWatchNodeState NodeState(const QStandardItem* node);
    // Whether the node is a placeholder child.
    static bool IsPlaceholder(const QStandardItem* node);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

}  // namespace zv
