#include <gtest/gtest.h>

#include "database/db_driver.h"
#include "database/sql_clauses.h"
#include "foundation/ze_error.h"

namespace zv {
namespace {

QString u8(const char* s)
{
    return QString::fromUtf8(s);
}

TEST(SqlClauses, GetWhereClauseAndTail)
{
    struct Case {
        const char* sql;
        const char* where;
        const char* tail;
    };
    const Case cases[] = {
        {"SELECT * FROM document WHERE docid=1 ORDER BY name", "WHERE docid=1", "WHERE docid=1 ORDER BY name"},
        {"SELECT * FROM document", "", ""},
        {"SELECT * FROM document ORDER BY name", "", ""},
        {"SELECT * FROM document, documentfts WHERE document.docid=documentfts.docid",
         "WHERE document.docid=documentfts.docid", "WHERE document.docid=documentfts.docid"},
        {"select a from t where b = 'x where y' group by a having count(*) > 1",
         "where b = 'x where y'", "where b = 'x where y' group by a having count(*) > 1"},
        {"SELECT * FROM t /* WHERE x=1 */ WHERE a IS NOT NULL\r\nAND b LIKE 'q%' UNION SELECT * FROM u",
         "WHERE a IS NOT NULL\r\nAND b LIKE 'q%'", "WHERE a IS NOT NULL\r\nAND b LIKE 'q%' UNION SELECT * FROM u"},
        {"SELECT * FROM t WHERE docid IN (SELECT docid FROM u)", "WHERE docid IN (",
         "WHERE docid IN (SELECT docid FROM u)"},
        {"SELECT * FROM t WHERE a=1 FOR UPDATE", "WHERE a=1", "WHERE a=1 FOR UPDATE"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetWhereClause(u8(c.sql)), u8(c.where)) << c.sql;
        EXPECT_EQ(GetSqlTailFromWhere(u8(c.sql)), u8(c.tail)) << c.sql;
    }
}

TEST(SqlClauses, AppendOrToWhere)
{
    struct Case {
        const char* sql;
        const char* condition;
        const char* expected;
    };
    const Case cases[] = {
        {"SELECT * FROM t WHERE a=1", "WHERE b=2", "SELECT * FROM t WHERE a=1 OR (b=2)"},
        {"SELECT * FROM t WHERE a=1 ORDER BY c", "where b=2", "SELECT * FROM t WHERE a=1 OR (b=2) ORDER BY c"},
        {"SELECT * FROM t WHERE a=1", "  b=2 ", "SELECT * FROM t WHERE a=1 OR (b=2)"},
        {"SELECT * FROM t WHERE a=1", "city='Nowhere'", "SELECT * FROM t WHERE a=1 OR (city='Nowhere')"},
        {"SELECT * FROM t ORDER BY c", "b=2", "SELECT * FROM t ORDER BY c"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AppendOrToWhere(u8(c.sql), u8(c.condition)), u8(c.expected)) << c.sql;
}

TEST(SqlClauses, TrimWhereClauseEndRemovesOneConnector)
{
    const std::pair<const char*, const char*> cases[] = {
        {"WHERE a=1 AND ", "WHERE a=1"},
        {"WHERE a=1 and", "WHERE a=1"},
        {"WHERE", ""},
        {"x where ", "x "},
        {"WHERE a=1 AND  AND", "WHERE a=1 AND "},
        {"WHERE a=1", "WHERE a=1"},
        {"WHERE brand='x'", "WHERE brand='x'"},
    };
    for (const auto& [in, out] : cases) {
        QString s = u8(in);
        TrimWhereClauseEnd(s);
        EXPECT_EQ(s, u8(out)) << in;
    }
}

TEST(SqlClauses, SelectListAndSingleSelect)
{
    EXPECT_EQ(GetSelectFieldNames(u8("SELECT a, b AS c FROM t")), u8("a,b,AS,c"));
    EXPECT_EQ(GetSelectFieldNames(u8("SELECT * FROM t")), QString());
    EXPECT_EQ(GetSelectFieldNames(u8("SELECT DISTINCT t.docid,name/*,x*/ FROM t")), u8("docid,name"));
    EXPECT_EQ(GetSelectFieldNames(u8("SELECT a")), u8("a"));

    EXPECT_TRUE(IsSingleSelect(u8("SELECT * FROM t WHERE a='SELECT'")));
    EXPECT_TRUE(IsSingleSelect(u8("UPDATE t SET a=1")));
    EXPECT_FALSE(IsSingleSelect(u8("SELECT * FROM t WHERE a IN (SELECT a FROM u)")));
    EXPECT_FALSE(IsSingleSelect(u8("SELECT a FROM t UNION SELECT a FROM u")));
}

TEST(SqlGuards, ScanSqlForDestructive)
{
    struct Case {
        const char* sql;
        bool drop, del, update;
    };
    const Case cases[] = {
        {"SELECT * FROM t WHERE name='update'", false, false, true},
        {"SELECT * FROM t WHERE name='Drop'", true, false, false},
        {"drop table t", true, false, false},
        {"TRUNCATE TABLE t", true, false, false},
        {"DELETE FROM t; UPDATE u SET a=1", false, true, true},
        {"SELECT dropped, deleted FROM t /* drop */", false, false, false},
        {"SELECT * FROM t FOR UPDATE", false, false, false},
    };
    for (const Case& c : cases) {
        const TDestructiveFlags f = ScanSqlForDestructive(u8(c.sql));
        EXPECT_EQ(f.drop, c.drop) << c.sql;
        EXPECT_EQ(f.del, c.del) << c.sql;
        EXPECT_EQ(f.update, c.update) << c.sql;
    }
}

TEST(SqlGuards, IsMultiTableSelect)
{
    const std::pair<const char*, bool> cases[] = {
        {"SELECT * FROM document", false},
        {"SELECT * FROM document d WHERE d.docid=1", false},
        {"SELECT * FROM document, documentfts WHERE documentfts MATCH 'x'", false},
        {"SELECT * FROM DocArch ,DocArchFts", false},
        {"SELECT * FROM document, contact", true},
        {"SELECT * FROM document,contact", true},
        {"SELECT * FROM document, documentfts, contact", true},
        {"SELECT * FROM documentfts, document", true},
        // A comma after more blanks, a line break or a comment is still a second table.
        {"SELECT * FROM document  , contact", true},
        {"SELECT * FROM document\n, contact", true},
        {"SELECT * FROM document/**/,contact", true},
        {"SELECT * FROM document d inner join contact c ON d.a=c.a", true},
        {"SELECT * FROM document JOIN contact ON 1=1", true},
        {"SELECT * FROM document LEFT OUTER JOIN contact ON 1=1", true},
        {"SELECT * FROM document d, contact c", true},
        {"SELECT 1", true},
        {"SELECT * FROM (SELECT * FROM document)", true},
        {"SELECT * FROM \"document\" WHERE a=1", false},
        {"SELECT * FROM main.document WHERE a=1", false},
    };
    for (const auto& [sql, multi] : cases)
        EXPECT_EQ(IsMultiTableSelect(u8(sql)), multi) << sql;
}

TEST(SqlGuards, CheckSqlTableAccess)
{
    struct Case {
        const char* sql;
        const char* allowed;
        const char* protectedTable;
        bool allowMulti;
        const char* error;  // empty: passes
    };
    const char* updateDocarch = "UPDATE docarch ist nicht zulässig";
    const char* multi = "Multi Table Query ist nicht zulässig";
    const char* second = "Mehrere SQL-Anweisungen in einem Text sind nicht zulässig.";
    const Case cases[] = {
        {"UPDATE docarch SET a=1", "", "docarch", false, updateDocarch},
        {"update DOCARCH set a=1", "", "docarch", false, updateDocarch},
        {"UPDATE main.docarch SET a=1", "", "docarch", false, updateDocarch},
        {"UPDATE dbo.[docarch] SET a=1", "", "docarch", false, updateDocarch},
        {"/* x */ UPDATE /* y */ docarch SET a=1", "", "docarch", false, updateDocarch},
        {"UPDATE document SET a=1", "", "docarch", false, ""},
        // Modifiers before the table and further tables of the UPDATE do not hide it.
        {"UPDATE IGNORE docarch SET a=1", "", "docarch", false, updateDocarch},
        {"UPDATE TOP (5) docarch SET a=1", "", "docarch", false, updateDocarch},
        {"UPDATE document, docarch SET docarch.a=1", "", "docarch", true, updateDocarch},
        {"UPDATE document d JOIN contact c ON d.a=c.a SET d.x=1", "", "docarch", false, multi},
        {"UPDATE document d JOIN contact c ON d.a=c.a SET d.x=1", "document", "docarch", true,
         "Die Tabelle contact darf in der Ansicht \"Archivierte Dokumente\" nicht verwendet werden."},
        {"UPDATE document d SET d.a=(SELECT MAX(a) FROM docarch)", "document", "docarch", false, ""},
        {"UPDATE document SET a=1", "document", "docarch", false, ""},
        {"UPDATE contact SET a=1", "document", "docarch", false,
         "Die Tabelle contact darf in der Ansicht \"Archivierte Dokumente\" nicht verwendet werden."},
        {"SELECT * FROM document, documentfts WHERE a=1", "", "docarch", false, ""},
        {"SELECT * FROM document, contact", "", "docarch", false, multi},
        {"SELECT * FROM document, contact", "", "docarch", true, ""},
        {"DELETE FROM docarch WHERE docid=1", "document", "docarch", false,
         "Die Tabelle docarch darf in der Ansicht \"Archivierte Dokumente\" nicht verwendet werden."},
        {"DELETE FROM main.document WHERE docid=1", "document", "docarch", false, ""},
        {"DELETE FROM document WHERE docid=1;", "document", "docarch", false, ""},
        {"DELETE FROM document WHERE docid=1; -- done\n/* end */", "document", "docarch", false, ""},
        {"SELECT * FROM document WHERE name='a;b'", "", "docarch", false, ""},
        {"DELETE FROM document; DELETE FROM docarch", "document", "docarch", false, second},
        {"SELECT * FROM document; /* c */ UPDATE docarch SET a=1", "", "docarch", false, second},
        // MySQL reads the backslash as an escape: the literal ends later there, and the ";"
        // stands outside it.
        {"SELECT * FROM document WHERE a='\\'';DROP TABLE docarch; -- '", "", "docarch", false, second},
        // On MySQL "#" starts a comment, so the engine would update docarch.
        {"UPDATE #x\ndocarch SET a=1", "", "docarch", false, updateDocarch},
    };
    for (const Case& c : cases) {
        QString message;
        try {
            CheckSqlTableAccess(u8(c.sql), u8(c.allowed), u8("Archivierte Dokumente"), u8(c.protectedTable), c.allowMulti);
        } catch (const EZeError& e) {
            message = e.message();
        }
        EXPECT_EQ(message, u8(c.error)) << c.sql;
    }
}

TEST(SqlEngineDetection, DriverFromDriverName)
{
    const std::pair<const char*, TDBDriver> cases[] = {
        {"MSAcc", dbdAccess}, {"sqlite", dbdSQLite}, {"FB", dbdFBSrv}, {"mssql", dbdMSSQL},
        {"MySQL", dbdMySQL}, {"Ora", dbdOther}, {"", dbdUnknown},
    };
    for (const auto& [name, driver] : cases)
        EXPECT_EQ(DriverFromDriverName(u8(name)), driver) << name;
}

TEST(SqlEngineDetection, ConnectionStrings)
{
    struct Case {
        const char* text;
        TDBDriver driver;
        const char* database;
    };
    const Case cases[] = {
        {"Provider = SQLOLEDB.1;Initial Catalog = Archiv;Data Source=srv", dbdMSSQL, "Archiv"},
        {"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\Daten\\archiv.mdb", dbdAccess, "C:\\Daten\\archiv.mdb"},
        {"Provider=MSDataShape.1;Data Source=x.mdb", dbdAccess, "x.mdb"},
        {"Provider=MySQLProv;Data Source=db1", dbdMySQL, ""},
        {"Provider=OraOLEDB.Oracle;Data Source=\"orcl;eu\"", dbdOther, "orcl;eu"},
        {"Data Source=x", dbdUnknown, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DriverFromConnectionString(u8(c.text)), c.driver) << c.text;
        EXPECT_EQ(ConnectionStringDatabase(u8(c.text)), u8(c.database)) << c.text;
    }
    const QString s = u8("Provider=SQLOLEDB.1;Persist Security Info=False;User ID = sa;Initial Catalog=Archiv");
    EXPECT_EQ(ConnectionStringValue(u8("user id"), s), u8("sa"));
    EXPECT_EQ(ConnectionStringValue(u8("PERSIST SECURITY INFO"), s), u8("False"));
    EXPECT_EQ(ConnectionStringValue(u8("password"), s), QString());
}

}  // namespace
}  // namespace zv
