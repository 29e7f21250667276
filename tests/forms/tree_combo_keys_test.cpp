// Unit: tree_combo_keys (the key table, the wheel and the open tree's height).
#include <gtest/gtest.h>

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
    bool hasChildren;
    Cmd command;
    Route route;
};

TEST(TreeComboKeys, KeyTable)
{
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
        SCOPED_TRACE(testing::Message() << "key " << std::hex << c.key << " modifiers " << c.modifiers.toInt()
                                        << (c.open ? " open" : " closed") << " mode " << int(c.mode));
        const TTreeComboKeyResult result = TreeComboKeyCommand({c.key, c.modifiers, c.open, c.mode, c.hasChildren});
        EXPECT_EQ(result.Command, c.command);
        EXPECT_EQ(result.Route, c.route);
    }
}

TEST(TreeComboKeys, WheelStep)
{
    const QString separator = QStringLiteral("; ");
    struct Case {
        int rotation;
        bool multiSelect;
        const char* text;
        TWheelStep step;
    } cases[] = {
        {-120, false, "A", TWheelStep::PickNext},
        {-240, false, "A", TWheelStep::PickNext},
        {120, false, "A", TWheelStep::PickPrevious},
        {-30, false, "A", TWheelStep::PickPrevious},  // less than half a notch: no turn towards the user
        {-120, true, "A; B", TWheelStep::Beep},
        {-120, true, "A", TWheelStep::PickNext},
        {120, false, "A; B", TWheelStep::PickPrevious},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rotation << " " << c.text);
        EXPECT_EQ(WheelStep(c.rotation, c.multiSelect, QString::fromUtf8(c.text), separator), c.step);
    }
}

TEST(TreeComboKeys, OpenTreeHeight)
{
    EXPECT_EQ(DropDownClientHeight(3, 8, 18), 3 * 18);
    EXPECT_EQ(DropDownClientHeight(100, 8, 18), 8 * 18);
    EXPECT_EQ(DropDownClientHeight(5, 0, 18), 18);
    EXPECT_EQ(DropDownClientHeight(0, 8, 18), 20);
}

}  // namespace
}  // namespace zv
