#pragma once

#include <initializer_list>

#include <QString>

#include "database/dataaccess/data_types.h"
#include "database/db_driver.h"
#include "tests/database/dataaccess_support.h"

namespace zv::test {

// One column of a table a test makes.
struct Column {
    const char* name;
    TFieldType type;
    int size;
    bool allowNull;
};

// "CREATE TABLE <table> (<columns in the engine's types>,PRIMARY KEY (<key>))".
void createTable(TFDConnection& connection, TDBDriver driver, const QString& table, std::initializer_list<Column> columns,
                 const QString& key);

// The engine a test engine stands for.
TDBDriver driverOf(Engine engine);

// The archive's revision table "docaudit", key (docid, revid), in the engine's column types.
void createAuditTable(TFDConnection& connection, TDBDriver driver);

// The counter table "identno" with its seed row ("docid", 1) and, on servers, the stored
// procedure that hands the numbers out.
void createIdentTable(TFDConnection& connection, TDBDriver driver);

}  // namespace zv::test
