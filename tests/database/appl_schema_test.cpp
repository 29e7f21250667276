/*
 * Checks the table layout of the application database twice: as CREATE TABLE text, and as tables
 * made on running engines. The text tests pass a table definition, a driver and a name to
 * ApplCreateTableSql and need no connection, so SQL Server is covered there alone.
 * ApplSchemaOnEngine creates the tables from the same definitions in its SetUp, and its tests then
 * read columns and keys back or insert rows to see which constraints hold.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "database/application/appl_schema.h"
#include "database/db_driver.h"
#include "tests/database/dataaccess_support.h"

namespace zv {
namespace {

using test::Engine;

const TApplTableDef& tableDef(const char* name)
{
    const TApplTableDef* def = FindApplTableDef(QLatin1String(name));
    EXPECT_NE(def, nullptr) << name;
    return *def;
}

TEST(ApplSchema, TablesInCreationOrder)
{
    QStringList names;
    for (const TApplTableDef& table : ApplTableDefs())
        names << QLatin1String(table.name);
    EXPECT_EQ(names.join(u','), "dblist,scheduler,resource,appl,applcmd,fileext,template");
    // The lookup ignores case: APPLCMD gives the same pointer as applcmd, and tableDef returns the
    // registered entry and not a copy, so the addresses can be compared.
    EXPECT_EQ(FindApplTableDef(QStringLiteral("APPLCMD")), &tableDef("applcmd"));
    EXPECT_EQ(FindApplTableDef(QStringLiteral("dboption")), nullptr);
}

// The exact statements of two small tables on every engine: the NULL words, the case-blind
// extension on SQLite, the key clause with and without its blank, the GUID types.
TEST(ApplSchema, CreateTableTextByEngine)
{
    struct Case {
        const char* table;
        TDBDriver driver;
        // The name is written into the statement as given, so the schema prefix of dbo.fileext
        // comes from here and not from the definition, which is looked up as fileext.
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"fileext", dbdSQLite, "fileext",
         "CREATE TABLE fileext (applname TEXT(40) NOT NULL,fileext TEXT(80) NOT NULL COLLATE NOCASE,"
         "cmdimport TEXT(30) NULL,cmdexport TEXT(30) NULL,dlgfiltername TEXT(30) NULL,nextvers TEXT(20) NULL,"
         "PRIMARY KEY (applname,fileext))"},
        {"fileext", dbdFBSrv, "fileext",
         "CREATE TABLE fileext (applname VARCHAR(40) NOT NULL,fileext VARCHAR(80) NOT NULL,"
         "cmdimport VARCHAR(30),cmdexport VARCHAR(30),dlgfiltername VARCHAR(30),nextvers VARCHAR(20),"
         "PRIMARY KEY (applname,fileext))"},
        {"fileext", dbdMSSQL, "dbo.fileext",
         "CREATE TABLE dbo.fileext (applname VARCHAR(40) NOT NULL,fileext VARCHAR(80) NOT NULL,"
         "cmdimport VARCHAR(30) NULL,cmdexport VARCHAR(30) NULL,dlgfiltername VARCHAR(30) NULL,"
         "nextvers VARCHAR(20) NULL,PRIMARY KEY (applname,fileext))"},
        {"dblist", dbdMySQL, "dblist",
         "CREATE TABLE dblist (dbguid CHAR(38) NOT NULL,dbcategory SMALLINT NOT NULL,dbversion SMALLINT NOT NULL,"
         "name VARCHAR(80) NULL,filename VARCHAR(254) NULL,PRIMARY KEY(dbguid))"},
        {"dblist", dbdSQLite, "dblist",
         "CREATE TABLE dblist (dbguid GUID NOT NULL,dbcategory INTEGER NOT NULL,dbversion INTEGER NOT NULL,"
         "name TEXT(80) NULL,filename TEXT(254) NULL,PRIMARY KEY(dbguid))"},
        {"dblist", dbdMSSQL, "dbo.dblist",
         "CREATE TABLE dbo.dblist (dbguid UNIQUEIDENTIFIER NOT NULL,dbcategory SMALLINT NOT NULL,"
         "dbversion SMALLINT NOT NULL,name VARCHAR(80) NULL,filename VARCHAR(254) NULL,PRIMARY KEY(dbguid))"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ApplCreateTableSql(tableDef(c.table), c.driver, QLatin1String(c.name)), QLatin1String(c.expected))
            << c.table << " on " << c.driver;
    }
}

// Column types that only some tables use: memo with size, graphic, Boolean, date-time, blob.
TEST(ApplSchema, SpecialColumnTypesByEngine)
{
    struct Case {
        const char* table;
        TDBDriver driver;
        // Each part ends at a comma or a closing bracket, so nothing can follow the type
        // unnoticed: the Firebird BLOB(240,1) with its comma would no longer match if a NULL word
        // were added.
        const char* part;
    };
    const Case cases[] = {
        {"applcmd", dbdFBSrv, "zemacro BLOB(240,1),"},
        {"applcmd", dbdMySQL, "zemacro MEDIUMTEXT NULL,"},
        {"applcmd", dbdMSSQL, "cmdcaption VARCHAR(40) NOT NULL,changedir VARCHAR(1) NULL,visible CHAR(1) NULL,"},
        {"appl", dbdSQLite, "applimage IMAGE NULL,"},
        {"appl", dbdSQLite, "fileext TEXT(20) NULL COLLATE NOCASE,"},
        {"appl", dbdMySQL, "hasexecevent VARCHAR(1) NULL,"},
        {"scheduler", dbdFBSrv, "createdate TIMESTAMP NOT NULL,"},
        {"scheduler", dbdMSSQL, "recurrenceinfo IMAGE NULL,"},
        {"scheduler", dbdMSSQL, "PRIMARY KEY(dbguid,fkguid,rowguid))"},
        {"resource", dbdMSSQL, "color INT NULL,"},
    };
    for (const Case& c : cases) {
        const QString sql = ApplCreateTableSql(tableDef(c.table), c.driver, QLatin1String(c.table));
        EXPECT_TRUE(sql.contains(QLatin1String(c.part))) << sql.toStdString() << "\nlacks " << c.part;
    }
}

// The tables made on a real engine have the columns, order, keys and text sizes of the layout.
class ApplSchemaOnEngine : public ::testing::TestWithParam<Engine> {
protected:
    // Tables are dropped first because a server database can still hold them from an earlier run,
    // and CREATE TABLE would then fail. When an ASSERT here fails, the test body is skipped but
    // TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(test::setUpConnection(GetParam(), dir, conn));
        conn.Open();
        driver = DriverFromDriverName(conn.DriverName());
        for (const TApplTableDef& table : ApplTableDefs()) {
            test::dropTable(conn, QLatin1String(table.name));
            conn.ExecSQL(ApplCreateTableSql(table, driver, QLatin1String(table.name)));
        }
    }
    void TearDown() override
    {
        for (const TApplTableDef& table : ApplTableDefs())
            test::dropTable(conn, QLatin1String(table.name));
        test::cleanUp(GetParam(), conn);
    }

    // Declared before conn, so it is destroyed after it: the connection is gone when the folder is
    // removed.
    QTemporaryDir dir;
    TFDConnection conn;
    TDBDriver driver = dbdUnknown;
};

TEST_P(ApplSchemaOnEngine, EveryTableHasTheColumnsOfTheLayout)
{
    for (const TApplTableDef& table : ApplTableDefs()) {
        const QString name = QLatin1String(table.name);
        const std::vector<TFDFieldDef> defs = conn.GetFieldDefs(name);
        // Must be an ASSERT, since the loop uses one index for both lists.
        ASSERT_EQ(defs.size(), table.columns.size()) << table.name;
        QStringList expectedKey;
        for (size_t i = 0; i < defs.size(); ++i) {
            const TApplColumnDef& column = table.columns[i];
            // Firebird reports unquoted names in capitals, hence the lower case here and for the
            // key fields.
            EXPECT_EQ(defs[i].Name.toLower(), QLatin1String(column.name)) << table.name;
            if (column.type == ftWideString) {
                EXPECT_EQ(defs[i].Size, column.size) << table.name << "." << column.name;
            }
            // The expected key is gathered in column order, so for scheduler, whose clause names
            // dbguid, fkguid, rowguid, the columns must stand in the layout in that order too.
            if (QLatin1String(table.keyClause).contains(QLatin1String(column.name)))
                expectedKey << QLatin1String(column.name);
        }
        QStringList key;
        for (const QString& field : conn.GetKeyFieldNames(name))
            key << field.toLower();
        EXPECT_EQ(key, expectedKey) << table.name;
    }
}

TEST_P(ApplSchemaOnEngine, RequiredColumnsRefuseNull)
{
    EXPECT_THROW(conn.ExecSQL(QStringLiteral("INSERT INTO applcmd (applname,cmdname) VALUES ('A','open')")),
                 EDatabaseError);
    // Only cmdcaption is new against the refused statement, so its absence alone caused the error;
    // the count of 1 shows that the refused row left nothing behind.
    conn.ExecSQL(QStringLiteral("INSERT INTO applcmd (applname,cmdname,cmdcaption) VALUES ('A','open','Öffnen')"));
    EXPECT_EQ(conn.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM applcmd")).toInt(), 1);
}

// MariaDB enters neither branch: whether pdf and PDF collide there depends on the collation in
// use, so only the first insert runs.
TEST_P(ApplSchemaOnEngine, ExtensionKeyIgnoresCaseOnSQLiteOnly)
{
    conn.ExecSQL(QStringLiteral("INSERT INTO fileext (applname,fileext) VALUES ('A','pdf')"));
    const QString second = QStringLiteral("INSERT INTO fileext (applname,fileext) VALUES ('A','PDF')");
    if (driver == dbdSQLite) {
        EXPECT_THROW(conn.ExecSQL(second), EDatabaseError);
        // The collation belongs to the column, so plain comparisons ignore case as well: 'Pdf'
        // finds the row stored as 'pdf'.
        EXPECT_EQ(conn.ExecSQLScalar(QStringLiteral("SELECT applname FROM fileext WHERE fileext='Pdf'")).toString(),
                  "A");
    } else if (driver == dbdFBSrv) {
        conn.ExecSQL(second);
        EXPECT_EQ(conn.ExecSQLScalar(QStringLiteral("SELECT COUNT(*) FROM fileext")).toInt(), 2);
    }
}

// Test names take the engine's name instead of an index; googletest accepts only letters, digits
// and underscores there, and no duplicates.
INSTANTIATE_TEST_SUITE_P(Engines, ApplSchemaOnEngine, ::testing::Values(Engine::SQLite, Engine::MariaDB, Engine::Firebird),
                         [](const auto& info) { return test::engineName(info.param).toStdString(); });

}  // namespace
}  // namespace zv
