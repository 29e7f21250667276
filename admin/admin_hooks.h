#pragma once

// What the administration gives the folders below it through their hooks: the table viewer
// for the recordsets of the central data module (its sample definitions) and the SQL window
// for the properties dialog's search. The program installs both at start-up.
//
// Thread rule: main thread only.

#include <QStringList>

class QWidget;

namespace zv {

struct TAdoRecordset;

// Shows the recordset editable in the table viewer with the caption; the rows the user changed,
// added or deleted are taken back into it. True when a record was posted. Raises EZeError with
// the engine's text when the recordset cannot be laid out as a table.
bool ShowRecordsetInTableViewer(TAdoRecordset& data, const QString& caption);

// Shows the SQL window modally with its editor preset to the lines and the owner as its parent;
// mrOk when it closed with OK ("Au&sführen und schließen"), else mrCancel.
int ShowSqlQueryWindowWithLines(QWidget* owner, const QStringList& lines);

}  // namespace zv
