#pragma once

// Help contexts of controls. A form that installs context help gets the help button in its title
// bar: after a click on it, a click on a control opens the help page of that control's context;
// F1 does the same for the control that has the focus. A control without a context of its own
// uses its nearest parent's.
//
// Thread rule: main thread only.

class QObject;
class QWidget;

namespace zv {

// Gives the control, or a menu item, its help context (0: none of its own).
void SetHelpContext(QObject* control, int helpContext);

// The control's help context (for a tool button without one: that of the item it shows), else
// that of its nearest parent within its window; a menu or bar item's own. 0 when none has one.
int HelpContextOf(const QObject* control);

// Puts the help button into the form's title bar and opens the help page of a control's context
// for a click in help mode and for F1. Call once, after the form's controls exist.
void InstallContextHelp(QWidget* form);

}  // namespace zv
