/*
 * Turns keys, wheel rotation and node counts into decisions for the box to carry out. The key
 * table and the height depend on their arguments alone. TWheelTurns keeps the rotation left over
 * between events, so two boxes must not share one.
 */
#include "forms/tree_combo_keys.h"

#include <algorithm>
#include <cstdlib>

namespace zv {

namespace {

constexpr Qt::KeyboardModifiers kModifierKeys =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

constexpr int kEmptyTreeRowHeight = 20;
// The rotation of one notch of a mouse wheel.
constexpr int kNotch = 120;

TTreeComboKeyResult consumed(TTreeComboCommand command)
{
    return {command, TKeyRoute::Consumed};
}

}  // namespace

TTreeComboKeyResult TreeComboKeyCommand(const TTreeComboKey& key)
{
    const bool alt = key.Modifiers.testFlag(Qt::AltModifier);
    switch (key.Key) {
    case Qt::Key_Up:
        return consumed(TTreeComboCommand::PickPrevious);
    case Qt::Key_Down:
        return consumed(alt ? TTreeComboCommand::ToggleTree : TTreeComboCommand::PickNext);
    case Qt::Key_F4:
        // With a modifier such as Alt, or on an open tree, F4 goes on to the edit's own handling.
        if (!key.TreeOpen && !(key.Modifiers & kModifierKeys))
            return consumed(TTreeComboCommand::ToggleTree);
        return {TTreeComboCommand::None, TKeyRoute::Platform};
    default:
        break;
    }
    // On a closed tree, Left, Enter or Space stay plain text-field keys, and the default result
    // raises no key-down event for them.
    if (!key.TreeOpen)
        return {};
    switch (key.Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return consumed(TTreeComboCommand::CloseAndPick);
    case Qt::Key_Escape:
        return consumed(TTreeComboCommand::CloseTree);
    case Qt::Key_Space:
        if (key.Mode == TTreeSelectMode::CheckBoxes)
            return consumed(TTreeComboCommand::ToggleCheckAndPick);
        break;
    case Qt::Key_Left:
        return consumed(TTreeComboCommand::CollapseOrParent);
    case Qt::Key_Right:
        if (key.SelectedHasChildren)
            return consumed(TTreeComboCommand::ExpandOrFirstChild);
        break;
    default:
        break;
    }
    return {TTreeComboCommand::None, TKeyRoute::Platform};
}

TWheelStep TWheelTurns::Turn(int rotation, bool multiSelect, const QString& text, const QString& separator)
{
    if (rotation == 0)
        return TWheelStep::None;
    if ((rotation < 0) != (m_rotation < 0))
        m_rotation = 0;
    m_rotation += rotation;
    if (std::abs(m_rotation) < kNotch)
        return TWheelStep::None;
    // Read before the remainder is taken: -120 leaves 0, which no longer tells the direction.
    const bool towardsUser = m_rotation < 0;
    // Steps of 80 and 80 give one pick and keep 40; the remainder keeps its sign, which the
    // direction test above relies on.
    m_rotation %= kNotch;
    // Every string contains the empty one, so without the isEmpty test an empty separator would
    // beep at each notch.
    if (multiSelect && !separator.isEmpty() && text.contains(separator))
        return TWheelStep::Beep;
    return towardsUser ? TWheelStep::PickNext : TWheelStep::PickPrevious;
}

int DropDownClientHeight(int nodeCount, int dropDownCount, int rowHeight)
{
    if (nodeCount == 0)
        return kEmptyTreeRowHeight;
    // The outer max gives one row even for a dropDownCount of 0.
    return rowHeight * std::max(1, std::min(nodeCount, dropDownCount));
}

}  // namespace zv
