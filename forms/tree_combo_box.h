#pragma once

// Tree combo boxes: a line edit with an arrow button at its right end that drops down a tree of
// a field's pick list. TTreeComboBox edits a value without a data binding (search panels, the
// project search field); TDBTreeComboBox is bound to a field of a dataset (properties and
// contact dialogs). Both are TCustomTreeComboBox: qobject_cast to it tells a tree combo box.
//
// The owner sets the style, drop-down count, multi-selection and separator, fills
// Tree->OriItems with the field's lines (with their items when the list is extended), sets
// Tree->SetExtendedItems and Tree->ImagesEx, and calls Tree->Reset(). The box's text is the
// value: one line of the list, or several lines joined by the separator. The box's hint is its
// tool tip: the layout panels put the field name before its first "|".
//
// Main thread only.

#include <functional>
#include <memory>

#include <QAbstractButton>
#include <QLineEdit>

#include "foundation/enum_set.h"
#include "forms/drop_down_tree.h"
#include "forms/tree_combo_keys.h"
#include "forms/tree_combo_text.h"

namespace zv {

class TDataSet;
class TField;
class TFieldBinding;

enum class TTreeComboButtonState { bsNormal, bsHot, bsPressed, bsDisabled };
using TTreeComboButtonStates = EnumSet<TTreeComboButtonState>;

// The arrow button at the right end of a tree combo box: a square of the box's client height.
// Its click opens or closes the tree; it follows the box's enabled state.
class TTreeComboButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TTreeComboButton(QWidget* box);

    TTreeComboButtonStates ButtonStates() const { return m_states; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    TTreeComboButtonStates m_states{TTreeComboButtonState::bsNormal};
};

// Raised after an item was picked and the box's text set: the sender is the box for a pick by
// keyboard or wheel, the drop-down tree for a pick with the mouse.
using TItemChangeEvent = std::function<void(QObject* sender, const QString& selectedItem)>;
// Raised by the edit's own handling of a key that the box does not handle itself; a handler
// that sets the key to 0 keeps it from the text field.
using TKeyDownEvent = std::function<void(int& key, Qt::KeyboardModifiers modifiers)>;

// What both tree combo boxes share.
class TCustomTreeComboBox : public QLineEdit, private TTreeComboHost {
    Q_OBJECT
public:
    ~TCustomTreeComboBox() override;

    TTreeComboButton* Btn() const { return m_btn; }
    TDropDownTree* Tree() const { return m_tree; }
    // The image index of the last item picked; -1 for none.
    int ImageIndex() const { return m_imageIndex; }

    TComboBoxStyle Style() const { return m_style; }
    // Stores the style; csDropDownList refuses typed text (see isReadOnly).
    void SetStyle(TComboBoxStyle style);
    // "tcsDropDown", "tcsSimple", "tcsDropDownList" (exact case); any other text is ignored.
    void SetStyleByName(const QString& styleName);
    QString GetStyleName() const;

    // The box's own setting that the user may not type into it (the value can still be picked
    // from the tree). isReadOnly() tells whether typing is refused for any reason: this setting,
    // the style csDropDownList, or a bound field that is missing or read-only.
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool on);

    // The most characters the text takes from a pick, the wheel, completion and typing; 0 for
    // no limit. A line that does not fit is left out with a beep and typing beyond it is refused
    // with a beep; a longer text set by the program (a field's value) is shown whole. The line
    // edit's own maximum stays unlimited, since it would cut such a text without a word.
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int length) { m_maxLength = length; }

    bool AutoComplete() const { return m_autoComplete; }
    void SetAutoComplete(bool on) { m_autoComplete = on; }
    int TreeHeight() const;
    void SetTreeHeight(int height);
    int DropDownCount() const { return m_tree->DropDownCount(); }
    void SetDropDownCount(int count) { m_tree->SetDropDownCount(count); }
    bool MultiSelect() const { return m_tree->MultiSelect(); }
    void SetMultiSelect(bool on) { m_tree->SetMultiSelect(on); }
    const QString& MultiSelectSeparator() const { return m_tree->MultiSelectSeparator(); }
    void SetMultiSelectSeparator(const QString& separator) { m_tree->SetMultiSelectSeparator(separator); }
    const QString& TreeDelimeter() const { return m_tree->TreeDelimeter(); }
    void SetTreeDelimeter(const QString& delimiter) { m_tree->SetTreeDelimeter(delimiter); }

    // Opens a closed tree below the box (marking the lines of the text) or closes an open one;
    // focuses the box first when it can take the focus.
    void ToggleTree();
    // Closes an open tree.
    void CloseTree() override;
    bool IsTreeOpen() const { return m_tree->IsOpen(); }

    // The clock of the csDropDownList search (tests give their own).
    void SetSearchClock(TTreeComboSearch::Clock clock);

    TItemChangeEvent OnItemChange;
    TKeyDownEvent OnKeyDown;

