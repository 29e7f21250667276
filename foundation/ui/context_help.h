#pragma once

// Help contexts of controls. A form that installs context help gets the help button in its title
// bar: after a click on it, a click on a control opens the help page of that control's context;
// F1 does the same for the control that has the focus. A control without a context of its own
// uses its nearest parent's.
//
// Thread rule: main thread only.

class QAction;
class QWidget;

namespace zv {

// Gives the control its help context (0: none of its own).
void SetHelpContext(QWidget* control, int helpContext);

// The control's help context (for a tool button without one: that of the item it shows), else
// that of its nearest parent within its window; 0 when none has one.
int HelpContextOf(const QWidget* control);

// Gives a bar item its help context (0: none); a tool button showing the item uses it.
void SetItemHelpContext(QAction* item, int helpContext);

// The bar item's help context; 0 when it has none.
int ItemHelpContext(const QAction* item);

// Puts the help button into the form's title bar and opens the help page of a control's context
// for a click in help mode and for F1. Call once, after the form's controls exist.
void InstallContextHelp(QWidget* form);

}  // namespace zv
