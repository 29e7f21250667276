#pragma once

// The scan profile editor: one profile of scan.ini, edited in a modal dialog.

class QString;
class QWidget;

namespace zv {

// Opens the editor modally with `popupParent` as its popup parent, the given caption and the
// named profile of scan.ini (an empty name: a new profile), and frees it afterwards. The editor
// reaches the main window's commands itself, for its shortcut check. Returns true on OK: scan.ini
// was written.
bool ShowOptScanProfileForm(QWidget* popupParent, const QString& caption, const QString& profileName);

}  // namespace zv
