#pragma once

#include <QString>

#include "database/dataaccess/data_types.h"
#include "database/dataaccess/fd_params.h"

namespace zv {

// The engine of a connection. Each database object keeps it; the SQL helpers pick their text
// by it. The ordinals are tested by callers: never renumber them.
enum TDBDriver : int {
    dbdUnknown = 0,  // no driver name, no provider
    dbdAccess = 1,   // MS Access
    dbdSQLite = 2,   // SQLite, plain or encrypted
    dbdFBSrv = 3,    // Firebird server
    dbdMSSQL = 4,    // MS SQL Server
    dbdMySQL = 5,    // MySQL and MariaDB
    dbdOther = 6,    // any other named driver or provider
};

// The engine of a driver name, compared without case: "MSAcc", "SQLite", "FB", "MSSQL",
// "MySQL"; any other name dbdOther, an empty name dbdUnknown. Never raises.
TDBDriver DriverFromDriverName(const QString& driverName);

// The driver number of a data-access engine (Unknown gives dbdOther) and back (dbdUnknown and
// dbdOther give Unknown).
TDBDriver DriverFromEngine(TFDEngine engine);
TFDEngine EngineFromDriver(TDBDriver driver);

// The name a statement uses for one of the database's tables: "dbo." + name on MS SQL Server,
// else the name.
QString FullyQualifiedTableName(const QString& tableName, TDBDriver driver);

// The engine of an ADO connection string, searched lower-cased and without blanks for its
// provider: Jet or the data-shape provider dbdAccess, SQLOLEDB dbdMSSQL, MySQL dbdMySQL, any
// other provider dbdOther, none dbdUnknown.
TDBDriver DriverFromConnectionString(const QString& connectionString);

// The value of one key of a ";"-separated connection string; the key compares without case,
// blanks around "=" are ignored and a double-quoted value is taken whole (without its quotes).
// Empty when the key is missing.
QString ConnectionStringValue(const QString& key, const QString& connectionString);

// The database a connection string names: "initial catalog" for SQL Server, "data source" for
// MS Access and other providers; empty for MySQL and for a string without provider.
QString ConnectionStringDatabase(const QString& connectionString);

}  // namespace zv
