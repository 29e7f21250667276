#pragma once

#include <QListWidget>

#include "options/reg_applications.h"

namespace zv {

// A check list of the desktop's registered file types (TRegApplicationList) with their icons.
// Items have three check states and can be disabled: a disabled item is drawn grayed and the
// user cannot toggle it. Space toggles the current item, a left click into the check box
// column the item under it; code that sets a state raises no signal.
class TApplicationCheckListBox : public QListWidget {
    Q_OBJECT

public:
    explicit TApplicationCheckListBox(QWidget* parent = nullptr);
    ~TApplicationCheckListBox() override;

    TRegApplicationList& ApplInfos() { return m_list; }
    bool AllowGrayed() const { return m_allowGrayed; }
    void SetAllowGrayed(bool value) { m_allowGrayed = value; }
    bool Flat() const { return m_flat; }
    void SetFlat(bool value) { m_flat = value; }

    // Reads the list again and shows its names; then AfterUpdateItems.
    void UpdateItems();

    // Item states by index; an index outside the list reads unchecked and enabled and is not
    // written.
    void SetChecked(int index, bool checked);
    bool GetChecked(int index) const;
    void SetItemEnabled(int index, bool enabled);
    bool GetItemEnabled(int index) const;
    void SetState(int index, TCheckBoxState state);
    TCheckBoxState GetState(int index) const;

    // The width of the check box column at the left of each item.
    int CheckBoxWidth() const;

signals:
    // After the user toggled the item.
    void OnClickCheck(int index);
    // After the items were rebuilt.
    void AfterUpdateItems();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void ToggleItemState(int index);

    TRegApplicationList m_list;
    bool m_allowGrayed = false;
    bool m_flat = true;
    int m_standardItemHeight;
};

}  // namespace zv
