#pragma once

#include <memory>

#include <QString>
#include <QTemporaryDir>

#include "database/dataaccess/dataset.h"

namespace zv::test {

// The engines one case table runs against.
enum class Engine { SQLite, SQLiteEncrypted, MariaDB, Firebird };

QString engineName(Engine engine);

// One SQL text per engine where their dialects differ; sqlFor picks the one of the engine.
struct EngineSql {
    const char* sqlite;
    const char* mysql;
    const char* firebird;
};
QString sqlFor(Engine engine, const EngineSql& sql);

// Connection parameters for a fresh test database of the engine: a file in dir for SQLite,
// a new database file on the Firebird server, a new database on MariaDB. Returns false
// (with a gtest failure) when the server's settings are missing.
bool setUpConnection(Engine engine, const QTemporaryDir& dir, TFDConnection& connection);

// Removes what setUpConnection made on a server (the MariaDB test database).
void cleanUp(Engine engine, TFDConnection& connection);

// Drops a table when it exists (ignores errors).
void dropTable(TFDConnection& connection, const QString& table);

}  // namespace zv::test
