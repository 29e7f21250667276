#pragma once

#include <QString>

namespace zv {

// Whether the data-access layer can connect to the engine a "DriverID" names ("SQLite",
// "MSAcc", "FB", "MSSQL", "MySQL"): SQLite always, MS Access never on this system, the server
// engines when their Qt SQL plug-in is installed.
bool DataAccessDriverAvailable(const QString& driverID);

}  // namespace zv
