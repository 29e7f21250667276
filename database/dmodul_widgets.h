#pragma once

#include <functional>

#include <QString>

class QAction;
class QMenu;

namespace zv {

// Installs the desktop's file dialog as the handler of ExecuteOpenFileDialog.
void InstallOpenFileDialog();

// Called with the menu item that was clicked.
using TMenuItemClickHandler = std::function<void(QAction* item)>;

// Rebuilds the popup menu from a menu file (ReadMenuFile): removes items from the end until at
// most keepCount are left, then appends one item per item of the file, the hint as its status
// tip. With withShortCuts the first nine items get Ctrl+1 to Ctrl+9. The items belong to the
// menu. Raises EZeError naming the file when it is missing or cannot be read (the menu then
// keeps its first keepCount items).
void FillPopupMenuFromFile(QMenu& menu, int keepCount, const QString& fileName, bool withShortCuts,
                           const TMenuItemClickHandler& onClick);

}  // namespace zv
