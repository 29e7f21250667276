/*
 * Builds the tables a database test needs by sending SQL through an open connection. The table
 * functions hold their columns as data and go through createTable, which gets each column's
 * definition from the product's own SqlColumnDefinition, so tests and program share one type
 * mapping. The caller must pass the driver that fits the connection, since nothing here reads it
 * from there.
 */
#include "tests/database/dbfiles_support.h"

#include <QStringList>

#include "database/column_types.h"
#include "database/dataaccess/fd_connection.h"
#include "database/record_routines.h"

namespace zv::test {

void createTable(TFDConnection& connection, TDBDriver driver, const QString& table, std::initializer_list<Column> columns,
                 const QString& key)
{
    QStringList definitions;
    for (const Column& c : columns)
        definitions << SqlColumnDefinition(QString::fromLatin1(c.name), c.type, c.size, c.allowNull, driver);
    // Names go in unquoted, so they must be plain identifiers. The key may list several columns:
    // "docid,revid" ends the statement with ",PRIMARY KEY (docid,revid))".
    connection.ExecSQL(QStringLiteral("CREATE TABLE ") + table + QStringLiteral(" (") + definitions.join(u',') +
                       QStringLiteral(",PRIMARY KEY (") + key + QStringLiteral("))"));
}

TDBDriver driverOf(Engine engine)
{
    switch (engine) {
    case Engine::SQLite:
    // Encryption makes no difference to the column types, so both SQLite engines share one driver.
    case Engine::SQLiteEncrypted: return dbdSQLite;
    case Engine::MariaDB: return dbdMySQL;
    case Engine::Firebird: return dbdFBSrv;
    }
    // Reached when the value matches none of the cases above.
    return dbdUnknown;
}

void createAuditTable(TFDConnection& connection, TDBDriver driver)
{
    createTable(connection, driver, QStringLiteral("docaudit"),
                {{"docid", ftInteger, 0, false},        {"revid", ftSmallint, 0, false},
                 {"docvers", ftSmallint, 0, false},     {"revtype", ftSmallint, 0, false},
                 {"createdate", ftDateTime, 0, false},  {"username", ftWideString, 60, false},
                 {"ixavers", ftWideString, 20, false},  {"filehashmd5", ftWideString, 32, false},
                 {"filehashprev", ftWideString, 32, false}, {"attrhashmd5", ftWideString, 32, false},
                 {"audithash", ftWideString, 32, false}, {"filename", ftWideString, 254, false},
                 {"fileinfo", ftWideString, 40, false}, {"comment", ftWideString, 32, true},
                 {"attrchange", ftWideString, 250, true}},
                QStringLiteral("docid,revid"));
}

void createIdentTable(TFDConnection& connection, TDBDriver driver)
{
    createTable(connection, driver, QStringLiteral("identno"),
                {{"idname", ftWideString, 50, false}, {"nextid", ftInteger, 0, false}}, QStringLiteral("idname"));
    connection.ExecSQL(QStringLiteral("INSERT INTO identno (idname,nextid) VALUES ('docid',1)"));
    // An empty list is fine and leaves just the table and its seed row.
    for (const QString& sql : GetNextIdentProcedureSql(driver))
        connection.ExecSQLRaw(sql);
}

}  // namespace zv::test
