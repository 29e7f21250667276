#pragma once

// The small control kinds the options pages use besides Qt's own, and the lists that tell
// which controls, scope markers and labels each page holds.
//
// Thread rule: main thread only.

#include <initializer_list>
#include <span>
#include <utility>

#include <QGroupBox>
#include <QStringList>

class QAction;
class QButtonGroup;
class QTableWidget;
class QTreeView;
class QWidget;

namespace zv {

// A framed group of radio buttons whose value is the index of the checked button (-1: none).
class TOptionsRadioGroup : public QGroupBox {
public:
    TOptionsRadioGroup(const QString& caption, const QStringList& items, QWidget* parent);
    int ItemIndex() const;
    void SetItemIndex(int index);
    QButtonGroup* Buttons() const { return m_buttons; }

private:
    QButtonGroup* m_buttons;
};

// Enter in the list `grid` and a double-click on one of its entries run `edit` when it is
// enabled. Enter is taken also when it is not, so that it never reaches the dialog's default
// button.
void EditOnEnterAndDoubleClick(QTableWidget* grid, QAction* edit);

// The property that marks a tree widget standing in for a grid grouped by category.
inline constexpr const char* kGroupedGridProperty = "zvGroupedGrid";

// A row of buttons, one per action (object name, action), left-aligned: each button shows its
// action's text and hint, triggers it, and follows its enabled state.
QWidget* ActionButtonRow(QWidget* parent, std::initializer_list<std::pair<const char*, QAction*>> buttons);

// Switches the automatic expansion of a tree: on, a click on an item opens or closes it (a click
// on its check mark only toggles the mark) and a double-click does not; off, the reverse.
void SetTreeAutoExpand(QTreeView* tree, bool on);

// What one page holds: its option controls (by the option table's names; on a page with an
// archive sub-page, those ending in "_Archive" or starting with "CBActive_" go there), its scope
// markers, and further named buttons and labels.
struct TOptionsPageContent {
    std::span<const char* const> controls;
    std::span<const char* const> markers;
    std::span<const char* const> buttons;
    std::span<const char* const> labels;
};

// The content of the page with that index.
TOptionsPageContent OptionsPageContent(int index);

// The item texts of a list control (combo box or radio group); empty for controls whose items
// come from data.
QStringList OptionsControlItems(const QString& control);

}  // namespace zv
