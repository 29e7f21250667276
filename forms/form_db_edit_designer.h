#pragma once

// The layout designer as the document properties dialog uses it: whether it is at work, and
// starting it on a panel. One place, so that the dialog knows the designer only here.
//
// Thread rule: main thread only.

class QWidget;

namespace zv {

class TLayoutPanel;

// True while the layout designer works on a panel.
bool DBEditLayoutDesignerActive();

// Makes the designer when it does not exist yet, gives it the panel and shows it without
// blocking; returns its window (null while no designer can be made).
QWidget* StartDBEditLayoutDesigner(TLayoutPanel& panel);

}  // namespace zv
