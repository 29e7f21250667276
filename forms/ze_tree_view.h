#pragma once

// The tree view of one pick list: builds its nodes from the list's lines and back, can show a
// first node for all items or for no item above them, draws items with display properties in
// their colours and font styles, shows an item's hint as its tooltip, and turns a selection into
// lines or a search condition and a search text back into a selection.

#include <vector>

#include <QTreeWidget>

#include "forms/edit_query.h"
#include "forms/pick_tree_building.h"
#include "forms/ze_tree_view_rules.h"

namespace zv {

class TPickItemDelegate;
class TPickTreeItem;
class TSvgImageList;

// Answers the edit actions: copying puts the selection's lines on the clipboard, select all
// works in multi-selection; the nodes are neither cut nor pasted, but an open in-place editor
// may cut and paste its text.
class TZeTreeView : public QTreeWidget, public IEditQuery {
    Q_OBJECT
public:
    explicit TZeTreeView(QWidget* parent = nullptr);
    ~TZeTreeView() override;

    // Whether the selection has a line (the first node of the empty-item kind has none).
    bool CanCopy() const override;
    // Only while an in-place editor is open.
    bool CanCut() const override;
    bool CanPaste() const override;
    // In multi-selection with at least one node.
    bool CanSelectAll() const override;
    // The selection's lines (full paths, see GetSelectedOriItems), one per line.
    void Copy() override;
    void SelectAll() override;

    // The pick list's lines, kept beside the nodes; with extended items the lines' items, shared
    // with the list's owner (the view never owns them). Texts compare without case.
    TPickLines OriItems;
    // The images of extended items (the document-type images); not owned.
    const TSvgImageList* ImagesEx = nullptr;

    const QString& TreeSeperator() const { return m_state.Delimiter; }
    bool SimpleList() const { return m_simpleList; }
    void SetSimpleList(bool on) { m_simpleList = on; }
    const QString& OperatorOR() const { return m_state.OperatorOR; }
    void SetOperatorOR(const QString& op) { m_state.OperatorOR = op; }
    const QString& EmptySearchText() const { return m_state.EmptySearchText; }
    void SetEmptySearchText(const QString& text) { m_state.EmptySearchText = text; }
    TzetvFirstNode FirstNodeType() const { return m_state.FirstNodeType; }
    // A different kind takes its first-node text and rebuilds the tree.
    void SetFirstNodeType(TzetvFirstNode type);
    const QString& FirstNodeText() const { return m_firstNodeText; }
    const QString& FirstNodeTextAll() const { return m_firstNodeTextAll; }
    const QString& FirstNodeTextEmpty() const { return m_firstNodeTextEmpty; }
    // Store the text, and the first node's text when the kind matches; no rebuild.
    void SetFirstNodeTextAll(const QString& text);
    void SetFirstNodeTextEmpty(const QString& text);
    bool ExtendedItems() const { return m_extendedItems; }
    // Draws the items with display properties in their colours and font styles, or not.
    void SetExtendedItems(bool on);
    // Whether the drawing of extended items is on (a drawing failure switches it off for good).
    bool CustomDrawing() const;
    bool MultiSelect() const { return m_state.MultiSelect; }
    void SetMultiSelect(bool on);
    // Whether the last Reset found an item with an image, with a hint.
    bool ExItemHasImg() const { return m_hasImage; }
    bool ExItemHasHint() const { return m_hasHint; }

    // Rebuilds the nodes from OriItems. Raises EZeError "Invalid TreeNode Level" for a line more
    // than one level deeper than the one before, keeping the nodes built so far.
    void Reset();
    // Reads OriItems from a text file (see ReadPickListFile) and rebuilds. Raises the file
    // error and Reset's error.
    void LoadItems(const QString& fileName);
    // Rebuilds OriItems from the nodes in tree order (the first node's line included), each
    // line the node's path with the node's item (its FullPath made the path), sorted in path
    // order.
    void CreateOriItemsFromTree();

    // The node's path; empty for none and for the first node.
    QString GetFullNodeText(QTreeWidgetItem* node) const;
    // The path of the selected node (the first selected one in multi-selection); empty for none.
    QString GetSelectedFullNodeText() const;
    // The lines of the selection (see SelectedOriItems).
    void GetSelectedOriItems(QStringList& strings, bool withChilds, bool fullPath) const;
    // The search condition of the selection (see SearchFieldText); empty when anything fails.
    QString GetSearchFieldText(const QString& suffix) const;
    // The node of a path, or null. Raises EZeError when the node found has another path.
    QTreeWidgetItem* FindNode(const QString& fullNodeText) const;
    // Selects the nodes of a line or of an OR-joined search text; true when any was found.
    // Never raises.
    bool SelectItem(const QString& text, bool caseSensitive, bool multiSelect);

    // The tooltip of a node (see PickItemTooltip); empty without an item hint, and while the
    // last Reset found no hint.
    QString TooltipOf(QTreeWidgetItem* node) const;

    // Every node in tree order (parents before their children, depth first).
    std::vector<QTreeWidgetItem*> NodesInTreeOrder() const;
    // The nodes as a built tree, in tree order; `nodes` receives the widget's nodes in the
    // same order.
    TPickTree NodeTree(std::vector<QTreeWidgetItem*>* nodes = nullptr) const;

protected:
    bool viewportEvent(QEvent* event) override;

private:
    QList<int> selectionIndices(const std::vector<QTreeWidgetItem*>& nodes) const;

    TZeTreeViewState m_state;
    bool m_simpleList = false;
    QString m_firstNodeText;
    QString m_firstNodeTextAll = QStringLiteral("[alle]");
    QString m_firstNodeTextEmpty = QStringLiteral("[ohne]");
    bool m_extendedItems = false;
    bool m_hasImage = false;
    bool m_hasHint = false;
    TPickItemDelegate* m_delegate = nullptr;
    QAbstractItemDelegate* m_plainDelegate = nullptr;
};

}  // namespace zv
