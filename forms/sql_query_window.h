#pragma once

// The SQL window of the database administration, which stands above the forms: the properties
// dialog's search hands it a statement to refine, through the window installed here.
//
// Thread rule: main thread only.

#include <functional>

#include <QStringList>

class QWidget;

namespace zv {

// Shows the SQL window modally with its editor preset to the lines, the owner as its parent,
// and returns its modal result.
using TSqlQueryWindow = std::function<int(QWidget* owner, const QStringList& lines)>;
// Installs the window (empty: none) and returns the previous one.
TSqlQueryWindow InstallSqlQueryWindow(TSqlQueryWindow window);
// Whether a window is installed; without one the dialog offers no "&SQL-Abfrage".
bool SqlQueryWindowInstalled();
// Shows the installed window; mrCancel without one.
int ShowSqlQueryWindow(QWidget* owner, const QStringList& lines);

}  // namespace zv