protected:
    explicit TCustomTreeComboBox(QWidget* parent);

    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    // Sets the text as the user's edit (textEdited follows, so that a binding takes it); false
    // when the value was refused (the box then shows the value it holds again).
    virtual bool setEditedText(const QString& text);
    // A bound field that is missing or read-only: the box takes no pick, wheel turn or search.
    virtual bool fieldRefuses() const { return false; }
    // Sets the line edit's read-only state from ReadOnly, the style and the field.
    void applyReadOnly();

private:
    QWidget* HostWidget() override { return this; }
    bool RefusesPick() override;
    void PickFromTree(QTreeWidgetItem* node, QObject* sender) override { pick(node, sender); }

    // Makes the node current (selected alone in row multi-selection) and picks it.
    void pickNode(QTreeWidgetItem* node, QObject* sender);
    // Picks the selection of the tree (nothing, after a beep, while the box refuses picks).
    void pick(QTreeWidgetItem* node, QObject* sender);
    // Sets the text of the lines within the maximum length, a beep for each line left out; when
    // no line fits, text and field keep what they hold. Once the text is taken, keeps the node's
    // image index and raises OnItemChange.
    void takeLines(const QStringList& lines, QTreeWidgetItem* node, QObject* sender);
    void runCommand(TTreeComboCommand command);
    // The tree's current node when it is selected; null otherwise.
    QTreeWidgetItem* selectedNode() const;
    QTreeWidgetItem* previousItem() const;
    QTreeWidgetItem* nextItem() const;
    // Opens the category field's "Buchhaltung" node as the tree opens.
    void expandBookkeeping();
    // The typing step of a key with a character; true when the search consumed it.
    bool typed(QKeyEvent* event);
    void layoutButton();

    TTreeComboButton* m_btn;
    TDropDownTree* m_tree;  // a window of its own, owned by the box
    class LengthValidator;
    LengthValidator* m_lengthValidator;
    TComboBoxStyle m_style = csDropDown;
    bool m_readOnly = false;
    int m_maxLength = 0;
    bool m_autoComplete = true;
    int m_imageIndex = -1;
    TTreeComboSearch m_search;
    TWheelTurns m_wheel;
};

// The unbound box.
class TTreeComboBox : public TCustomTreeComboBox {
    Q_OBJECT
public:
    explicit TTreeComboBox(QWidget* parent = nullptr);
};

// The box bound to a field: it shows the field of the current record, and typing or picking
// sets the field (putting the dataset into edit state). Its maximum length is the field's size.
// While the field is missing or read-only it refuses typing, and picks, wheel turns and searches
// with a beep. A value the dataset refuses is shown by the central error routine and the box
// shows the field's value again.
class TDBTreeComboBox : public TCustomTreeComboBox {
    Q_OBJECT
public:
    explicit TDBTreeComboBox(QWidget* parent = nullptr);
    ~TDBTreeComboBox() override;

    // Binds the box to the field of the dataset (null dataset: unbound).
    void SetDataField(TDataSet* dataSet, const QString& fieldName);
    // The bound dataset; null while unbound or once the dataset was destroyed.
    TDataSet* DataSet() const;
    const QString& DataField() const { return m_fieldName; }
    // The bound field of the open dataset; null while unbound or closed.
    TField* Field() const;

    // Empties the text and the bound field (the dataset goes into edit state). Raises
    // EDatabaseError when the dataset or field refuses.
    void ClearField();

private:
    bool setEditedText(const QString& text) override;
    bool fieldRefuses() const override;
    // Shows the error of a value the binding could not store and the field's value again.
    void checkStored();

    std::unique_ptr<TFieldBinding> m_binding;
    QString m_fieldName;
};

}  // namespace zv
