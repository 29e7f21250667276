#pragma once

// What the keys, the wheel and the open tree's size of a tree combo box come to, without widgets.

#include <Qt>

#include "forms/tree_combo_text.h"

namespace zv {

// What the box does with a key.
enum class TTreeComboCommand {
    None,
    ToggleTree,            // open a closed tree, close an open one
    CloseTree,             // close without picking
    CloseAndPick,          // close, then pick the selected item
    ToggleCheckAndPick,    // toggle the selected item's check box, then pick
    CollapseOrParent,      // collapse the expanded selected item and all below it, else pick its parent
    ExpandOrFirstChild,    // expand the collapsed selected item, else pick its first child
    PickPrevious,
    PickNext,
};

// Where the key goes after the command.
enum class TKeyRoute {
    Consumed,        // nowhere: the box handled it
    Platform,        // the edit's own key handling, which raises the box's key-down event
    TextFieldOnly,   // only the text field's processing (caret and the like); no key-down event
};

struct TTreeComboKeyResult {
    TTreeComboCommand Command = TTreeComboCommand::None;
    TKeyRoute Route = TKeyRoute::TextFieldOnly;
};

// A key pressed in the box.
struct TTreeComboKey {
    int Key = 0;                               // Qt::Key
    Qt::KeyboardModifiers Modifiers;
    bool TreeOpen = false;
    TTreeSelectMode Mode = TTreeSelectMode::Single;
    bool SelectedHasChildren = false;          // the tree's selected item has child items
};

// The key table of the box.
TTreeComboKeyResult TreeComboKeyCommand(const TTreeComboKey& key);

// What a turn of the wheel over the box does.
enum class TWheelStep { None, Beep, PickNext, PickPrevious };

// The turns of the wheel over one box. A wheel sends a notch of 120 at once; a touchpad sends
// small steps, and events without a vertical turn (a sideways scroll, the start and end of a
// gesture). Steps add up until they make a notch; a step the other way starts afresh.
class TWheelTurns {
public:
    // Nothing for a turn without vertical rotation or while the steps make no notch yet. Once
    // they do: a beep when several values are shown (multi-selection and the separator in the
    // text); otherwise a turn towards the user (below zero) picks the next item, one away from
    // the user the previous one. What goes beyond the notch is kept for the next.
    TWheelStep Turn(int rotation, bool multiSelect, const QString& text, const QString& separator);

private:
    int m_rotation = 0;
};

// The client height of the open tree: rows as high as the first node (20 pixels without nodes),
// as many as the tree has nodes, at most dropDownCount and at least one.
int DropDownClientHeight(int nodeCount, int dropDownCount, int rowHeight);

}  // namespace zv
