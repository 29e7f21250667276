#pragma once

// How a layout line becomes a control of its panel: the run-time control of a search, edit or
// show panel, or the placeholder that the layout designer moves and edits.
//
// Main thread only.

#include <QString>

class QWidget;

namespace zv {

class TLayoutPanel;
class TSearchValueReader;
class TZeLayControl;

// Bits of a control's wiring that the panel's event filter carries out.
enum TLayoutControlWiring : int {
    lcwExit = 1,          // leaving the control raises OnEditExit
    lcwKeys = 2,          // its keys go to OnEditKeyDown and OnEditKeyPress first
    lcwClick = 4,         // a click raises OnEditChange (a box with a heading)
    lcwNoReturn = 8,      // Enter inserts no line break: it goes to the form (memos of search panels)
    lcwDelClears = 16,    // Del empties the choice (contact lookups)
    lcwCtrlDelClears = 32 // Ctrl+Del empties the field (time editors)
};

// The wiring bits of a control; 0 for one that no layout made.
int LayoutControlWiring(const QWidget* control);

// The run-time control of a layout line, a child of the panel named `name`, or null: for an
// empty line, a field the owner does not know, a tag of no control kind (and tag 80, which
// shows nothing), a picture in a search panel for a field (tag 180), a picture file found
// nowhere or on a terminal server, and the help button of old search layouts. `values` gives
// search panels their remembered values (null: none stored). Raises EZeError ""<part>" ist kein
// gültiger Integerwert." for a button whose image part is no number.
QWidget* CreateLayoutControl(TZeLayControl& description, const QString& name, const QString& line,
                             TLayoutPanel& panel, const TSearchValueReader* values);

// The design-mode placeholder of a layout line, named by UniqueLayoutName, or null for an empty
// line, a tag without placeholder and a picture file found nowhere.
QWidget* CreateDesignerControl(TZeLayControl& description, const QString& line, TLayoutPanel& panel);

}  // namespace zv
