#pragma once

// The input dialog in which the user confirms the server and the database of an ACT! contact
// database before the import connects to it.

#include <QString>

class QWidget;

namespace zv {

// Shows the caption and two labelled fields filled with `server` and `database`; true with both
// replaced by what the user entered on OK, false with both unchanged on Cancel.
bool ActConnectionDialog(QWidget* owner, const QString& caption, const QString& serverLabel,
                         const QString& databaseLabel, QString& server, QString& database);

}  // namespace zv
