#pragma once

#include "database/db_driver.h"
#include "tests/database/dataaccess_support.h"

namespace zv::test {

// The engine a test engine stands for.
TDBDriver driverOf(Engine engine);

// The archive's revision table "docaudit", key (docid, revid), in the engine's column types.
void createAuditTable(TFDConnection& connection, TDBDriver driver);

// The counter table "identno" with its seed row ("docid", 1) and, on servers, the stored
// procedure that hands the numbers out.
void createIdentTable(TFDConnection& connection, TDBDriver driver);

}  // namespace zv::test
