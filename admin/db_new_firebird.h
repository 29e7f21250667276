#pragma once

// The Firebird connection test of the new-database wizard without a database: Firebird only
// accepts a connection to an existing database, so the test creates a database of its own on
// the server and drops it afterwards.
//
// Thread rule: main thread only.

#include <QString>

#include "database/dataaccess/fd_params.h"

namespace zv {

// The test database's full path on the server: admin.ini [DbNew] "FirebirdTestDatabase", else
// "zeixa.fdb" in the server's temporary folder ("/tmp/zeixa.fdb").
QString DbNewFirebirdTestDatabase();

// Drops the database on the server the parameters name ("Server", "Port", "User_Name",
// "Password") through the Firebird client library. Raises EDatabaseError when it cannot.
void DbNewDropFirebirdDatabase(const TFDConnectionParams& params, const QString& database);

}  // namespace zv
