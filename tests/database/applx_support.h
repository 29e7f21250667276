#pragma once

#include <QString>

#include "database/dataaccess/fd_connection.h"

namespace zv::test {

// Opens (and so creates) a plain SQLite file on the connection.
inline void openSqliteFile(TFDConnection& connection, const QString& fileName)
{
    connection.Params().SetValue(QStringLiteral("DriverID"), QStringLiteral("SQLite"));
    connection.Params().SetValue(QStringLiteral("Database"), fileName);
    connection.Open();
}

}  // namespace zv::test
