// Unit: tree_combo_keys (the key table, the wheel and the open tree's height).
#include <gtest/gtest.h>

#include <vector>

#include "forms/tree_combo_keys.h"

namespace zv {
namespace {

using Cmd = TTreeComboCommand;
using Mode = TTreeSelectMode;
using Route = TKeyRoute;

struct KeyCase {
    int key;
    Qt::KeyboardModifiers modifiers;
    bool open;
    Mode mode;
    // Matters for Right alone: with children it expands or enters the item, without them the open
    // tree leaves the key to the platform.
    bool hasChildren;
    Cmd command;
    Route route;
};

// A row with a command is Consumed. A row without one is Platform while the tree is open and
// TextFieldOnly while it is closed, except Shift+F4 on a closed tree, which is also Platform.
TEST(TreeComboKeys, KeyTable)
{
    // Default-constructed flags are empty, the same as Qt::NoModifier.
    const Qt::KeyboardModifiers none;
    const KeyCase cases[] = {
        // Enter and Esc act only on an open tree.
        {Qt::Key_Return, none, true, Mode::Single, false, Cmd::CloseAndPick, Route::Consumed},
        {Qt::Key_Enter, none, true, Mode::Rows, false, Cmd::CloseAndPick, Route::Consumed},
        {Qt::Key_Return, none, false, Mode::Single, false, Cmd::None, Route::TextFieldOnly},
        {Qt::Key_Escape, none, true, Mode::CheckBoxes, false, Cmd::CloseTree, Route::Consumed},
        {Qt::Key_Escape, none, false, Mode::Single, false, Cmd::None, Route::TextFieldOnly},
        // Space toggles a check box only in check-box mode.
        {Qt::Key_Space, none, true, Mode::CheckBoxes, false, Cmd::ToggleCheckAndPick, Route::Consumed},
        {Qt::Key_Space, none, true, Mode::Rows, false, Cmd::None, Route::Platform},
        {Qt::Key_Space, none, true, Mode::Single, false, Cmd::None, Route::Platform},
        {Qt::Key_Space, none, false, Mode::CheckBoxes, false, Cmd::None, Route::TextFieldOnly},
        // Left and Right walk the open tree; Right only over an item with children.
        {Qt::Key_Left, none, true, Mode::Single, false, Cmd::CollapseOrParent, Route::Consumed},
        {Qt::Key_Left, none, false, Mode::Single, true, Cmd::None, Route::TextFieldOnly},
        {Qt::Key_Right, none, true, Mode::Single, true, Cmd::ExpandOrFirstChild, Route::Consumed},
        {Qt::Key_Right, none, true, Mode::Single, false, Cmd::None, Route::Platform},
        {Qt::Key_Right, none, false, Mode::Single, true, Cmd::None, Route::TextFieldOnly},
        // Up and Down pick open or closed; Alt+Down opens and closes.
        {Qt::Key_Up, none, true, Mode::Single, false, Cmd::PickPrevious, Route::Consumed},
        {Qt::Key_Up, none, false, Mode::CheckBoxes, false, Cmd::PickPrevious, Route::Consumed},
        {Qt::Key_Down, none, true, Mode::Rows, false, Cmd::PickNext, Route::Consumed},
        {Qt::Key_Down, none, false, Mode::Single, false, Cmd::PickNext, Route::Consumed},
        {Qt::Key_Down, Qt::AltModifier, true, Mode::Single, false, Cmd::ToggleTree, Route::Consumed},
        {Qt::Key_Down, Qt::AltModifier, false, Mode::Single, false, Cmd::ToggleTree, Route::Consumed},
        // F4 only opens, and only without modifiers.
        {Qt::Key_F4, none, false, Mode::Single, false, Cmd::ToggleTree, Route::Consumed},
        {Qt::Key_F4, Qt::ShiftModifier, false, Mode::Single, false, Cmd::None, Route::Platform},
        {Qt::Key_F4, Qt::KeypadModifier, false, Mode::Single, false, Cmd::ToggleTree, Route::Consumed},
        {Qt::Key_F4, none, true, Mode::Single, false, Cmd::None, Route::Platform},
        // Other keys.
        {Qt::Key_A, none, true, Mode::Single, false, Cmd::None, Route::Platform},
        {Qt::Key_Home, none, false, Mode::Single, false, Cmd::None, Route::TextFieldOnly},
        {Qt::Key_Tab, none, true, Mode::Single, false, Cmd::None, Route::Platform},
    };
    for (const KeyCase& c : cases) {
        // std::hex stays in force for the rest of the message, so the modifiers and the mode
        // appear in hex as well.
        SCOPED_TRACE(testing::Message() << "key " << std::hex << c.key << " modifiers " << c.modifiers.toInt()
                                        << (c.open ? " open" : " closed") << " mode " << int(c.mode));
        const TTreeComboKeyResult result = TreeComboKeyCommand({c.key, c.modifiers, c.open, c.mode, c.hasChildren});
        EXPECT_EQ(result.Command, c.command);
        EXPECT_EQ(result.Route, c.route);
    }
}

// Rotation adds up until it reaches 120 in one direction, and the rest carries over. With -150
// then -90, the first turn picks and leaves -30, and the second makes -120 and picks again.
// Turning back drops the rest: after 60, a -60 starts from zero, so a second -60 is needed to
// reach -120.
TEST(TreeComboKeys, WheelTurns)
{
    const QString separator = QStringLiteral("; ");
    using enum TWheelStep;
    struct Case {
        const char* what;
        // One Turn call for each value, negative for the next item and positive for the previous.
        // A single -240 still gives one step.
        std::vector<int> rotations;
        bool multiSelect;
        // The box's text during the turns. Under multi-selection a separator in it means several
        // values, and a full notch then beeps instead of picking; a single value still picks.
        const char* text;
        std::vector<TWheelStep> steps;
    } cases[] = {
        {"notches", {-120, -240, 120}, false, "A", {PickNext, PickNext, PickPrevious}},
        {"no vertical turn", {0, 0}, false, "A", {None, None}},
        {"small steps", {-30, -30, -30, -30, -30}, false, "A", {None, None, None, PickNext, None}},
        {"the rest kept", {-150, -90}, false, "A", {PickNext, PickNext}},
        {"a step back starts afresh", {60, -60, -60}, false, "A", {None, None, PickNext}},
        {"several values", {-30, -90, 120}, true, "A; B", {None, Beep, Beep}},
        {"one value", {-120}, true, "A", {PickNext}},
        {"separator without multi-selection", {120}, false, "A; B", {PickPrevious}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh object for each case, since the rest of an earlier case would shift the results.
        TWheelTurns turns;
        std::vector<TWheelStep> steps;
        for (const int rotation : c.rotations)
            steps.push_back(turns.Turn(rotation, c.multiSelect, QString::fromUtf8(c.text), separator));
        EXPECT_EQ(steps, c.steps);
    }
}

TEST(TreeComboKeys, OpenTreeHeight)
{
    // The height is the row count, held between one and the maximum, times the row height: 100
    // rows with a maximum of 8 give 144, and a maximum of 0 still shows one row. No rows at all
    // give 20, which is no multiple of the row height.
    EXPECT_EQ(DropDownClientHeight(3, 8, 18), 3 * 18);
    EXPECT_EQ(DropDownClientHeight(100, 8, 18), 8 * 18);
    EXPECT_EQ(DropDownClientHeight(5, 0, 18), 18);
    EXPECT_EQ(DropDownClientHeight(0, 8, 18), 20);
}

}  // namespace
}  // namespace zv
