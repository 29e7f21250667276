#pragma once

// The layout designer as the document properties dialog uses it: whether it is at work, its
// window, and starting it on a panel. One place, so that the dialog knows the designer only here.
//
// Thread rule: main thread only.

class QWidget;

namespace zv {

class TLayoutPanel;

// True while the layout designer works on a panel.
bool DBEditLayoutDesignerActive();

// The designer's window, made when it does not exist yet.
QWidget& DBEditLayoutDesigner();

// Gives the designer the panel and shows it without blocking; it places itself beside the
// panel's window.
void ShowDBEditLayoutDesigner(TLayoutPanel& panel);

}  // namespace zv
