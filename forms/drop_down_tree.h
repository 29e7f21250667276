#pragma once

// The tree that a tree combo box drops down: a pop-up window below the box that shows the box's
// pick list as a tree and keeps the list's lines beside its nodes.

#include <QTreeWidget>

#include "forms/pick_tree_building.h"
#include "forms/tree_combo_text.h"

namespace zv {

class TPickItemDelegate;
class TPickTreeItem;
class TSvgImageList;

// What the drop-down tree needs of the box that owns it: the box as a widget (placement, focus,
// repaint), closing, whether it takes a pick now, and taking a node the user clicked.
class TTreeComboHost {
public:
    virtual ~TTreeComboHost() = default;
    virtual QWidget* HostWidget() = 0;
    virtual void CloseTree() = 0;
    // True, after a beep, when the box takes no pick now (its field is missing or read-only).
    virtual bool RefusesPick() = 0;
    virtual void PickFromTree(QTreeWidgetItem* node, QObject* sender) = 0;
};

// The pop-up tree of a tree combo box. A separate top-level window that stays above the others
// and never takes the keyboard focus: keys stay with the box. Closed it is hidden and disabled.
// Node i in tree order shows line i of OriItems.
class TDropDownTree : public QTreeWidget {
    Q_OBJECT
public:
    // The tree of the box; the box owns it.
    explicit TDropDownTree(TTreeComboHost* box);
    ~TDropDownTree() override;

    // The pick list's lines, with the items of an extended list (shared with the list's owner).
    TPickLines OriItems;
    // The images of extended items (the document-type images); not owned, outlive the tree
    // (see TSvgImageList).
    const TSvgImageList* ImagesEx = nullptr;

    // Rebuilds the nodes from OriItems (levels by delimiters, structure by the order of the
    // lines); images only when a shown item has one; check boxes in check-box multi-selection.
    // Raises EZeError "Invalid TreeNode Level" for a line more than one level deeper than the one
    // before, after repainting the box, with the nodes built so far kept.
    void Reset();
    // Reads the lines of a text file into OriItems (a byte-order mark decides the encoding, else
    // Windows-1252; duplicates kept), sorts them ascending in path order and rebuilds. Raises
    // the file error of a file that cannot be read, and Reset's error.
    void LoadItems(const QString& fileName);
    // Sorts OriItems in path order by SortOrder and rebuilds.
    void SortItems();

    const QString& TreeDelimeter() const { return m_delimiter; }
    // A different delimiter rebuilds the tree.
    void SetTreeDelimeter(const QString& delimiter);
    bool MultiSelect() const { return m_multiSelect; }
    void SetMultiSelect(bool on);
    // Multi-selection by check boxes instead of rows; the check boxes appear with the next Reset.
    bool MultiSelectCB() const { return m_multiSelectCB; }
    void SetMultiSelectCB(bool on) { m_multiSelectCB = on; }
    const QString& MultiSelectSeparator() const { return m_separator; }
    void SetMultiSelectSeparator(const QString& separator) { m_separator = separator; }
    TStringListSortOrder SortOrder() const { return m_sortOrder; }
    // A different order re-sorts OriItems and rebuilds.
    void SetSortOrder(TStringListSortOrder order);
    bool ExtendedItems() const { return m_extendedItems; }
    // Draws the items with display properties in their colours and font styles, or not.
    void SetExtendedItems(bool on);
    // Whether the drawing of extended items is on (a drawing failure switches it off).
    bool CustomDrawing() const;
    int DropDownCount() const { return m_dropDownCount; }
    void SetDropDownCount(int count) { m_dropDownCount = count; }
    // The selection mode that MultiSelect and MultiSelectCB give.
    TTreeSelectMode Mode() const;

    // The tree is open (shown and enabled).
    bool IsOpen() const { return isEnabled(); }
    // Shows the tree at the box's lower left corner with the box's width, as many rows high as
    // the tree has nodes (at most DropDownCount, at least one), and enables it. A press outside
    // the tree, and a move or resize of the box's window, close it again.
    void Open();
    // Hides and disables the tree.
    void Close();

    // The node of a line; null when there is none.
    TPickTreeItem* NodeOfLine(int line) const;
    // The line a node shows; empty for no node or the first node.
    QString LineOf(QTreeWidgetItem* node) const;
    // The lines of the selection: with check boxes those of the checked nodes, with rows those
    // of the selected nodes, both in tree order; in single selection the line of the current
    // node when it is selected.
    QStringList SelectionLines() const;
    // Marks the lines of the text as the tree opens: checks exactly them with check boxes,
    // selects them with rows, makes the one line current in single selection; each is scrolled
    // into view. A text that is no line changes nothing in single selection.
    void MarkLinesOfText(const QString& text);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class HitArea { None, Branch, CheckBox, Item };
    HitArea hitArea(const QPoint& viewportPos, QTreeWidgetItem** hit) const;

    TTreeComboHost* m_box;
    TPickItemDelegate* m_delegate = nullptr;
    QString m_delimiter = QStringLiteral("\\");
    QString m_separator = QStringLiteral("; ");
    bool m_multiSelect = false;
    bool m_multiSelectCB = false;
    bool m_extendedItems = false;
    TStringListSortOrder m_sortOrder = slsoAscend;
    int m_dropDownCount = 8;
    bool m_basePress = false;  // the last press went to the tree's own handling
    std::vector<TPickTreeItem*> m_nodes;  // the nodes of the last Reset, in tree order
};

}  // namespace zv
